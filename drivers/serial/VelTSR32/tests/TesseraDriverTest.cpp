// VelTSR32 loaded with dlopen, JX_ functions only, against the simulated
// Tessera on the in-memory pair: the test build (the simulator's unlock) for
// the exchanges, the shipped build for its refusal to unlock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace beacon::tessera {
namespace {

// The simulated meter is attached to this port and online() connects to it, so both have to use
// the same number.
constexpr int16_t kPort = 8;

// A loaded driver with a simulated meter behind its port. Member order matters: registry and meter
// exist before the constructor body uses them, and drv, declared after them, is destroyed first.
// The function pointers come from the loaded library and are valid only as long as drv lives.
struct TesseraBench {
    explicit TesseraBench(const char* library = "../TestBin/VelTSR32_simunlock") : meter(sim::Line::Memory)
    {
        // Done before the library is loaded, so the driver finds the port already pointing at the
        // meter.
        testing::pointComAt(kPort, meter.devicePath(), true);
        drv = std::make_unique<testing::LoadedDriver>(library);
        resetMtr = drv->get<PFN_JX_ResetMtr>("JX_ResetMtr");
        setPower = drv->get<PFN_JX_SetPower>("JX_SetPower");
        getBolus = drv->get<PFN_JX_GetBolus>("JX_GetBolus");
        getTempBasal = drv->get<PFN_JX_GetTempBasal>("JX_GetTempBasal");
        getParameterSetup = drv->get<PFN_JX_GetParameterSetup>("JX_GetParameterSetup");
        getTimeBlocks = drv->get<PFN_JX_GetTimeBlocks>("JX_GetTimeBlocks");
    }
    // Returns the result instead of asserting, so that a refused connection can be tested too. The
    // names are joined with "|", which leaves a bare "|" when the driver fills in neither.
    int32_t online()
    {
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        const int32_t result = drv->getMtrOnline(driverName, kPort, meterName);
        names = std::string(driverName) + "|" + meterName;
        return result;
    }
    // The buffer holds 1000 records, so count must not exceed that. It goes in as the capacity and
    // comes back as the number delivered, to which the vector is then cut; after a failure the
    // vector is empty.
    int32_t download(std::vector<MEASUREMENTREC>& records, int16_t parameterId = MP_BG, int16_t count = 1000)
    {
        records.assign(1000, MEASUREMENTREC{});
        int16_t days = -1;
        const int32_t result = drv->getMeasData(parameterId, &count, &days, records.data(), 0, 0, 0);
        records.resize(static_cast<size_t>(result == 0 ? count : 0));
        return result;
    }
    int count(const std::string& command) const
    {
        // Kept in a variable so that both iterators belong to the same list.
        const auto c = meter.commands();
        return static_cast<int>(std::count(c.begin(), c.end(), command));
    }
    void expectError(int16_t classId, int16_t number, const char* text = nullptr) const
    {
        drv->expectError(classId, number, text);
    }
    testing::TempRegistry registry;
    sim::TesseraMeterSimulator meter;
    std::unique_ptr<testing::LoadedDriver> drv;
    std::string names;
    PFN_JX_ResetMtr resetMtr = nullptr;
    PFN_JX_SetPower setPower = nullptr;
    PFN_JX_GetBolus getBolus = nullptr;
    PFN_JX_GetTempBasal getTempBasal = nullptr;
    PFN_JX_GetParameterSetup getParameterSetup = nullptr;
    PFN_JX_GetTimeBlocks getTimeBlocks = nullptr;
};

// Fixes the date at 17 May 2024, 08:00 plus the minute, leaving only the kind and its own bits to
// the caller. Stored(0, 120u << 8, 30) is delivered as "20240517", "083000" and 120.
std::array<uint8_t, 8> Stored(int kind, uint32_t own, int minute)
{
    return sim::EncodeRecord(sim::StoredRecord{2024, 5, 17, 8, minute, kind, 1, own});
}

TEST(TesseraDriver, ConnectsAndSignsOff)
{
    TesseraBench b;
    ASSERT_EQ(b.online(), 0) << b.drv->lastErrorText();
    EXPECT_EQ(b.names, "VelTSR32.DLL|Glimra Tessera");
    EXPECT_EQ(b.meter.speed(), 19200);
    EXPECT_TRUE(b.meter.keysLocked());
    char text[JX_TEXT_BUFFER_SIZE] = {};
    ASSERT_EQ(b.drv->getMtrConfig(CI_SERIALNUM, text), 0);
    EXPECT_STREQ(text, "TS0012345");
    ASSERT_EQ(b.drv->getMtrConfig(CI_MAXPROFILEENTRIES, text), 0);
    EXPECT_STREQ(text, "12");
    EXPECT_EQ(b.drv->getMtrConfig(7, text), 1);
    b.expectError(EC_DLL, 102, "Feature not implemented in DLL");
    EXPECT_EQ(b.setPower(PI_ON), 1);
    b.expectError(EC_DLL, 103);
    // Switching off releases the keys and closes the port, so the calls after it fail, signing off
    // included.
    EXPECT_EQ(b.setPower(PI_OFF), 0);
    EXPECT_FALSE(b.meter.keysLocked());
    // Closed: every call that needs the line says so.
    EXPECT_EQ(b.drv->getMtrConfig(CI_SERIALNUM, text), 1);
    b.expectError(EC_COMMS, 101, "Comport not Open");
    EXPECT_EQ(b.drv->setMtrOffline(), 1);
    b.expectError(EC_COMMS, 101, "Comport not Open");
}

// The connection fails after "B5" without unlocking the meter, and both name buffers stay empty.
TEST(TesseraDriver, ShippedBuildStopsBeforeTheUnlock)
{
    TesseraBench b("VelTSR32");
    EXPECT_EQ(b.online(), 1);
    b.expectError(EC_DLL, 102, "Feature not implemented in DLL");
    EXPECT_EQ(b.names, "|");
    const auto commands = b.meter.commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "B5");
    EXPECT_FALSE(b.meter.unlocked());
    char text[JX_TEXT_BUFFER_SIZE] = {};
    EXPECT_EQ(b.drv->getMtrConfig(CI_SERIALNUM, text), 1); // the port was closed
    b.expectError(EC_COMMS, 101);
}

