// The meal tag of a reading: the time block of its time of day, corrected
// by its meal events, over a new patient's blocks.
#include <gtest/gtest.h>

#include <string>

#include "CMealTagRules.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
namespace orvia = VELORVIADATALib;

DATE At(int hour, int minute) { return 45000 + (hour * 60 + minute) / 1440.0; }

// Event numbers.
constexpr int NONE = 0, BEFORE_MEAL = 1, AFTER_MEAL = 2, SNACK = 3, BEFORE_BFAST = 10, AFTER_BFAST = 11,
              BEFORE_LUNCH = 12, AFTER_LUNCH = 13, BEFORE_DINNER = 14, AFTER_DINNER = 15, FASTING = 20, UNKNOWN = -5;
// A time in each block of a new patient's day.
const DATE c_inBlock[9] = {0, At(7, 10), At(9, 0), At(11, 30), At(14, 0), At(17, 30), At(20, 0), At(22, 0), At(3, 0)};

struct MealTagCase {
    const char* name;
    DATE time;
    int events[4];
    int tagBefore;
    int expected;
    HRESULT result = S_OK;
};

class MealTags : public ::testing::TestWithParam<MealTagCase> {};

TEST_P(MealTags, FollowTheBlockAndTheMealEvents)
{
    const MealTagCase& c = GetParam();
    CTimeBlocks blocks;
    ASSERT_EQ(blocks.Load(0), S_OK);
    CMealTagRules rules;
    ASSERT_EQ(rules.SetTimeBlocks(&blocks), S_OK);
    const _E_EVENT events[4] = {_E_EVENT(c.events[0]), _E_EVENT(c.events[1]), _E_EVENT(c.events[2]),
                                _E_EVENT(c.events[3])};
    _E_TIME_BLOCK tag = _E_TIME_BLOCK(c.tagBefore);
    EXPECT_EQ(rules.GetMealTag(c.time, &tag, events), c.result);
    EXPECT_EQ(tag, c.expected);
}

