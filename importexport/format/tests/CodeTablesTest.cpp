/*
 * Checks the tables that translate insulins, events, meal times and flags between the program's
 * numbers and the codes in the exchange file. Insulins and events are tested in both directions,
 * with zero standing for no match, so the cases sit mainly at the edges of ranges and in the gaps
 * between them. The time block tests check that a block number picks the right meal code and the
 * right pair of text fields.
 */
#include "VelKjfFormat/CodeTables.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace VelKjfFormat {
namespace {

// readBack is kept apart from insulin because the way back is not always the inverse: 25 is
// written as 0 and reads back as 0.
struct InsulinCase {
    std::int32_t insulin;
    std::int32_t written;
    std::int32_t readBack;
};

class InsulinTableTest : public ::testing::TestWithParam<InsulinCase> {};

TEST_P(InsulinTableTest, WritesAndReadsBack)
{
    EXPECT_EQ(InsulinToFile(GetParam().insulin), GetParam().written);
    EXPECT_EQ(InsulinFromFile(GetParam().written), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InsulinTableTest,
    ::testing::Values(InsulinCase{0, 0, 0}, InsulinCase{-3, 0, 0}, InsulinCase{1, 2001, 1}, InsulinCase{7, 2007, 7},
                      InsulinCase{15, 2015, 15}, InsulinCase{16, 2017, 16}, InsulinCase{17, 2018, 17},
                      InsulinCase{18, 2024, 18}, InsulinCase{19, 2025, 19}, InsulinCase{20, 2026, 20},
                      InsulinCase{21, 2021, 21}, InsulinCase{22, 2022, 22}, InsulinCase{23, 2023, 23},
                      // the total insulin shares 2024 with the third unknown insulin and reads back as it
                      InsulinCase{24, 2024, 18}, InsulinCase{25, 0, 0}));

// 2016, 2019 and 2020 are gaps inside the range, 2000 and 2027 lie just outside it, and 3001 is an
// event code.
TEST(InsulinTableTest, CodesWithoutAnInsulinReadAsNone)
{
    for (std::int32_t code : {2016, 2019, 2020, 2000, 2027, 0, -1, 3001})
        EXPECT_EQ(InsulinFromFile(code), 0) << code;
}

TEST(EventTableTest, HoldsFiftySevenPairsBothWays)
{
    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    // The loop runs past both ends of the table, so an extra mapping there would change the count.
    // The expected ranges are 1 to 6, 8 to 15, 17 to 43 and -1 to -15, that is 6 + 8 + 27 + 15 =
    // 56 pairs, and event 0 makes 57.
    for (std::int32_t event = -20; event <= 60; ++event) {
        std::int32_t code = EventToFile(event);
        // A zero code means that the event has no partner; only event 0 itself is counted with it.
        if (code != 0 || event == 0) {
            EXPECT_EQ(EventFromFile(code), event) << event;
            pairs.emplace(event, code);
        }
    }
    EXPECT_EQ(pairs.size(), 57U);
}

struct EventCase {
    std::int32_t event;
    std::int32_t code;
};

class EventTableTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventTableTest, MapsTheEdgesOfEachRange)
{
    EXPECT_EQ(EventToFile(GetParam().event), GetParam().code);
    // Events without a code are not read back, since zero would give event 0 and not the event of
    // the case.
    if (GetParam().code != 0) {
        EXPECT_EQ(EventFromFile(GetParam().code), GetParam().event);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, EventTableTest,
                         ::testing::Values(EventCase{1, 3001}, EventCase{6, 3006}, EventCase{7, 0},
                                           EventCase{8, 3008}, EventCase{9, 3009}, EventCase{15, 3015},
                                           EventCase{16, 0}, EventCase{17, 3017}, EventCase{41, 3041},
                                           EventCase{42, 3042}, EventCase{43, 3043}, EventCase{44, 0},
                                           EventCase{-1, 3047}, EventCase{-6, 3052}, EventCase{-7, 3054},
                                           EventCase{-15, 3062}, EventCase{-16, 0}));

TEST(EventTableTest, CodesWithoutAPartnerReadAsZero)
{
    // 3053 is the gap between the codes of events -6 and -7, while 3007, 3016 and 3044 would
    // belong to the missing events 7, 16 and 44. 3046 and 3063 lie just outside the codes of the
    // negative events.
    for (std::int32_t code : {3053, 3007, 3016, 3044, 3046, 3063, 1, 2001})
        EXPECT_EQ(EventFromFile(code), 0) << code;
}

TEST(MealCodeTest, FollowsTheTimeBlock)
{
    // Indexed by block: 1, 3 and 5 give 1, while 2, 4 and 6 give 2. Blocks 7 and 8, the sleep and
    // night fields of the next test, have no meal code.
    const std::int16_t expected[] = {0, 1, 2, 1, 2, 1, 2, 0, 0};
    for (int block = 0; block <= 8; ++block)
        EXPECT_EQ(MealFromTimeBlock(block), expected[block]) << block;
    EXPECT_EQ(MealFromTimeBlock(-1), kMealNone);
}

TEST(TimeBlockTextTest, BlocksOneToEightAreTheMealTimesInOrder)
{
    tagPATIENTDATA5 record;
    for (int block = 1; block <= 8; ++block) {
        // Writing through the returned reference with a different text for each block makes a
        // swapped field show up below.
        TimeBlockFrom(record, block) = "F" + std::to_string(block);
        TimeBlockTo(record, block) = "T" + std::to_string(block);
    }
    EXPECT_EQ(record.m_szBBFrom, "F1");
    EXPECT_EQ(record.m_szABTo, "T2");
    EXPECT_EQ(record.m_szBLFrom, "F3");
    EXPECT_EQ(record.m_szALTo, "T4");
    EXPECT_EQ(record.m_szBDFrom, "F5");
    EXPECT_EQ(record.m_szADTo, "T6");
    EXPECT_EQ(record.m_szSleepFrom, "F7");
    EXPECT_EQ(record.m_szNightTo, "T8");
    const auto& constRecord = record;
    EXPECT_EQ(TimeBlockFrom(constRecord, 8), "F8");
    EXPECT_THROW(TimeBlockFrom(record, 0), std::out_of_range);
    EXPECT_THROW(TimeBlockTo(constRecord, 9), std::out_of_range);
}

TEST(FlagBitsTest, ImportSkipsBitSevenAndClearsBitTwo)
{
    EXPECT_TRUE(SkippedOnImport(0x80));
    EXPECT_TRUE(SkippedOnImport(0x84));
    EXPECT_FALSE(SkippedOnImport(0x7F));
    // 0x07 loses bit two (0x04) and becomes 0x03. In 0x1FF bit eight goes as well, which leaves
    // 0xFB, so only the low byte is kept.
    EXPECT_EQ(FlagsOnImport(0x07), 0x03);
    EXPECT_EQ(FlagsOnImport(0x7B), 0x7B);
    EXPECT_EQ(FlagsOnImport(0x1FF), 0xFB);
}

} // namespace
} // namespace VelKjfFormat
