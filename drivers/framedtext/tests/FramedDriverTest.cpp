// The cases every framed-text driver runs, driven through its exported
// functions only, loaded with dlopen as the driver host loads it, against a
// simulated meter on a pseudo-terminal, or on the in-memory pair's virtual
// clock where a case only waits for time-outs. Each driver's test program
// instantiates them with its own driver.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "drivers/framedtext/tests/FramedDriverCases.h"
#include "platform/sys/Clock.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace beacon::framedtext {
namespace {

using sim::Faults;
using sim::FramedMeterSimulator;
using sim::MeterProfile;
using sim::resultLine;

} // namespace

// Both names start as "x", so a match shows that the driver wrote them. The ASSERT needs a void
// function and leaves only this helper: after a failed connection the calling test still runs on,
// already marked as failed.
void bringOnline(const LoadedDriver& drv, const DriverCase& driverCase)
{
    char driverName[JX_NAME_SIZE] = "x", meterName[JX_NAME_SIZE] = "x";
    ASSERT_EQ(drv.getMtrOnline(driverName, kTestPort, meterName), 0) << drv.lastErrorText();
    EXPECT_STREQ(driverName, driverCase.fileName);
    EXPECT_STREQ(meterName, driverCase.meterName);
}

std::string driverName(const ::testing::TestParamInfo<DriverCase>& info) { return info.param.library; }

std::string faultName(const ::testing::TestParamInfo<FramedDownloadFaultTest::ParamType>& info)
{
    return std::get<1>(info.param).name;
}

// Takes the error of the most recent driver call, so it has to follow the call under test
// directly, before another driver function replaces that error.
void FramedDriverTest::expectError(int classId, int number)
{
    const ERRORREC e = drv->lastError();
    EXPECT_EQ(e.classId, classId);
    EXPECT_EQ(e.number, number) << drv->lastErrorText();
}

// count goes in as the capacity and comes back as the number of records delivered. The vector is
// cleared before the call and emptied after a failure, so a test cannot mistake records of an
// earlier download for new ones. days is a local copy, so whatever the driver writes there stays
// here.
int32_t FramedDriverTest::download(std::vector<MEASUREMENTREC>& out, int16_t capacity, int16_t days, int16_t parameter,
                                   int32_t flags)
{
    out.assign(capacity, MEASUREMENTREC{});
    int16_t count = capacity;
    const int32_t rc = drv->getMeasData(parameter, &count, &days, out.data(), 1, 0, flags);
    out.resize(rc == 0 ? count : 0);
    return rc;
}

