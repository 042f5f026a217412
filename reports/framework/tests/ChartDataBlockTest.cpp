// Readings sorted into chart blocks, against a fixture week worked out by hand:
// values on the high (180), low (70) and hypo (60) levels, meal tags 0, 8 and
// one that is no tag, a HI and a LO reading, readings at 00:00, 12:00, 18:00
// and 23:59, on every weekday from Monday 4 to Sunday 10 May 2026.
#include "VelReport/CDataBlockBeforeAfterMeals.h"
#include "VelReport/CDataBlockDaysOfWeek.h"
#include "VelReport/CDataBlockTargetRange.h"
#include "VelReport/CDataBlockTimeBlocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
using platform::sys::MakeDate;

namespace {

// Carbohydrate and the dose at index 2 are derived from the value, so a check on them shows that
// the fields of one record stayed together: 150 gives 15 and 1.5. The tag comes in as an int
// because the fixture also needs 9, which is no meal tag.
_S_REPORT_DATA Reading(DATE time, double value, int tag, _E_METER_RANGE range = MTRANGE_IN_RANGE)
{
    _S_REPORT_DATA r{};
    r.dtDateTime = time;
    r.dValue = value;
    r.eMealTag = static_cast<_E_TIME_BLOCK>(tag);
    r.eMeterRange = range;
    r.dCarb = value / 10;
    r.insDoses[2].dDose = value / 100;
    return r;
}

// r0 .. r11 in time order.
std::vector<_S_REPORT_DATA> Week()
{
    // The order is part of the fixture: points are checked by position, so block 0 must come out
    // as r0, r8, r9. Changing a value, tag or time here shifts counts, averages and x positions
    // worked out by hand in the tests below.
    return {
        Reading(MakeDate(2026, 5, 4, 0, 0, 0), 100, 8),                         // r0 Mon night
        Reading(MakeDate(2026, 5, 4, 7, 30, 0), 180, 1),                        // r1 Mon, on the high level
        Reading(MakeDate(2026, 5, 4, 12, 0, 0), 70, 3),                         // r2 Mon, on the low level
        Reading(MakeDate(2026, 5, 5, 9, 15, 0), 60, 2),                         // r3 Tue, on the hypo level
        Reading(MakeDate(2026, 5, 5, 13, 45, 0), 55, 4),                        // r4 Tue, below it
        Reading(MakeDate(2026, 5, 6, 18, 0, 0), 200, 5),                        // r5 Wed, above target
        Reading(MakeDate(2026, 5, 7, 20, 30, 0), 600, 6, MTRANGE_HIGH_RANGE),  // r6 Thu, HI
        Reading(MakeDate(2026, 5, 8, 22, 0, 0), 20, 7, MTRANGE_LOW_RANGE),     // r7 Fri, LO
        Reading(MakeDate(2026, 5, 9, 18, 0, 0), 150, 0),                        // r8 Sat, untagged
        Reading(MakeDate(2026, 5, 10, 6, 0, 0), 120, 9),                        // r9 Sun, no such tag
        Reading(MakeDate(2026, 5, 10, 12, 0, 0), 65, 7),                        // r10 Sun evening
        Reading(MakeDate(2026, 5, 10, 23, 59, 0), 40, 1),                       // r11 Sun, last minute
    };
}

// The levels are high, low and hypo. 180 and 70 themselves count as within the target, and 60
// counts as below it but not as hypo, so r1, r2 and r3 each sit on one edge.
constexpr _S_TARGET_INFO kTarget{PARAM_BG, 180, 70, 60};
// The flags start at Sunday, unlike the weekday blocks, which start at Monday.
constexpr _S_WORKDAYS kMondayToFriday{0, 1, 1, 1, 1, 1, 0};

// One table row: a factory and what its blocks must hold. The three vectors are indexed with the
// same block number, so they need equal lengths, and the length of counts is also the expected
// number of blocks.
struct BlockCase {
    const char* name;
    std::function<std::unique_ptr<CDataBlock>(S_RAW_DATA*)> make;
    std::vector<int> counts;
    std::vector<int> inRange;
    // Mean of the in-range values, 0 for a block without one; the 600 of the HI reading and the 20
    // of the LO reading stay out of it.
    std::vector<double> averages;
};

// Each block class has its own Initialize signature, so init makes that call on the concrete type
// before the object is returned as its base. Initialize has to come before ProcessData, which
// sorts the records it was given.
template <class Kind>
std::unique_ptr<CDataBlock> Made(const std::function<void(Kind&)>& init)
{
    auto block = std::make_unique<Kind>();
    init(*block);
    block->ProcessData(1.0);
    return block;
}

std::function<std::unique_ptr<CDataBlock>(S_RAW_DATA*)> TimeBlocks(CDataBlock::E_HYPO_MODIFIERS mod, int anyRange)
{
    // The outer lambda outlives this call and so copies mod and anyRange; the inner one may
    // capture by reference because Made runs it before returning. 60 is the hypo limit that kBelow
    // compares with.
    return [=](S_RAW_DATA* raw) { return Made<CDataBlockTimeBlocks>([&](auto& k) { k.Initialize(mod, raw, 60, anyRange); }); };
}
std::function<std::unique_ptr<CDataBlock>(S_RAW_DATA*)> BeforeAfter(CDataBlock::E_HYPO_MODIFIERS mod)
{
    return [=](S_RAW_DATA* raw) { return Made<CDataBlockBeforeAfterMeals>([&](auto& k) { k.Initialize(mod, raw, 60); }); };
}
std::function<std::unique_ptr<CDataBlock>(S_RAW_DATA*)> Weekdays(int all)
{
    return [=](S_RAW_DATA* raw) { return Made<CDataBlockDaysOfWeek>([&](auto& k) { k.Initialize(raw, all); }); };
}
// compare is a plain int so that the table can also pass 13 and -1, which name no group and must
// give four empty blocks.
std::function<std::unique_ptr<CDataBlock>(S_RAW_DATA*)> Target(int compare)
{
    return [=](S_RAW_DATA* raw) {
        return Made<CDataBlockTargetRange>([&](auto& k) {
            k.Initialize(static_cast<CDataBlockTargetRange::E_TARGET_RANGE_COMPARE_MODIFIERS>(compare), raw, kTarget,
                         kMondayToFriday);
        });
    };
}

const CDataBlock::E_HYPO_MODIFIERS kAll = CDataBlock::HYPO_MOD_NONE;
const CDataBlock::E_HYPO_MODIFIERS kBelow = CDataBlock::HYPO_MOD_BELOW_LIMIT;
// A value outside the two modifiers above must select no reading at all, not fall back to all of
// them.
const auto kNoModifier = static_cast<CDataBlock::E_HYPO_MODIFIERS>(2);

TEST(ChartDataBlocks, CountsAveragesAndRangesOfTheFixtureWeek)
{
    // r1, r2, r5 and r11 carry the before-meal tags 1, 3 and 5, so their mean is 490 / 4 = 122.5.
    const double ba1 = (180 + 70 + 200 + 40) / 4.0;
    // Traced for the time blocks: tags 8, 0 and 9 put 100, 150 and 120 into block 0, average 370 /
    // 3. With any range the LO reading joins the 65 in block 7, so the count is 2 while the
    // in-range count stays 1 and the average 65. The hypo limit is strict: r3 at exactly 60 drops
    // out, 55 and 40 stay.
    const BlockCase cases[] = {
        // Time blocks: night, untagged and unknown tags share block 0; HI/LO only with the any-range flag.
        {"time blocks", TimeBlocks(kAll, 0), {3, 2, 1, 1, 1, 1, 0, 1}, {3, 2, 1, 1, 1, 1, 0, 1},
         {370 / 3.0, 110, 60, 70, 55, 200, 0, 65}},
        {"time blocks, any range", TimeBlocks(kAll, 1), {3, 2, 1, 1, 1, 1, 1, 2}, {3, 2, 1, 1, 1, 1, 0, 1},
         {370 / 3.0, 110, 60, 70, 55, 200, 0, 65}},
        {"time blocks below the hypo limit", TimeBlocks(kBelow, 0), {0, 1, 0, 0, 1, 0, 0, 0},
         {0, 1, 0, 0, 1, 0, 0, 0}, {0, 40, 0, 0, 55, 0, 0, 0}},
        {"time blocks below the limit, any range", TimeBlocks(kBelow, 1), {0, 1, 0, 0, 1, 0, 0, 1},
         {0, 1, 0, 0, 1, 0, 0, 0}, {0, 40, 0, 0, 55, 0, 0, 0}},
        {"time blocks, no such modifier", TimeBlocks(kNoModifier, 1), {0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        // Before/after: in range and tagged only.
        {"before and after", BeforeAfter(kAll), {1, 4, 2, 1}, {1, 4, 2, 1}, {100, ba1, 57.5, 65}},
        {"before and after below the limit", BeforeAfter(kBelow), {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 40, 55, 0}},
        {"before and after, no such modifier", BeforeAfter(kNoModifier), {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Weekdays, Monday first.
        {"weekdays", Weekdays(0), {3, 2, 1, 0, 0, 1, 3}, {3, 2, 1, 0, 0, 1, 3}, {350 / 3.0, 57.5, 200, 0, 0, 150, 75}},
        {"weekdays, all readings", Weekdays(1), {3, 2, 1, 1, 1, 1, 3}, {3, 2, 1, 0, 0, 1, 3},
         {350 / 3.0, 57.5, 200, 0, 0, 150, 75}},
        // Target classes: above, within (high and low included), below (hypo included), below hypo.
        {"target, all", Target(0), {1, 5, 2, 2}, {1, 5, 2, 2}, {200, 124, 62.5, 47.5}},
        {"target, before meals", Target(1), {1, 2, 0, 1}, {1, 2, 0, 1}, {200, 125, 0, 40}},
        {"target, after meals", Target(2), {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 60, 55}},
        {"target, before breakfast", Target(3), {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 180, 0, 40}},
        {"target, after breakfast", Target(4), {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 60, 0}},
        {"target, before lunch", Target(5), {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 70, 0, 0}},
        {"target, after lunch", Target(6), {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 55}},
        {"target, before dinner", Target(7), {1, 0, 0, 0}, {1, 0, 0, 0}, {200, 0, 0, 0}},
        {"target, after dinner", Target(8), {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"target, evening", Target(9), {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 65, 0}},
        {"target, night", Target(10), {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 100, 0, 0}},
        {"target, workdays", Target(11), {1, 3, 1, 1}, {1, 3, 1, 1}, {200, 350 / 3.0, 60, 55}},
        {"target, non-workdays", Target(12), {0, 2, 1, 1}, {0, 2, 1, 1}, {0, 135, 65, 40}},
        {"target, no such group", Target(13), {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"target, negative group", Target(-1), {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    std::vector<_S_REPORT_DATA> week = Week();
    S_RAW_DATA raw{week.data(), static_cast<std::int32_t>(week.size())};
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CDataBlock> blocks = c.make(&raw);
        // Both size checks have to stop the test, because the loop below indexes the expected
        // vectors by block number and would run past them on a mismatch.
        ASSERT_EQ(blocks->NumBlocks(), static_cast<int>(c.counts.size()));
        ASSERT_EQ(blocks->Data().size(), c.counts.size());
        int total = 0;
        for (int b = 0; b < blocks->NumBlocks(); ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(blocks->BlockCount(b), c.counts[b]);
            EXPECT_EQ(blocks->BlockCountInRange(b), c.inRange[b]);
            EXPECT_DOUBLE_EQ(blocks->BlockAverage(b), c.averages[b]);
            total += c.counts[b];
        }
        // The total covers what the filter let in, HI and LO included: 10 for plain time blocks,
        // 12 with any range, 8 for before and after meals.
        EXPECT_EQ(blocks->GetTotalPoints(), total);
    }
}

TEST(ChartDataBlocks, RangesMealTagsAndPlacesInsideTheBlocks)
{
    std::vector<_S_REPORT_DATA> week = Week();
    S_RAW_DATA raw{week.data(), static_cast<std::int32_t>(week.size())};

    CDataBlockTimeBlocks timeBlocks;
    // The any-range flag is on so that the HI and LO readings reach blocks 6 and 7, which the tag
    // and range checks below depend on.
    timeBlocks.Initialize(CDataBlock::HYPO_MOD_NONE, &raw, 60, 1);
    timeBlocks.ProcessData(2.0);
    // Block 0 keeps record order: r0 00:00, r8 18:00, r9 06:00, at minute x 2 / 1440.
    const CDataBlock::Block& night = timeBlocks.Data(0);
    ASSERT_EQ(night.size(), 3u);
    EXPECT_DOUBLE_EQ(night[0].x, 0.0);
    EXPECT_DOUBLE_EQ(night[1].x, 1.5);
    EXPECT_DOUBLE_EQ(night[2].x, 0.5);
    EXPECT_DOUBLE_EQ(night[1].value, 150);
    EXPECT_EQ(night[1].mealTag, TMBLK_NONE);
    EXPECT_DOUBLE_EQ(night[1].carbohydrate, 15);
    EXPECT_DOUBLE_EQ(night[1].insulinDoses[2].dDose, 1.5);
    EXPECT_EQ(night[1].time, COleDateTime(MakeDate(2026, 5, 9, 18, 0, 0)));
    EXPECT_DOUBLE_EQ(timeBlocks.Data(1)[0].x, 450 * 2 / 1440.0);  // 07:30
    EXPECT_DOUBLE_EQ(timeBlocks.Data(1)[1].x, 1439 * 2 / 1440.0); // 23:59
    EXPECT_DOUBLE_EQ(timeBlocks.Data(3)[0].x, 1.0);                // 12:00
    // Block 0 mixes the tags 8, 0 and 9 and answers with that of r0, its first record. Block 6
    // counts one reading and still has no tag to give.
    const _E_TIME_BLOCK tags[] = {TMBLK_NIGHT,        TMBLK_BEFORE_BFAST,  TMBLK_AFTER_BFAST,
                                  TMBLK_BEFORE_LUNCH, TMBLK_AFTER_LUNCH,   TMBLK_BEFORE_DINNER,
                                  TMBLK_NONE,         TMBLK_EVENING}; // block 6 holds only the HI reading
    for (int b = 0; b < 8; ++b) EXPECT_EQ(timeBlocks.GetMealTagOfBlock(b), tags[b]) << b;
    EXPECT_EQ(timeBlocks.GetMealTagOfBlock(8), TMBLK_NONE);
    double min = 0, max = 0;
    timeBlocks.BlockRange(0, min, max);
    EXPECT_EQ(min, 100);
    EXPECT_EQ(max, 150);
    timeBlocks.BlockRange(7, min, max); // the LO reading counts but has no value to show
    EXPECT_EQ(min, 65);
    EXPECT_EQ(max, 65);

    CDataBlockDaysOfWeek days;
    days.Initialize(&raw, 0);
    days.ProcessData(1.0);
    ASSERT_EQ(days.Data(0).size(), 3u); // Monday
    // x is the share of the day, so it starts from 0 again in each weekday block: 07:30 is 450 /
    // 1440 = 0.3125.
    EXPECT_DOUBLE_EQ(days.Data(0)[0].x, 0.0);
    EXPECT_DOUBLE_EQ(days.Data(0)[1].x, 0.3125);
    EXPECT_DOUBLE_EQ(days.Data(0)[2].x, 0.5);
    ASSERT_EQ(days.Data(6).size(), 3u); // Sunday
    EXPECT_DOUBLE_EQ(days.Data(6)[2].x, 1439 / 1440.0);

    CDataBlockBeforeAfterMeals meals;
    meals.Initialize(CDataBlock::HYPO_MOD_NONE, &raw, 60);
    meals.ProcessData(3.0);
    // Meal blocks put their points in the middle at 0.5, whatever the time of day, and the width
    // of 3.0 does not scale that.
    for (const CDataBlock::Block& block : meals.Data())
        for (const CDataBlock::S_BLOCK_DATA_POINT& point : block) EXPECT_DOUBLE_EQ(point.x, 0.5);
    meals.BlockRange(1, min, max);
    EXPECT_EQ(min, 40);
    EXPECT_EQ(max, 200);
}

TEST(ChartDataBlocks, NoRecordsGiveEmptyBlocks)
{
    std::vector<_S_REPORT_DATA> week = Week();
    // The pointer still leads to twelve readings, so blocks that ignored the count would fill up.
    S_RAW_DATA none{week.data(), 0};
    S_RAW_DATA negative{week.data(), -3};
    for (S_RAW_DATA* raw : {&none, &negative, static_cast<S_RAW_DATA*>(nullptr)}) {
        CDataBlockTimeBlocks blocks;
        blocks.Initialize(CDataBlock::HYPO_MOD_NONE, raw, 60, 1);
        blocks.ProcessData(1.0);
        ASSERT_EQ(blocks.Data().size(), 8u);
        for (int b = 0; b < 8; ++b) {
            EXPECT_EQ(blocks.BlockCount(b), 0);
            EXPECT_EQ(blocks.BlockCountInRange(b), 0);
            // Without readings the average must be 0; dividing 0 by 0 would give NaN, which
            // compares unequal.
            EXPECT_EQ(blocks.BlockAverage(b), 0);
            EXPECT_EQ(blocks.GetMealTagOfBlock(b), TMBLK_NONE);
        }
        EXPECT_EQ(blocks.GetTotalPoints(), 0);
    }
}

TEST(ChartDataBlocks, ACopyIsIndependent)
{
    std::vector<_S_REPORT_DATA> week = Week();
    S_RAW_DATA raw{week.data(), static_cast<std::int32_t>(week.size())};
    CDataBlockDaysOfWeek days;
    days.Initialize(&raw, 1);
    days.ProcessData(1.0);
    CDataBlockDaysOfWeek copy(days);
    S_RAW_DATA firstTwo{week.data(), 2};
    // Set up again over r0 and r1, the original must end with 2 points, not 14. firstTwo is a
    // separate struct so that raw, which the copy reads again below, keeps its count of twelve.
    days.Initialize(&firstTwo, 1);
    days.ProcessData(1.0);
    EXPECT_EQ(days.GetTotalPoints(), 2);
    EXPECT_EQ(copy.GetTotalPoints(), 12);
    EXPECT_EQ(copy.BlockCount(6), 3);
    // The copy shares the records: processing it again reads all twelve.
    copy.ProcessData(1.0);
    // Twelve, not 24: processing starts from empty blocks instead of appending.
    EXPECT_EQ(copy.GetTotalPoints(), 12);
}

} // namespace