TEST(TesseraDriver, DownloadsAndTheCache)
{
    TesseraBench b;
    b.meter.setRecords({Stored(0, 120u << 8, 30), Stored(13, 4u << 19 | 25u << 8, 20),
                        Stored(12, 1u << 22 | 30u << 16 | 12u << 8, 10), Stored(6, 65u << 8, 5),
                        Stored(9, 100u << 8, 1)});
    ASSERT_EQ(b.online(), 0) << b.drv->lastErrorText();
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(b.download(records), 0) << b.drv->lastErrorText();
    // Of the five records only the one of kind 0 is delivered. The control test with 100 is left
    // out here, though the parameter set-up below counts it.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::string(records[0].date, 8), "20240517");
    EXPECT_EQ(std::string(records[0].time, 6), "083000");
    EXPECT_FLOAT_EQ(records[0].value, 120.0f);
    ASSERT_EQ(b.download(records, MP_HBA1C), 0);
    ASSERT_EQ(records.size(), 1u);
    // The record holds 65, in tenths.
    EXPECT_FLOAT_EQ(records[0].value, 6.5f);

    std::vector<BOLUSREC> boluses(10);
    int16_t n = 10;
    ASSERT_EQ(b.getBolus(&n, boluses.data(), 0), 0);
    ASSERT_EQ(n, 1);
    // Also in tenths: 25 << 8 in the record of kind 13.
    EXPECT_FLOAT_EQ(boluses[0].dose, 2.5f);
    std::vector<TEMPBASALREC> basal(10);
    // The previous call left 1 in n, so the capacity has to be set again.
    n = 10;
    ASSERT_EQ(b.getTempBasal(&n, basal.data(), 0), 0);
    ASSERT_EQ(n, 1);
    // Hours and minutes are separate fields of the record: 1 << 22 and 30 << 16.
    EXPECT_STREQ(basal[0].duration, "01:30");

    // One memory read per connection; the record count every time.
    EXPECT_EQ(b.count("=5"), 1);
    // One for each of the four calls above: glucose, HbA1c, bolus and temporary basal.
    EXPECT_EQ(b.count("C8"), 4);

    b.meter.setSetup("4", "70");
    b.meter.setSetup("5", "180");
    PARAMETERSETUPINFO setup[3] = {};
    ASSERT_EQ(b.getParameterSetup(10, setup), 0) << b.drv->lastErrorText();
    EXPECT_EQ(setup[0].sLowTarget, 70);
    EXPECT_EQ(setup[0].sHighTarget, 180);
    EXPECT_EQ(setup[0].sCountRecords, 2); // the glucose result and the control test
    EXPECT_EQ(setup[2].sCountRecords, 1);
    EXPECT_EQ(setup[1].sLowTarget, -1);

    // After a reset the count is 0 and nothing is delivered.
    ASSERT_EQ(b.resetMtr(RI_MEMORY), 0) << b.drv->lastErrorText();
    ASSERT_EQ(b.download(records), 0);
    EXPECT_TRUE(records.empty());
    // With a count of 0 the driver neither reads the memory again nor hands out the copy from
    // before the reset.
    EXPECT_EQ(b.count("=5"), 1);
    EXPECT_EQ(b.resetMtr(RI_ERROR), 1);
    b.expectError(EC_DLL, 102);
    EXPECT_EQ(b.download(records, 4), 1);
    b.expectError(EC_DLL, 103, "Feature not implemented in meter");
}

