// The Tessera's list settings through the test build's JX_ functions on the
// simulated meter (in-memory pair): time blocks written, diary defaults and
// basal profiles both ways, and the refusals that must leave the meter as
// it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/serial/VelTSR32/tests/TesseraDriverBench.h"

namespace beacon::tessera {
namespace {

TIMEBLOCKREC Block(const char* from)
{
    TIMEBLOCKREC b{};
    std::memcpy(b.timeFrom, from, std::min(std::strlen(from) + 1, sizeof b.timeFrom));
    return b;
}

TEST(TesseraLists, TimeBlocksAreWrittenOverTheirDiaryFields)
{
    DriverBench b;
    b.setSlots("\t1.0\t2.0\t0.0\t40\t1\t003000\t1\t0\t0\t0");
    b.online();
    TIMEBLOCKREC blocks[8];
    const char* starts[] = {"00:00", "06:30", "09:00", "12:00", "15:00", "18:00", "21:00", "22:45"};
    for (int i = 0; i < 8; ++i)
        blocks[i] = Block(starts[i]);
    ASSERT_EQ(b.putTimeBlocks(12, blocks, 8), 0) << b.drv->lastErrorText();
    // The start changes; the diary fields of each slot stay as they were.
    EXPECT_EQ(b.meter.setup("E,2"), "063000\t1.0\t2.0\t0.0\t40\t1\t003000\t1\t0\t0\t0");
    const auto commands = b.meter.commands();
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(),
                            [](const std::string& c) { return c.rfind("\fE,8,224500,1.0,", 0) == 0; }));
    TIMEBLOCKREC read[8] = {};
    int16_t count = 8;
    ASSERT_EQ(b.getTimeBlocks(12, read, &count), 0) << b.drv->lastErrorText();
    EXPECT_STREQ(read[1].timeFrom, "06:30");
    EXPECT_STREQ(read[0].timeTo, "06:29");
    EXPECT_STREQ(read[7].timeTo, "23:59");

    // Bad input is refused before anything goes to the meter.
    struct Refused {
        const char* name;
        int16_t count;
        const char* secondStart;
        int16_t classId;
        int16_t number;
    };
    const Refused refused[] = {
        {"a ninth block", 9, "06:30", EC_RUNTIME, 8},
        {"a start that is no clock time", 8, "6:30", EC_DLL, 104},
        {"a control byte in the start", 8, "06\r30", EC_DLL, 104},
    };
    for (const Refused& r : refused) {
        std::vector<TIMEBLOCKREC> list(9, Block("00:00"));
        list[1] = Block(r.secondStart);
        const size_t before = b.sent();
        EXPECT_EQ(b.putTimeBlocks(12, list.data(), r.count), 1) << r.name;
        b.drv->expectError(r.classId, r.number);
        EXPECT_EQ(b.sent(), before) << r.name;
        EXPECT_EQ(b.meter.setup("E,2").substr(0, 6), "063000") << r.name;
    }
}

TEST(TesseraLists, DiaryDefaultsBothWays)
{
    DriverBench b;
    b.setSlots("\t4.5\t0,5\t\t60\t2\t013000\t1\t9\t\t0");
    b.online();
    DIARYDEFAULTREC entries[8];
    for (DIARYDEFAULTREC& e : entries) {
        e = DIARYDEFAULTREC{};
        e.dose3 = 7.5f;  // the meter sends this field empty: it stays
        e.eventC = 33;   // likewise
        e.dose4 = 3.0f;  // never read: set to 0
    }
    ASSERT_EQ(b.getDiary(8, entries), 0) << b.drv->lastErrorText();
    const DIARYDEFAULTREC& e = entries[3];
    EXPECT_EQ(e.timeBlockNo, 4);
    EXPECT_EQ(std::string(e.startTime, 6), "090000");
    EXPECT_FLOAT_EQ(e.dose1, 4.5f);
    EXPECT_FLOAT_EQ(e.dose2, 0.5f); // a decimal comma reads too
    EXPECT_FLOAT_EQ(e.dose3, 7.5f);
    EXPECT_FLOAT_EQ(e.dose4, 0.0f);
    EXPECT_EQ(e.carbohydrates, 60);
    EXPECT_EQ(e.exerciseType, 2);
    EXPECT_EQ(e.exerciseDuration, 13000);
    EXPECT_EQ(e.eventA, 1);
    EXPECT_EQ(e.eventB, 9);
    EXPECT_EQ(e.eventC, 33);
    EXPECT_EQ(e.eventD, 0);

    entries[3].dose1 = 2.26f;
    entries[3].exerciseDuration = 4500;
    ASSERT_EQ(b.putDiary(8, entries), 0) << b.drv->lastErrorText();
    EXPECT_EQ(b.meter.setup("E,4"), "090000\t2.3\t0.5\t7.5\t60\t2\t004500\t1\t9\t33\t0");
    EXPECT_EQ(b.meter.setup("E,8"), "170000\t4.5\t0.5\t7.5\t60\t2\t013000\t1\t9\t33\t0");

    // Room for fewer than eight on a write, a ninth on a read: nothing is sent.
    size_t before = b.sent();
    EXPECT_EQ(b.putDiary(7, entries), 1);
    b.drv->expectError(EC_RUNTIME, 8);
    EXPECT_EQ(b.getDiary(9, entries), 1);
    b.drv->expectError(EC_RUNTIME, 8);
    EXPECT_EQ(b.sent(), before);
    // A start holding "," would shift every later field.
    DIARYDEFAULTREC shifted[8];
    std::copy(entries, entries + 8, shifted);
    std::memcpy(shifted[5].startTime, "09,000", 6);
    EXPECT_EQ(b.putDiary(8, shifted), 1);
    b.drv->expectError(EC_DLL, 104);
    EXPECT_EQ(b.sent(), before);

    // A field that is no number fails the read and leaves that entry as it was.
    b.meter.setSetup("E,2", "050000\t1.0\tx\t\t60\t2\t013000\t1\t9\t\t0");
    DIARYDEFAULTREC kept[8] = {};
    kept[1].dose1 = 9.0f;
    EXPECT_EQ(b.getDiary(8, kept), 1);
    b.drv->expectError(EC_RUNTIME, -1);
    EXPECT_FLOAT_EQ(kept[1].dose1, 9.0f);
    EXPECT_EQ(kept[0].timeBlockNo, 1); // the entry before it was read
}