// Blocks: 1 before breakfast, 2 after breakfast, 3 before lunch, 4 after
// lunch, 5 before dinner, 6 after dinner, 7 evening, 8 night.
INSTANTIATE_TEST_SUITE_P(
    Cases, MealTags,
    ::testing::Values(
        // No meal event: the block of the time, whatever the tag held.
        MealTagCase{"Block1Alone", c_inBlock[1], {}, 0, 1}, MealTagCase{"Block2Alone", c_inBlock[2], {}, 7, 2},
        MealTagCase{"Block3Alone", c_inBlock[3], {}, 0, 3}, MealTagCase{"Block4Alone", c_inBlock[4], {}, 0, 4},
        MealTagCase{"Block5Alone", c_inBlock[5], {}, 0, 5}, MealTagCase{"Block6Alone", c_inBlock[6], {}, 0, 6},
        MealTagCase{"Block7Alone", c_inBlock[7], {}, 0, 7}, MealTagCase{"Block8Alone", c_inBlock[8], {}, 5, 8},
        MealTagCase{"OtherEventsOnly", c_inBlock[3], {SNACK, FASTING, UNKNOWN, 44}, 6, 3},
        // "After a meal" moves a before-meal block on; elsewhere it agrees.
        MealTagCase{"AfterMealInBlock1", c_inBlock[1], {AFTER_MEAL}, 0, 2},
        MealTagCase{"AfterMealInBlock2", c_inBlock[2], {AFTER_MEAL}, 0, 2},
        MealTagCase{"AfterMealInBlock3", c_inBlock[3], {AFTER_MEAL}, 0, 4},
        MealTagCase{"AfterMealInBlock4", c_inBlock[4], {AFTER_MEAL}, 0, 4},
        MealTagCase{"AfterMealInBlock5", c_inBlock[5], {AFTER_MEAL}, 0, 6},
        MealTagCase{"AfterMealInBlock6", c_inBlock[6], {AFTER_MEAL}, 0, 6},
        MealTagCase{"AfterMealInBlock7", c_inBlock[7], {AFTER_MEAL}, 0, 7},
        MealTagCase{"AfterMealInBlock8", c_inBlock[8], {AFTER_MEAL}, 0, 8},
        // "Before a meal" moves an after-meal block on; elsewhere it agrees.
        MealTagCase{"BeforeMealInBlock1", c_inBlock[1], {BEFORE_MEAL}, 0, 1},
        MealTagCase{"BeforeMealInBlock2", c_inBlock[2], {BEFORE_MEAL}, 0, 3},
        MealTagCase{"BeforeMealInBlock3", c_inBlock[3], {BEFORE_MEAL}, 0, 3},
        MealTagCase{"BeforeMealInBlock4", c_inBlock[4], {BEFORE_MEAL}, 0, 5},
        MealTagCase{"BeforeMealInBlock5", c_inBlock[5], {BEFORE_MEAL}, 0, 5},
        MealTagCase{"BeforeMealInBlock6", c_inBlock[6], {BEFORE_MEAL}, 0, 7},
        MealTagCase{"BeforeMealInBlock7", c_inBlock[7], {BEFORE_MEAL}, 0, 7},
        MealTagCase{"BeforeMealInBlock8", c_inBlock[8], {BEFORE_MEAL}, 0, 8},
        // A named meal gives its block, whatever the time.
        MealTagCase{"BeforeBreakfastAtNight", c_inBlock[8], {BEFORE_BFAST}, 0, 1},
        MealTagCase{"AfterBreakfastAtNight", c_inBlock[8], {AFTER_BFAST}, 0, 2},
        MealTagCase{"BeforeLunchAtNight", c_inBlock[8], {BEFORE_LUNCH}, 0, 3},
        MealTagCase{"AfterLunchInTheEvening", c_inBlock[7], {NONE, AFTER_LUNCH}, 0, 4},
        MealTagCase{"BeforeDinnerAtBreakfast", c_inBlock[1], {NONE, NONE, BEFORE_DINNER}, 0, 5},
        MealTagCase{"AfterDinnerBeforeLunch", c_inBlock[3], {NONE, NONE, NONE, AFTER_DINNER}, 0, 6},
        // Contradicting meal events: the block stands.
        MealTagCase{"BeforeMealWithAfterLunch", c_inBlock[8], {BEFORE_MEAL, AFTER_LUNCH}, 0, 8},
        MealTagCase{"AfterMealWithBeforeMeal", c_inBlock[1], {AFTER_MEAL, NONE, NONE, BEFORE_MEAL}, 0, 1},
        MealTagCase{"BeforeBreakfastWithBeforeLunch", c_inBlock[8], {BEFORE_BFAST, BEFORE_LUNCH}, 0, 8},
        MealTagCase{"AfterLunchWithAfterDinner", c_inBlock[2], {AFTER_LUNCH, SNACK, AFTER_DINNER}, 0, 2},
        MealTagCase{"AfterBreakfastWithBeforeDinner", c_inBlock[6], {AFTER_BFAST, NONE, BEFORE_DINNER}, 0, 6},
        MealTagCase{"ContradictionBeforeAgreement", c_inBlock[8], {BEFORE_LUNCH, AFTER_MEAL, NONE, BEFORE_LUNCH}, 0, 8},
        // Agreeing meal events: the last one rules.
        MealTagCase{"BeforeMealThenBeforeDinner", c_inBlock[1], {BEFORE_MEAL, NONE, BEFORE_DINNER}, 0, 5},
        MealTagCase{"SameNamedMealTwice", c_inBlock[8], {AFTER_LUNCH, NONE, NONE, AFTER_LUNCH}, 0, 4},
        MealTagCase{"NamedMealThenGeneric", c_inBlock[3], {AFTER_BFAST, NONE, AFTER_MEAL}, 0, 4},
        MealTagCase{"LastMealEventNotLastEvent", c_inBlock[8], {BEFORE_LUNCH, FASTING, SNACK, UNKNOWN}, 0, 3},
        // A time the blocks cannot place: its code, and the tag as it was.
        MealTagCase{"NoTimeKeepsTheTag", 0.0, {BEFORE_LUNCH}, 6, 6, E_MPT_INVALID_DATE_TIME},
        MealTagCase{"NoTimeKeepsAnEmptyTag", 0.0, {}, 0, 0, E_MPT_INVALID_DATE_TIME}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MealTagRules, ANullTimeBlockObjectIsRefusedAndTheOldOneKept)
{
    CTimeBlocks blocks;
    ASSERT_EQ(blocks.Load(0), S_OK);
    CMealTagRules rules;
    ASSERT_EQ(rules.SetTimeBlocks(&blocks), S_OK);
    EXPECT_EQ(rules.SetTimeBlocks(nullptr), E_MPT_INVALID_ARG);
    const _E_EVENT events[4] = {};
    _E_TIME_BLOCK tag = orvia::TMBLK_NONE;
    EXPECT_EQ(rules.GetMealTag(c_inBlock[4], &tag, events), S_OK);
    EXPECT_EQ(tag, orvia::TMBLK_AFTER_LUNCH);
}

TEST(MealTagRules, WithoutTimeBlocksNothingIsTagged)
{
    CMealTagRules rules;
    EXPECT_EQ(rules.SetTimeBlocks(nullptr), E_MPT_INVALID_ARG);
    const _E_EVENT events[4] = {_E_EVENT(BEFORE_LUNCH)};
    _E_TIME_BLOCK tag = orvia::TMBLK_EVENING;
    EXPECT_EQ(rules.GetMealTag(c_inBlock[4], &tag, events), E_POINTER);
    EXPECT_EQ(tag, orvia::TMBLK_EVENING);
}

TEST(MealTagRules, FollowsThePatientsOwnBlocks)
{
    CTimeBlocks blocks;
    ASSERT_EQ(blocks.Load(0), S_OK);
    CTimeBlocks::Blocks late = CTimeBlocks::GetDefaultTimeBlocks();
    for (_S_TIME_BLOCK& block : late) block.dtStartTime += 1.0 / 24; // every start an hour later
    ASSERT_EQ(blocks.PutTimeBlocks(late.data(), 8), S_OK);
    CMealTagRules rules;
    ASSERT_EQ(rules.SetTimeBlocks(&blocks), S_OK);
    const _E_EVENT events[4] = {_E_EVENT(BEFORE_MEAL)};
    _E_TIME_BLOCK tag = orvia::TMBLK_NONE;
    EXPECT_EQ(rules.GetMealTag(At(8, 30), &tag, events), S_OK); // still before breakfast
    EXPECT_EQ(tag, orvia::TMBLK_BEFORE_BFAST);
}

} // namespace
} // namespace MetaPatient::testing