// Values are adapted on their way to the meter: a target loses its decimals, a comma in the
// patient ID becomes a semicolon, and an empty phone number is sent as one space. The insulin list
// loses its leading byte and final CR, and its tabs become commas.
TEST(TesseraDriver, SetupItemsBothWays)
{
    TesseraBench b;
    ASSERT_EQ(b.online(), 0) << b.drv->lastErrorText();
    const struct {
        int16_t item;
        const char* written;
        const char* key;    // the meter's set-up code
        const char* stored; // what the meter holds afterwards
    } cases[] = {
        {SI_HIGHTARGET, "120.5", "5", "120"},   {SI_PATIENTID, "a,b", "A", "a;b"},
        {SI_PATIENTPHONE, "", "P", " "},        {18, "1", "O", "1"},
        {SI_INSULINTYPES, "\x03" "1\t2\t3\r", "G", "1,2,3"},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(b.drv->putMtrSetup(k.item, k.written), 0) << k.item << ": " << b.drv->lastErrorText();
        EXPECT_EQ(b.meter.setup(k.key), k.stored) << k.item;
    }
    char text[JX_TEXT_BUFFER_SIZE] = {};
    ASSERT_EQ(b.drv->getMtrSetup(SI_PATIENTID, text), 0);
    EXPECT_STREQ(text, "a;b");
    ASSERT_EQ(b.drv->getMtrSetup(SI_INSULINTYPES, text), 0);
    // Reading puts the leading byte and the CR back, but the commas stay. The literal is split
    // because "\x031" would be read as a single hex escape.
    EXPECT_STREQ(text, "\x03" "1,2,3\r");
    EXPECT_EQ(b.drv->getMtrSetup(11, text), 1);
    b.expectError(EC_DLL, 102);
    // The same unsupported item gives 102 when read and 103 when written.
    EXPECT_EQ(b.drv->putMtrSetup(11, "x"), 1);
    b.expectError(EC_DLL, 103, "Feature not implemented in Meter");

    // A CR in a value would end the command and start "R": nothing is sent.
    const size_t before = b.meter.commands().size();
    EXPECT_EQ(b.drv->putMtrSetup(SI_PATIENTID, "x\rR"), 1);
    b.expectError(EC_DLL, 104);
    EXPECT_EQ(b.meter.commands().size(), before);
}