namespace {

TEST_P(FramedDriverTest, ComesOnlineAnswersTheKeyAndSignsOff)
{
    online();
    int32_t value = 123456;
    char identification[JX_TEXT_BUFFER_SIZE] = {};
    // Without the installation's key the driver gives no answer.
    beacon::testing::TempRegistry registry;
    // The temporary registry holds no key yet, so the call must fail and leave the challenge in
    // value as it was; the next call reuses that same challenge once the key is written.
    EXPECT_EQ(drv->getKey(&value, identification), 1);
    EXPECT_EQ(value, 123456);
    beacon::testing::writeDriverKey(0x5EC0A7E1u);
    EXPECT_EQ(drv->getKey(&value, identification), 0);
    EXPECT_EQ(value, JxKeyAnswer(123456, 0x5EC0A7E1u));
    EXPECT_NE(std::string(identification).find(GetParam().meterName), std::string::npos);
    EXPECT_EQ(drv->setMtrOffline(), 0);
    // The sign-off reaches the meter apart from the driver's return, so the test polls for it, for
    // at most 100 waits of 10 ms, about one second. The check after the loop also catches a second
    // sign-off seen by then.
    for (int i = 0; i < 100 && meter.signOffs() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(meter.signOffs(), 1);
}

TEST_P(FramedDriverTest, DownloadsEveryRecordAsTheMeterHoldsIt)
{
    meter.setLines(readings(60)); // more than two blocks of 25
    online();
    std::vector<MEASUREMENTREC> records;
    // A days value of -1 sets no limit by date, and the capacity of 100 is above the 60 stored
    // lines, so nothing may be cut off.
    ASSERT_EQ(download(records, 100, -1), 0) << drv->lastErrorText();
    const auto lines = meter.lines();
    ASSERT_EQ(records.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const MEASUREMENTREC want = expected(lines[i], GetParam().keptFlagBits);
        EXPECT_EQ(std::memcmp(&records[i], &want, sizeof want), 0) << "record " << i << " " << lines[i];
    }
}

TEST_P(FramedDriverTest, LastDaysAndCapacityKeepTheNewest)
{
    meter.setLines(readings(10));
    online();
    std::vector<MEASUREMENTREC> records;
    // The readings carry 80 for the newest day up to 89 for the oldest. Three days therefore keep
    // 80, 81 and 82, and sorting turns them round to 82, 81, 80.
    ASSERT_EQ(download(records, 100, 3, MP_BG, FF_SORTMEAS), 0);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[2].value, 80); // the newest, last when sorted
    EXPECT_FLOAT_EQ(records[0].value, 82);
    // The capacity cuts from the old end: of ten readings the four newest stay, and the oldest of
    // these, 83, comes first after sorting.
    ASSERT_EQ(download(records, 4, -1, MP_BG, FF_SORTMEAS), 0);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_FLOAT_EQ(records[0].value, 83);
    // Zero days is a valid request that succeeds with no records, unlike -1, which asks for all of
    // them.
    ASSERT_EQ(download(records, 100, 0), 0);
    EXPECT_TRUE(records.empty());
}

TEST_P(FramedDriverTest, SetupDateAndTimeReadAndWrite)
{
    online();
    char text[JX_TEXT_BUFFER_SIZE] = {};
    ASSERT_EQ(drv->getMtrSetup(SI_DATE, text), 0) << drv->lastErrorText();
    EXPECT_STREQ(text, "20240131");
    ASSERT_EQ(drv->getMtrSetup(SI_TIME, text), 0);
    EXPECT_STREQ(text, "083000");
    ASSERT_EQ(drv->putMtrSetup(SI_DATE, "20240215"), 0) << drv->lastErrorText();
    // The driver's side uses eight-digit dates and the meter's side six: "20240215" must arrive as
    // "240215", just as the stored "240131" was read as "20240131".
    EXPECT_EQ(meter.setup("1"), "240215");
    ASSERT_EQ(drv->putMtrSetup(SI_TIME, "174501"), 0);
    EXPECT_EQ(meter.setup("2"), "174501");
}

TEST_P(FramedDriverTest, BadValuesAndUnknownItemsAreRefused)
{
    online();
    const struct {
        int16_t item;
        const char* value;
        int number;
    } cases[] = {{SI_DATE, "19990101", JX_ERR_DLL_INVALID_PARAMETER},
                 {SI_DATE, "2024011", JX_ERR_DLL_INVALID_PARAMETER},
                 {SI_TIME, "12:00", JX_ERR_DLL_INVALID_PARAMETER},
                 {99, "1", JX_ERR_DLL_NOT_IN_DLL}};
    // The three bad values belong to items the driver knows and give an invalid-parameter error;
    // item 99 is unknown, so its value "1" does not matter and the error is "not in DLL".
    for (const auto& c : cases) {
        EXPECT_EQ(drv->putMtrSetup(c.item, c.value), 1) << c.value;
        expectError(EC_DLL, c.number);
    }
    char text[JX_TEXT_BUFFER_SIZE];
    EXPECT_EQ(drv->getMtrConfig(99, text), 1);
    expectError(EC_DLL, JX_ERR_DLL_NOT_IN_DLL);
    EXPECT_EQ(drv->getMtrSetup(99, text), 1);
    expectError(EC_DLL, JX_ERR_DLL_NOT_IN_DLL);
    int16_t count = 1, days = -1;
    MEASUREMENTREC r;
    // Weight is a parameter the interface can name but these meters do not measure, so the error
    // is "not in meter" and not the "not in DLL" of an unknown item.
    EXPECT_EQ(drv->getMeasData(MP_WEIGHT, &count, &days, &r, 1, 0, 0), 1);
    expectError(EC_DLL, JX_ERR_DLL_NOT_IN_METER);
    PARAMETERINFO info[5];
    EXPECT_EQ(drv->getParameterConfig(9, info), 1);
    expectError(EC_DLL, JX_ERR_DLL_ARGUMENT_SIZE);
}

TEST_P(FramedDriverTest, MeterFunctionsBeforeConnectingDoNotRespond)
{
    char text[JX_TEXT_BUFFER_SIZE];
    // The item itself is valid, so the failure comes from the missing connection alone and is
    // reported as a communication error, not as a DLL error.
    EXPECT_EQ(drv->getMtrSetup(SI_DATE, text), 1);
    expectError(EC_COMMS, JX_ERR_COMMS_NO_RESPONSE);
    EXPECT_STREQ(drv->lastErrorText().c_str(), "Meter will not respond");
}

TEST_P(FramedTimeoutTest, NoMeterMeansNoConnection)
{
    meter.setFaults(Faults{.silent = true});
    char driverName[JX_NAME_SIZE] = "x", meterName[JX_NAME_SIZE] = "x";
    EXPECT_EQ(drv->getMtrOnline(driverName, kTestPort, meterName), 1);
    expectError(EC_COMMS, JX_ERR_COMMS_NO_RESPONSE);
    // A failed connection must empty both names. They start as "x" to tell a cleared buffer from
    // one the driver never touched.
    EXPECT_STREQ(driverName, "");
    EXPECT_STREQ(meterName, "");
}

TEST_P(FramedDriverTest, MeterOfAnotherProtocolIsNotConnected)
{
    meter.setFaults(Faults{.foreignProbe = true});
    char driverName[JX_NAME_SIZE], meterName[JX_NAME_SIZE];
    // An answer that does not fit the protocol ends in the same error as a silent meter, so a
    // caller cannot tell the two apart by the error number.
    EXPECT_EQ(drv->getMtrOnline(driverName, kTestPort, meterName), 1);
    expectError(EC_COMMS, JX_ERR_COMMS_NO_RESPONSE);
}

TEST_P(FramedDriverTest, NewConnectionReadsTheMeterAgain)
{
    meter.setLines(readings(2));
    online();
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(download(records, 10, -1), 0) << drv->lastErrorText();
    ASSERT_EQ(records.size(), 2u);
    meter.setLines(readings(3));
    // Connects again without signing off first. Results kept from the first connection must be
    // dropped, or the next download would still give two records.
    online();
    ASSERT_EQ(download(records, 10, -1), 0) << drv->lastErrorText();
    ASSERT_EQ(records.size(), 3u);
    // The first two lines of readings(3) equal those of readings(2), so only the third record
    // shows that the meter was read again.
    const MEASUREMENTREC want = expected(meter.lines()[2], GetParam().keptFlagBits);
    EXPECT_EQ(std::memcmp(&records[2], &want, sizeof want), 0);
}

TEST_P(FramedDriverTest, LineMarkedAsNoRecordIsSkippedAndTheNextOneParsed)
{
    const std::vector<std::string> lines = readings(3);
    // The middle line carries 0x0100 in its flags and the value 55, which neither neighbour has.
    // It must vanish without ending the download or shifting the fields of the line after it.
    meter.setLines({lines[0], resultLine(55, "1200", "241227", 0x0100), lines[2]});
    online();
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(download(records, 10, -1), 0) << drv->lastErrorText();
    ASSERT_EQ(records.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const MEASUREMENTREC want = expected(lines[i * 2], GetParam().keptFlagBits);
        EXPECT_EQ(std::memcmp(&records[i], &want, sizeof want), 0) << lines[i * 2];
    }
}

TEST_P(FramedDriverTest, OneBadChecksumIsRepairedByRetransmission)
{
    meter.setLines(readings(5));
    online();
    // Set after connecting, so that the two bad frames fall into the download and not into the
    // connection. The records must then be complete and unchanged, with no line lost or doubled.
    meter.setFaults(Faults{.badChecksumFrames = 2});
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(download(records, 10, -1), 0) << drv->lastErrorText();
    ASSERT_EQ(records.size(), 5u);
    const MEASUREMENTREC want = expected(meter.lines()[0], GetParam().keptFlagBits);
    EXPECT_EQ(std::memcmp(&records[0], &want, sizeof want), 0);
}

} // namespace

