// Reading the meter's set-up against the scripted host: the host's texts and
// lists, what the object makes of them, and how it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "StubMeterTest.h"
#include "platform/com/Activation.h"
#include "platform/sys/OleDate.h"

namespace velmeter::testsupport {
namespace {

using namespace VELMETERLib;
using platform::sys::MakeDate;

using CMeterSetupReadTest = StubMeterTest;

// The pair is the class and ID that the log prints as "Class: 5, ID: 102". Most reads here turn it
// into S_MTR_NOT_SUPPORTED without logging, but a strict read, such as the time in GetDateTime,
// makes it E_MTR_METER_ERR.
constexpr StubCom32::Failure kNotSupported{5, 102};

// Runs GetBGTargets over sets of texts. Unreadable text is not an error: the value becomes 0.0 and
// the call still returns S_OK. A missing item does change the result code.
TEST_F(CMeterSetupReadTest, TargetsDateAndStatusFromTheirTexts)
{
    struct Case {
        const char* name;
        std::map<std::int16_t, std::string> texts;
        std::set<std::int16_t> missing; // items the driver lacks
        HRESULT result;
        double high, low, hypo;
    };
    // A missing threshold zeroes all three values, even with 180 and 70 at hand, while a missing
    // high target still delivers the threshold 55.5. Number parsing skips a leading blank and
    // takes a sign and an exponent, so "+6e1" is 60. An overflowing "1e999" and "nan" both give
    // 0.0, and "7,5" gives 7.
    const std::vector<Case> cases = {
        {"all three", {{SI_HIGHTARGET, "180.4"}, {SI_LOWTARGET, " 70"}, {SI_HYPOTHRESHOLD, "+6e1"}}, {}, S_OK, 180.4,
         70.0, 60.0},
        {"no threshold", {{SI_HIGHTARGET, "180"}, {SI_LOWTARGET, "70"}}, {SI_HYPOTHRESHOLD}, S_MTR_NOT_SUPPORTED, 0.0,
         0.0, 0.0},
        {"no target range", {{SI_HYPOTHRESHOLD, "55.5"}}, {SI_HIGHTARGET}, S_MTR_NO_BG_TARGETS, 0.0, 0.0, 55.5},
        {"no numbers", {{SI_HIGHTARGET, "x"}, {SI_LOWTARGET, ""}, {SI_HYPOTHRESHOLD, "1e999"}}, {}, S_OK, 0.0, 0.0,
         0.0},
        {"decimal comma stops the number", {{SI_HIGHTARGET, "7,5"}, {SI_LOWTARGET, "4.5"}, {SI_HYPOTHRESHOLD, "nan"}},
         {}, S_OK, 7.0, 4.5, 0.0},
    };
    Online();
    for (const Case& c : cases) {
        stub.setup = c.texts;
        stub.failures.clear();
        // The stub looks failures up by call name and item number. The map is cleared before each
        // case, so an item missing in one case is present again in the next.
        for (std::int16_t item : c.missing) stub.failures["GetMtrSetup(" + std::to_string(item) + ")"] = kNotSupported;
        // Starting at -1 shows that an expected 0.0 was really written by the call and not left
        // over.
        double high = -1, low = -1, hypo = -1;
        EXPECT_EQ(setup->GetBGTargets(&high, &low, &hypo), c.result) << c.name;
        EXPECT_EQ(high, c.high) << c.name;
        EXPECT_EQ(low, c.low) << c.name;
        EXPECT_EQ(hypo, c.hypo) << c.name;
    }
    // Neither lacking items nor unreadable numbers may leave a log line.
    EXPECT_TRUE(env.Log().empty());
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

// The date text is cut by position into four digits of year, two of month and two of day, the time
// text into three pairs. Anything that makes no valid date gives 0.0 with S_OK.
TEST_F(CMeterSetupReadTest, DateAndTimeByDigitPosition)
{
    struct Case {
        const char* name;
        std::string date, time;
        DATE expected;
    };
    // "1407" has no third pair, so the seconds count as 0 and the result is 14:07:00. 30 February
    // does not exist, and year 99 lies before the year 100 in which OLE dates begin, so both give
    // 0.0.
    const std::vector<Case> cases = {
        {"full", "20040305", "140709", MakeDate(2004, 3, 5, 14, 7, 9)},
        {"short time: missing seconds are 0", "20040305", "1407", MakeDate(2004, 3, 5, 14, 7, 0)},
        {"no such day", "20040230", "140709", 0.0},
        {"empty", "", "", 0.0},
        {"year 99", "00990305", "140709", 0.0},
    };
    Online();
    for (const Case& c : cases) {
        stub.setup = {{SI_DATE, c.date}, {SI_TIME, c.time}};
        DATE date = -1;
        EXPECT_EQ(setup->GetDateTime(&date), S_OK) << c.name;
        EXPECT_DOUBLE_EQ(date, c.expected) << c.name;
    }
    // Item 1 is the date. A driver that lacks it makes the whole read unsupported, and the output
    // is set from -1 to 0.0.
    stub.failures["GetMtrSetup(1)"] = kNotSupported;
    DATE date = -1;
    EXPECT_EQ(setup->GetDateTime(&date), S_MTR_NOT_SUPPORTED);
    EXPECT_EQ(date, 0.0);
    // Assigning the whole map also removes the failure of the date, so the read gets as far as the
    // time.
    stub.failures = {{"GetMtrSetup(2)", kNotSupported}}; // the time is read strictly
    EXPECT_EQ(setup->GetDateTime(&date), E_MTR_METER_ERR);
    // Comparing the complete log also proves that the lacking date above logged nothing.
    EXPECT_EQ(env.Log(), std::vector<std::string>{"E_MTR_METER_ERR\tGetMtrSetup(SI_TIME) Class: 5, ID: 102"});
}

// A list text starts with one character whose code is the number of entries, followed by the
// entries themselves. Each case feeds one such text to the getter of its item and checks result,
// values and log together.
TEST_F(CMeterSetupReadTest, ListTextsAndTheirFaults)
{
    // Shared by the four faulty event texts: a count of zero, a count above sixteen, too few
    // lines, and a line without a number.
    const std::string eventsMessage = "0xCFCA0005\tGetMtrSetup(SI_TEXTEVENTS): Invalid number of events.";
    struct Case {
        const char* name;
        std::int16_t item;
        std::string text;
        HRESULT result;
        std::vector<std::int32_t> values;
        std::string log; // empty: nothing logged
    };
    // The count stands in a literal of its own because a hex escape swallows the hex digits after
    // it: "\x0310" would not be 3 followed by "10". An empty insulin text is a valid empty list,
    // whereas an event count of zero is a fault. That zero needs std::string(1, '\0'), since a
    // plain "\0" literal would convert to an empty string. In the good event text each row ends at
    // CR and only its leading number counts, giving 0, -17 and 5.
    const std::vector<Case> cases = {
        {"insulin types", SI_INSULINTYPES, "\x03" "10 11\t14", S_OK, {10, 11, 14}, ""},
        {"no insulin types", SI_INSULINTYPES, "", S_OK, {}, ""},
        {"five types", SI_INSULINTYPES, "\x05" "1 2 3 4 5", E_MTR_ERRORCODE_FAILED, {},
         "0xCFCA0005\tGetMtrSetup(SI_INSULINTYPES): Invalid number of entries."},
        {"fewer numbers than the count", SI_INSULINTYPES, "\x03" "1 2", E_MTR_ERRORCODE_FAILED, {},
         "0xCFCA0005\tGetMtrSetup(SI_INSULINTYPES): Invalid number of entries."},
        {"languages, unknown is none", SI_TEXTLANGUAGES, "\x03" "1 2 9", S_OK,
         {MTRLANG_GERMAN, MTRLANG_ENGLISH, MTRLANG_NONE}, ""},
        {"language over 16 bits", SI_TEXTLANGUAGES, "\x01" "70000", E_MTR_ERRORCODE_FAILED, {},
         "0xCFCA0005\tGetMtrSetup(SI_TEXTLANGUAGES): Invalid number of entries."},
        {"events", SI_TEXTEVENTS, "\x03" "0\t\t\r-17\tRun\r 5\r", S_OK, {0, -17, 5}, ""},
        {"no events", SI_TEXTEVENTS, std::string(1, '\0'), E_MTR_ERRORCODE_FAILED, {}, eventsMessage},
        {"seventeen events", SI_TEXTEVENTS, "\x11" "0\r", E_MTR_ERRORCODE_FAILED, {}, eventsMessage},
        {"fewer lines than the count", SI_TEXTEVENTS, "\x02" "4\r", E_MTR_ERRORCODE_FAILED, {}, eventsMessage},
        {"a line without a number", SI_TEXTEVENTS, "\x02" "4\rRun\r", E_MTR_ERRORCODE_FAILED, {}, eventsMessage},
    };
    Online();
    for (const Case& c : cases) {
        stub.setup = {{c.item, c.text}};
        // The log grows over all cases, so each case is measured against the length before its own
        // call.
        const std::size_t logged = env.Log().size();
        std::vector<std::int32_t> got;
        // With -1 the copy loops below do not run if a getter leaves the count untouched, so a
        // null list is not read.
        std::int16_t count = -1;
        HRESULT hr = E_FAIL;
        if (c.item == SI_INSULINTYPES) {
            _E_INSULIN* list = nullptr;
            hr = setup->GetInsulinTypes(&list, &count);
            for (int i = 0; i < count; ++i) got.push_back(list[i]);
            // The list belongs to the caller and is released with CoTaskMemFree, which accepts the
            // null pointer of an empty or failed read.
            CoTaskMemFree(list);
        } else if (c.item == SI_TEXTLANGUAGES) {
            _E_METER_LANGUAGE* list = nullptr;
            hr = setup->GetTextLanguages(&list, &count);
            for (int i = 0; i < count; ++i) got.push_back(list[i]);
            CoTaskMemFree(list);
        } else {
            _E_EVENT* list = nullptr;
            hr = setup->GetEvents(&list, &count);
            for (int i = 0; i < count; ++i) got.push_back(list[i]);
            CoTaskMemFree(list);
        }
        EXPECT_EQ(hr, c.result) << c.name;
        EXPECT_EQ(got, c.values) << c.name;
        const std::vector<std::string> log = env.Log();
        if (c.log.empty()) {
            EXPECT_EQ(log.size(), logged) << c.name;
        } else {
            // ASSERT leaves the test on a mismatch, which keeps back() from being called on an
            // empty log.
            ASSERT_EQ(log.size(), logged + 1) << c.name;
            EXPECT_EQ(log.back(), c.log) << c.name;
        }
        // A malformed text is an error of the data alone: the meter stays online and idle, unlike
        // after a host crash.
        EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE) << c.name;
    }
}

// "0x" is read as 0, so whatever follows the first character is ignored. An empty text has no
// first character and is a logged error.
TEST_F(CMeterSetupReadTest, InsulinStatusIsTheFirstCharacter)
{
    Online();
    std::int32_t status = -1;
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::int32_t>>{{"1", 1}, {"0x", 0}}) {
        stub.setup = {{SI_INSULINSTATUS, text}};
        EXPECT_EQ(setup->GetInsulinStatus(&status), S_OK) << text;
        EXPECT_EQ(status, expected) << text;
    }
    stub.setup = {{SI_INSULINSTATUS, ""}};
    EXPECT_EQ(setup->GetInsulinStatus(&status), E_MTR_ERRORCODE_FAILED);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(env.Log(),
              std::vector<std::string>{"0xCFCA0005\tGetMtrSetup(SI_INSULINSTATUS): Invalid status value."});
}

TEST_F(CMeterSetupReadTest, TimeBlocksByPosition)
{
    Online();
    // The model number decides whether blocks are asked for at all, so it must lie outside the
    // 2200 series here.
    stub.config[CI_MODELNUM] = "1800";
    stub.timeBlocks = {{"06:00", "08:59"}, {"25:00", "x"}, {"9:5", ""}, {"", ""}};
    _S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = 0;
    // Both checks must end the test on failure, because the loop below reads through the pointer
    // and indexes the four expected entries by the returned count.
    ASSERT_EQ(setup->GetTimeBlocks(&blocks, &count), S_OK);
    ASSERT_EQ(count, 4);
    const std::vector<std::pair<_E_TIME_BLOCK, DATE>> expected = {{TMBLK_BEFORE_BFAST, 0.25},
                                                                  {TMBLK_AFTER_BFAST, 0.0},
                                                                  {TMBLK_BEFORE_LUNCH, (9 * 60 + 5) / 1440.0},
                                                                  {TMBLK_AFTER_LUNCH, 0.0}};
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(blocks[i].eTimeBlk, expected[static_cast<std::size_t>(i)].first) << i;
        EXPECT_DOUBLE_EQ(blocks[i].dtStartTime, expected[static_cast<std::size_t>(i)].second) << i;
    }
    // Freed before the next call overwrites the pointer.
    CoTaskMemFree(blocks);