BASALPROFILEREC Segment(const char* start, float rate)
{
    BASALPROFILEREC e{};
    std::memcpy(e.date, "20240517", 8);
    std::memcpy(e.time, "101500", 6);
    e.insulinType = 14;
    std::memcpy(e.startTime, start, std::min(std::strlen(start) + 1, sizeof e.startTime));
    e.flowRate = rate;
    return e;
}

// A profile segment as the meter sends it: twenty tab-separated fields.
std::string MeterSegment(const std::string& date, const std::string& type, const std::string& rate,
                         const std::string& hours, const std::string& minutes)
{
    std::vector<std::string> f(20, "0");
    f[1] = date;
    f[2] = "101500";
    f[11] = type;
    f[17] = rate;
    f[18] = hours;
    f[19] = minutes;
    std::string text;
    for (const std::string& field : f)
        text += (text.empty() ? "" : "\t") + field;
    return text;
}

TEST(TesseraLists, BasalProfilesBothWays)
{
    DriverBench b;
    std::vector<std::string> segments;
    for (int i = 0; i < 12; ++i)
        segments.push_back(MeterSegment("20240517", "14", i < 2 ? "0.8" : "0.0", std::to_string(i < 2 ? 6 * i : 24), "0"));
    segments[1] = MeterSegment("2024051799", "", "", "6", "");
    b.meter.setProfile(2, segments);
    b.meter.setProfile(3, {});
    b.online();

    BASALPROFILEREC entries[12] = {};
    entries[1].insulinType = 5;
    entries[1].flowRate = 1.5f;
    std::memcpy(entries[1].startTime, "07:15", 6);
    ASSERT_EQ(b.getProfiles(2, 12, entries), 0) << b.drv->lastErrorText();
    EXPECT_EQ(std::string(entries[0].date, 8), "20240517");
    EXPECT_EQ(std::string(entries[0].time, 6), "101500");
    EXPECT_EQ(entries[0].insulinType, 14);
    EXPECT_FLOAT_EQ(entries[0].flowRate, 0.8f);
    EXPECT_STREQ(entries[0].startTime, "00:00");
    EXPECT_STREQ(entries[11].startTime, "24:00");
    // Empty number fields keep the entry's values; a long date is cut to its eight bytes.
    EXPECT_EQ(std::string(entries[1].date, 8), "20240517");
    EXPECT_EQ(entries[1].insulinType, 5);
    EXPECT_FLOAT_EQ(entries[1].flowRate, 1.5f);
    EXPECT_STREQ(entries[1].startTime, "07:15");

    // A profile the meter holds no records for is its refusal, 4/532.
    EXPECT_EQ(b.getProfiles(3, 12, entries), 1);
    b.drv->expectError(EC_METER, 532, "No data records in memory");
    // Room for fewer than twelve segments: refused before the meter is asked.
    const size_t before = b.sent();
    EXPECT_EQ(b.getProfiles(2, 11, entries), 1);
    b.drv->expectError(EC_RUNTIME, 8);
    EXPECT_EQ(b.sent(), before);

    BASALPROFILEREC two[2] = {Segment("00:00", 0.8f), Segment("06:00", 1.2f)};
    ASSERT_EQ(b.putProfiles(1, 2, two), 0) << b.drv->lastErrorText();
    std::string closing;
    for (int i = 0; i < 10; ++i)
        closing += ",240000,0.0";
    EXPECT_EQ(b.meter.setup("J"), "20240517,101500,14,000000,0.8,060000,1.2" + closing);

    std::vector<BASALPROFILEREC> thirteen(13, Segment("01:00", 0.5f));
    const size_t written = b.sent();
    EXPECT_EQ(b.putProfiles(1, 13, thirteen.data()), 1);
    b.drv->expectError(EC_RUNTIME, 8);
    thirteen[4] = Segment("4:00", 0.5f);
    EXPECT_EQ(b.putProfiles(1, 12, thirteen.data()), 1);
    b.drv->expectError(EC_DLL, 104);
    EXPECT_EQ(b.sent(), written);
}

} // namespace
} // namespace beacon::tessera