// Every retry loop ends, and never with an empty download reported as success.
const std::vector<DownloadFault> kDownloadFaults = {
    {"ChecksumNeverRight",
     {.badChecksumFrames = -1},
     readings(3),
     EC_COMMS,
     JX_ERR_COMMS_NO_RESPONSE,
     sim::Line::Memory},
    {"StopsAnswering", {.stopAfterFrames = 2}, readings(4), EC_COMMS, JX_ERR_COMMS_NO_RESPONSE, sim::Line::Memory},
    {"NakForEveryCommand", {.nakEveryCommand = true}, readings(3), EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
    {"GarbledFrame", {.garbledFrame = true}, readings(3), EC_COMMS, JX_ERR_COMMS_NO_RESPONSE, sim::Line::Memory},
    {"FrameShorterThanTwo", {.shortFrame = true}, readings(3), EC_COMMS, JX_ERR_COMMS_NO_RESPONSE, sim::Line::Memory},
    {"InsulinIndexFive",
     {},
     {resultLine(90, "1200", "240101", 0, {"34\t5\t10\t4"})},
     EC_COMMS,
     JX_ERR_COMMS_NO_RESPONSE},
    {"MoreLinesThanAsked", {.extraFramesPerBlock = 3}, readings(3), EC_DLL, JX_ERR_DLL_BUFFER_TOO_SMALL},
    {"BlocksWithoutLines", {.blocksWithoutLines = true}, readings(3), EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
    {"StopsInsideAFrame",
     {.stopInsideFrame = true},
     readings(3),
     EC_COMMS,
     JX_ERR_COMMS_NO_RESPONSE,
     sim::Line::Memory},
};

namespace {

// Runs once for each pair of driver and fault. The fault is switched on only after a successful
// connection, so the error checked at the end belongs to the download.
TEST_P(FramedDownloadFaultTest, FailsWithItsError)
{
    const auto& [driverCase, fault] = GetParam();
    // The meter has to exist before the driver is loaded and connects. As the driver is declared
    // later it is also destroyed first, while its meter is still there.
    MeterBench bench(driverCase.profile, fault.line);
    sim::FramedMeterSimulator& meter = bench.meter;
    LoadedDriver drv(driverCase.library);
    meter.setLines(fault.lines);
    char driverName[JX_NAME_SIZE], meterName[JX_NAME_SIZE];
    ASSERT_EQ(drv.getMtrOnline(driverName, kTestPort, meterName), 0) << drv.lastErrorText();
    meter.setFaults(fault.faults);
    // Room for ten records is more than any fault's lines need, so a "buffer too small" error
    // comes from the meter's answers and not from the caller's capacity.
    std::vector<MEASUREMENTREC> records(10);
    int16_t count = 10, days = -1;
    EXPECT_EQ(drv.getMeasData(MP_BG, &count, &days, records.data(), 1, 0, 0), 1);
    const ERRORREC e = drv.lastError();
    EXPECT_EQ(e.classId, fault.classId);
    EXPECT_EQ(e.number, fault.number) << drv.lastErrorText();
}

// Configuration items of each driver, as the meter of the test profile answers them.
struct ConfigCase {
    const char* library;
    int16_t item;
    // Return code and error are separate. An item the driver offers but the meter lacks gives 0
    // with an empty text and "not in meter"; an item the driver does not offer gives 1 and "not in
    // DLL".
    int32_t rc;
    const char* text;
    int classId;
    int number;
};

// Expected texts are what the driver delivers, which may differ from the profile's answer: the
// Solenne's "540" comes out as "1100", while the Ravel's "2200" and the Tellin's "0100" pass
// unchanged.
const ConfigCase kConfigCases[] = {
    {"VelSLN32", CI_SWVERSION, 0, "SW2.01", 0, 0},
    {"VelSLN32", CI_SERIALNUM, 0, "1234567890", 0, 0}, // the last ten characters
    {"VelSLN32", CI_MODELNUM, 0, "1100", 0, 0},
    {"VelSLN32", CI_PARAMETERS, 0, "1", 0, 0},
    {"VelSLN32", CI_TIMEBLOCKS, 0, "", EC_DLL, JX_ERR_DLL_NOT_IN_METER},
    {"VelSLN32", CI_13, 0, "X7", 0, 0},
    {"VelRVL32", CI_HWVERSION, 0, "", EC_DLL, JX_ERR_DLL_NOT_IN_METER},
    {"VelRVL32", CI_MODELNUM, 0, "2200", 0, 0},
    {"VelRVL32", CI_PARAMETERS, 0, "5", 0, 0},
    {"VelRVL32", CI_MAXRECORDS, 0, "1000", 0, 0},
    {"VelTLN32", CI_SERIALNUM, 0, "12345", 0, 0}, // rewritten as a decimal number
    {"VelTLN32", CI_TRANSMITTIME, 0, "15", 0, 0}, // the answer "03B"
    {"VelTLN32", CI_MODELNUM, 0, "0100", 0, 0},
    // The items all three answer alike.
    {"VelSLN32", CI_HWVERSION, 0, "HW1", 0, 0},
    {"VelSLN32", CI_TRANSMITTIME, 0, "42", 0, 0},
    {"VelSLN32", CI_MAXRECORDS, 0, "500", 0, 0},
    {"VelSLN32", CI_FIELDS, 1, "", EC_DLL, JX_ERR_DLL_NOT_IN_DLL},
    {"VelRVL32", CI_SWVERSION, 0, "R1.0", 0, 0},
    {"VelRVL32", CI_SERIALNUM, 0, "SN42", 0, 0},
    {"VelRVL32", CI_TRANSMITTIME, 0, "30", 0, 0},
    {"VelRVL32", CI_TIMEBLOCKS, 1, "", EC_DLL, JX_ERR_DLL_NOT_IN_DLL},
    {"VelRVL32", CI_13, 0, "R7", 0, 0},
    {"VelTLN32", CI_SWVERSION, 0, "T1", 0, 0},
    {"VelTLN32", CI_HWVERSION, 0, "03B", 0, 0},
    {"VelTLN32", CI_PARAMETERS, 0, "1", 0, 0},
    {"VelTLN32", CI_TIMEBLOCKS, 0, "", EC_DLL, JX_ERR_DLL_NOT_IN_METER},
    {"VelTLN32", CI_13, 0, "T7", 0, 0},
};

TEST_P(FramedDriverTest, ConfigurationItems)
{
    online();
    for (const ConfigCase& c : kConfigCases) {
        // The table holds the rows of all three drivers, so each program skips those of the
        // others. The std::string makes this a comparison of text; two plain pointers would be
        // compared by address.
        if (std::string(c.library) != GetParam().library) continue;
        char text[JX_TEXT_BUFFER_SIZE] = "x";
        EXPECT_EQ(drv->getMtrConfig(c.item, text), c.rc) << c.item;
        EXPECT_STREQ(text, c.text) << c.item;
        // Rows with 0, 0 also check that a success clears the error before it: the Solenne's time
        // blocks leave "not in meter", and the item read next must report none.
        expectError(c.classId, c.number);
    }
}

TEST_P(FramedTimeoutTest, ConfigurationReadThatFailsIsAFailure)
{
    online();
    // The meter goes silent only after connecting, so the driver still counts as online and has to
    // find out through its time-outs that the read failed.
    meter.setFaults(Faults{.silent = true});
    char text[JX_TEXT_BUFFER_SIZE] = "x";
    // The Ravel answers "0" for a serial number it cannot read; the others fail.
    const int32_t rc = drv->getMtrConfig(CI_SWVERSION, text);
    EXPECT_EQ(rc, 1);
    EXPECT_STREQ(text, "");
    expectError(EC_COMMS, JX_ERR_COMMS_NO_RESPONSE);
}

// The pause before each command byte passes on the line's clock like every
// wait: on the in-memory pair a connection takes at least that virtual time.
TEST_P(FramedTimeoutTest, PausesPassOnTheLinesClock)
{
    online();
    int64_t commandBytes = 0;
    for (const std::string& line : meter.commands()) commandBytes += static_cast<int64_t>(line.size());
    // Without this check an empty command list would make the lower bound below zero, and the test
    // would pass without having measured anything.
    ASSERT_GT(commandBytes, 0);
    // Each command byte costs at least 20 ms: a command recorded as "S", tab, "6" has three bytes
    // and accounts for 60 ms. It is a lower bound, since waiting for answers may add more.
    EXPECT_GE(meter.nowMs(), commandBytes * 20);
}

TEST_P(FramedDriverTest, ClearMemoryMakesTheNextDownloadReadTheMeterAgain)
{
    meter.setLines(readings(4));
    online();
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(download(records, 10, -1), 0);
    ASSERT_EQ(records.size(), 4u);
    // Looked up by name because not every driver exports it; a null pointer is the expected result
    // for the Ravel, whose case ends there.
    auto reset = drv->get<PFN_JX_ResetMtr>("JX_ResetMtr");
    if (std::string(GetParam().library) == "VelRVL32") {
        EXPECT_EQ(reset, nullptr); // the Ravel has no memory clear
        return;
    }
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(reset(RI_MEMORY), 0) << drv->lastErrorText();
    EXPECT_TRUE(meter.lines().empty());
    // The four records downloaded before must not be served again: after the clear the download
    // succeeds with none. Only the memory can be reset; a reset to defaults is refused below as
    // "not in meter".
    ASSERT_EQ(download(records, 10, -1), 0);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(reset(RI_DEFAULTS), 1);
    expectError(EC_DLL, JX_ERR_DLL_NOT_IN_METER);
}

TEST_P(FramedDriverTest, BloodPressurePairIntoAFullStoreIsRefused)
{
    // One stored line that gives two records: the count-sized store cannot take both.
    meter.setLines({resultLine(0, "0730", "240131", 0, {"14\t128", "15\t84"})});
    online();
    std::vector<MEASUREMENTREC> records;
    if (std::string(GetParam().library) == "VelRVL32") {
        // Asking for the diastolic value picks one record of the pair: 84 from "15\t84", not 128
        // from "14\t128".
        ASSERT_EQ(download(records, 10, -1, MP_BP_DIAS), 0); // its store has room
        ASSERT_EQ(records.size(), 1u);
        EXPECT_FLOAT_EQ(records[0].value, 84);
        return;
    }
    // The caller offers room for ten, so its capacity is not the cause. The store is sized by the
    // meter's count of one line, and the second record of the pair no longer fits.
    EXPECT_EQ(download(records, 10, -1), 1);
    expectError(EC_DLL, JX_ERR_DLL_BUFFER_TOO_SMALL);
}

} // namespace

// The year of results and of the meter's date that come without one: the
// clock's local date moved by "TimeDelay" hours completes it.
const YearCase kYearCases[5] = {
    {"LeapDayAtTheMonthEnd",
     platform::sys::MakeDate(2024, 3, 1, 12),
     std::nullopt,
     {"--0301", "--0229", "--0228"},
     "--0301",
     {"20240229", "20240301"},
     "20240301"},
    {"DelayBackAcrossTheMonthEnd",
     platform::sys::MakeDate(2024, 3, 1, 12),
     0xFFFFFFF0u, // -16 hours
     {"--0301", "--0229", "--0228"},
     "--0301",
     {"20240228", "20240229"},
     "20230301"},
    {"YearEndWithoutDelay",
     platform::sys::MakeDate(2023, 12, 31, 20),
     std::nullopt,
     {"--0101", "--1231", "--1230"},
     "--0101",
     {"20231230", "20231231"},
     "20230101"},
    {"DelayIntoTheNewYear",
     platform::sys::MakeDate(2023, 12, 31, 20),
     6u,
     {"--0101", "--1231", "--1230"},
     "--0101",
     {"20231231", "20240101"},
     "20240101"},
    {"FullDatesStayAsTheyAre",
     platform::sys::MakeDate(2024, 3, 1, 12),
     0xFFFFFFF0u,
     {"240301", "240229"},
     "240301",
     {"20240229", "20240301"},
     "20240301"},
};

std::string yearCaseName(const ::testing::TestParamInfo<FramedYearTest::ParamType>& info)
{
    return std::get<1>(info.param).name;
}

namespace {

// Each case loads the driver afresh: the date is taken when the driver starts.
TEST_P(FramedYearTest, YearsComeFromTheClockAndTimeDelay)
{
    // For example, 1 March 2024 12:00 moved by -16 hours is 29 February 20:00. "--0301" would then
    // lie in the future, so it becomes 20230301, while "--0229" stays in 2024. That reading is now
    // the oldest, and the last two days are 20240228 and 20240229.
    const auto& [driverCase, c] = GetParam();
    // The fixed clock, the meter's date and "TimeDelay" all have to be in place before the driver
    // is loaded further down; set later, they would miss the moment at which it takes its date.
    platform::sys::ScopedClock clock(c.clock);
    sim::MeterProfile profile = driverCase.profile;
    profile.setup["1"] = c.meterDate;
    MeterBench bench(profile);
    if (c.timeDelay) putDriverValue("", "TimeDelay", *c.timeDelay);
    std::vector<std::string> lines;
    for (const char* date : c.dates) lines.push_back(resultLine(100 + static_cast<int>(lines.size()), "1200", date, 0));
    bench.meter.setLines(lines);

    LoadedDriver drv(driverCase.library);
    bringOnline(drv, driverCase);
    char text[JX_TEXT_BUFFER_SIZE] = {};
    ASSERT_EQ(drv.getMtrSetup(SI_DATE, text), 0) << drv.lastErrorText();
    EXPECT_STREQ(text, c.date);
    std::vector<MEASUREMENTREC> records(10);
    int16_t count = 10, days = 2;
    ASSERT_EQ(drv.getMeasData(MP_BG, &count, &days, records.data(), 1, 0, FF_SORTMEAS), 0) << drv.lastErrorText();
    std::vector<std::string> dates;
    // The length is given because the date is eight digits, and the text must not depend on a
    // terminator after them.
    for (int i = 0; i < count; ++i) dates.emplace_back(records[i].date, 8);
    EXPECT_EQ(dates, std::vector<std::string>(c.lastTwoDays.begin(), c.lastTwoDays.end()));
}

// "Accelerate" in the meter's subkey: only the Ravel switches to 19200 baud.
TEST_P(DriverCaseTest, AccelerateOnlyWhereTheDriverOffersIt)
{
    const DriverCase& driverCase = GetParam();
    sim::MeterProfile profile = driverCase.profile;
    // All three meters are given the speed commands here, so where the line stays at 9600 it is
    // the driver that did not ask, not the meter that refused.
    profile.commands.insert({'X', 'B'});
    MeterBench bench(profile);
    putDriverValue(driverCase.meterName, "Accelerate", 1);
    LoadedDriver drv(driverCase.library);
    bringOnline(drv, driverCase);
    const auto commands = bench.meter.commands();
    const bool switched = std::find(commands.begin(), commands.end(), "B\t5") != commands.end();
    EXPECT_EQ(switched, driverCase.accelerates);
    EXPECT_EQ(bench.meter.lineSpeed(), driverCase.accelerates ? 19200u : 9600u);
}

} // namespace
} // namespace beacon::framedtext