// The meter stores only start times. Each block ends one minute before the next begins, so 06:00
// in slot 2 gives slot 1 the end 05:59, and the last block ends at 23:59.
TEST(TesseraDriver, TimeBlocks)
{
    TesseraBench b;
    const char* starts[] = {"0000", "0600", "0900", "1200", "1500", "1800", "2100", "2230"};
    for (int i = 0; i < 8; ++i)
        b.meter.setSetup("E," + std::to_string(i + 1), std::string(starts[i]) + "00\t1.0");
    ASSERT_EQ(b.online(), 0) << b.drv->lastErrorText();
    TIMEBLOCKREC blocks[8] = {};
    int16_t count = 8;
    ASSERT_EQ(b.getTimeBlocks(8, blocks, &count), 0) << b.drv->lastErrorText();
    EXPECT_EQ(count, 8);
    EXPECT_STREQ(blocks[0].timeFrom, "00:00");
    EXPECT_STREQ(blocks[0].timeTo, "05:59");
    EXPECT_STREQ(blocks[7].timeFrom, "22:30");
    EXPECT_STREQ(blocks[7].timeTo, "23:59");
    // Room for seven blocks when eight are asked for is an error, not a shortened list.
    count = 7;
    EXPECT_EQ(b.getTimeBlocks(8, blocks, &count), 1);
    b.expectError(EC_RUNTIME, 8);
    // Too short for hours and minutes, so the call fails on this slot.
    b.meter.setSetup("E,3", "09");
    // Back to full capacity, otherwise the error just tested would hide this one.
    count = 8;
    EXPECT_EQ(b.getTimeBlocks(8, blocks, &count), 1);
    b.expectError(EC_RUNTIME, -1);
}

TEST(TesseraDriver, FaultsReachTheErrorRecord)
{
    struct Case {
        const char* name;
        sim::Faults faults;
        int16_t classId;
        int16_t number;
    };
    sim::Faults silent, refused, badCheck, midDownload;
    // Through the JX_ functions a silent meter ends in a communication error, 102, whereas the
    // connection's own GetConfig reports 505 of the meter class.
    silent.silent = true;
    refused.nakCommands = 6;
    badCheck.badCheckByte = true;
    midDownload.silentAfterFrames = 1;
    const Case cases[] = {
        {"silent: an echo failure", silent, EC_COMMS, 102},
        {"number out of range", refused, EC_METER, 527},
        {"bad check byte", badCheck, EC_METER, 504},
        {"silence mid-download", midDownload, EC_METER, 506},
    };
    for (const Case& c : cases) {
        TesseraBench b;
        b.meter.setRecords({Stored(0, 100u << 8, 3), Stored(0, 110u << 8, 2), Stored(0, 120u << 8, 1)});
        ASSERT_EQ(b.online(), 0) << c.name;
        // Set only after connecting, so that the download meets the fault and not the connection.
        b.meter.setFaults(c.faults);
        std::vector<MEASUREMENTREC> records;
        EXPECT_EQ(b.download(records), 1) << c.name;
        // Read directly instead of through expectError, so that a mismatch can name the case.
        ERRORREC e{};
        b.drv->errorCode(&e);
        EXPECT_EQ(e.classId, c.classId) << c.name;
        EXPECT_EQ(e.number, c.number) << c.name;
        // Nothing cached from the failed download: the next one reads again.
        b.meter.setFaults({});
        ASSERT_EQ(b.download(records), 0) << c.name << ": " << b.drv->lastErrorText();
        EXPECT_EQ(records.size(), 3u) << c.name;
    }
}

} // namespace
} // namespace beacon::tessera