    // Nine records are too many. The whole read is refused with a null list and a zero count, not
    // cut down to the blocks that would fit.
    stub.timeBlocks.assign(9, {"06:00", "07:00"});
    EXPECT_EQ(setup->GetTimeBlocks(&blocks, &count), E_MTR_BAD_VALUE);
    EXPECT_EQ(blocks, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(env.Log(), std::vector<std::string>{"0xCFCA0008\tFill_S_TIME_BLOCK()"});

    // Nine records are still set, yet the failing read of record 2 decides the result and not the
    // excess count.
    stub.failures["GetTimeBlocksRecordAt(2)"] = {3, 7};
    EXPECT_EQ(setup->GetTimeBlocks(&blocks, &count), E_MTR_METER_ERR);
    EXPECT_EQ(env.Log().back(), "E_MTR_METER_ERR\tGetTimeBlockRecordAt() Class: 3, ID: 7");

    stub.failures = {{"GetTimeBlocks", kNotSupported}};
    EXPECT_EQ(setup->GetTimeBlocks(&blocks, &count), S_MTR_NOT_SUPPORTED);
    // Still two lines: a driver without time blocks is reported by the result code alone.
    EXPECT_EQ(env.Log().size(), 2u);
}

// For model 2210 the blocks set in the stub must not be fetched. The call list is compared whole,
// so the two configuration reads are all that reaches the host.
TEST_F(CMeterSetupReadTest, TimeBlocksOfThe2200SeriesAreNotAsked)
{
    Online();
    stub.config[CI_MODELNUM] = "2210";
    stub.timeBlocks = {{"06:00", "08:59"}};
    _S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = 0;
    EXPECT_EQ(setup->GetTimeBlocks(&blocks, &count), S_MTR_NOT_SUPPORTED);
    EXPECT_EQ(stub.calls, (std::vector<std::string>{"GetMtrConfig(4)", "GetMtrConfig(3)"}));
}

// Online() is deliberately not called, so each read has to fail before it reaches the host.
TEST_F(CMeterSetupReadTest, OfflineReadsLogTheirNestedReads)
{
    _S_TIME_BLOCK* blocks = nullptr;
    _S_BASAL_PROFILE* profiles = nullptr;
    std::int16_t count = 0;
    EXPECT_EQ(setup->GetTimeBlocks(&blocks, &count), E_MTR_METER_OFFLINE);
    EXPECT_EQ(env.Log().size(), 2u); // the identity read and the block read
    EXPECT_EQ(setup->GetBasalProfiles(&profiles, &count), E_MTR_METER_OFFLINE);
    EXPECT_EQ(env.Log().size(), 3u); // the profile maximum's only
    // A non-null start value shows that the method clears the pointer itself even though it is not
    // implemented. The address is never read through.
    std::uint32_t* ids = reinterpret_cast<std::uint32_t*>(1);
    EXPECT_EQ(setup->GetTextMessages(&ids, &count), E_NOTIMPL);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(env.Log().size(), 3u);
    EXPECT_TRUE(stub.calls.empty());
}

// The configured maximum sets the length of the result: profiles are numbered from 1 to 4 in the
// stub and land at index 0 to 3, whether or not they have segments.
TEST_F(CMeterSetupReadTest, BasalProfilesWithTheirSegments)
{
    Online();
    stub.config[CI_MAXPUMPPROFILES] = "4";
    // Date, time and insulin of a profile come from its first record. The second record's "x", "y"
    // and 0 have no effect, and only its rate and start time are used.
    stub.profiles[1] = {{"20050610", "143000", 11, 0.8f, "00:00"}, {"x", "y", 0, 1.2f, "06:30"}};
    stub.profiles[2] = {{"20050230", "143000", 14, 1.0f, "24:00"}};
    stub.profiles[4] = {{"", "", 10, 0.5f, "6"}};
    _S_BASAL_PROFILE* profiles = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(setup->GetBasalProfiles(&profiles, &count), S_OK);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(profiles[0].nProfileNumber, 1);
    EXPECT_EQ(profiles[0].nNumSegments, 2);
    EXPECT_EQ(profiles[0].eInsulin, INSULIN_NPH);
    EXPECT_DOUBLE_EQ(profiles[0].dtDateTime, MakeDate(2005, 6, 10, 14, 30, 0));
    EXPECT_EQ(profiles[0].basalSegments[0].dtStartTime, 0.0);
    // The host delivers the rate as a float. Widening 0.8f does not give the double 0.8, so the
    // expected value is widened in the same way.
    EXPECT_EQ(profiles[0].basalSegments[0].dFlowRate, static_cast<double>(0.8f));
    EXPECT_DOUBLE_EQ(profiles[0].basalSegments[1].dtStartTime, 6.5 / 24);
    EXPECT_EQ(profiles[0].basalSegments[1].dFlowRate, static_cast<double>(1.2f));
    // 30 February gives a zero date without failing the profile or the list.
    EXPECT_EQ(profiles[1].dtDateTime, 0.0);
    EXPECT_EQ(profiles[1].basalSegments[0].dtStartTime, 0.0); // 24:00 is no time
    _S_BASAL_PROFILE empty{};
    empty.nProfileNumber = 3;
    // Profile 3 has no records, so all but its number must be zero. Comparing the bytes covers the
    // unused segments too.
    EXPECT_EQ(std::memcmp(&profiles[2], &empty, sizeof empty), 0);
    EXPECT_DOUBLE_EQ(profiles[3].basalSegments[0].dtStartTime, 0.25); // "6": hours only
    CoTaskMemFree(profiles);

    // Thirteen segments in one profile refuse the whole list, including the profiles that are in
    // order.
    stub.profiles[2].assign(13, StubBasalRecord{});
    EXPECT_EQ(setup->GetBasalProfiles(&profiles, &count), E_MTR_BAD_VALUE);
    EXPECT_EQ(profiles, nullptr);
    EXPECT_EQ(env.Log(), std::vector<std::string>{"0xCFCA0008\tFill_S_BASAL_SEGMNT()"});

    // A maximum of 0 means the meter has no profiles. It is answered as unsupported, although the
    // stub still holds records.
    stub.config[CI_MAXPUMPPROFILES] = "0";
    EXPECT_EQ(setup->GetBasalProfiles(&profiles, &count), S_MTR_NOT_SUPPORTED);
    EXPECT_EQ(count, 0);
}

// An entry in faults makes the host call throw, whereas one in failures makes it report a class
// and ID. The exception is turned into a result code, and the log names both the method and the
// host call.
TEST_F(CMeterSetupReadTest, AHostCrashEndsTheReadOffline)
{
    Online();
    stub.faults["GetMtrSetup(19)"] = RPC_E_SERVERFAULT;
    std::int32_t status = -1;
    EXPECT_EQ(setup->GetInsulinStatus(&status), E_MTR_VELCOM_EXCEPTION);
    EXPECT_EQ(env.Log().back(), "E_MTR_VELCOM_EXCEPTION\tCMeterSetup::GetInsulinStatus: Caught unhandled exception "
                                "from VELCOM GetMtrSetup(SI_INSULINSTATUS).  Meter driver: " +
                                    stub.driverName);
    // After RPC_E_SERVERFAULT the meter counts as offline, but the idle flag must be back, or the
    // object would look busy for good.
    EXPECT_EQ(MeterStateWord(), METER_OFFLINE | METER_IDLE);
}

} // namespace
} // namespace velmeter::testsupport
