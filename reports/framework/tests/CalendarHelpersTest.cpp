/*
 * Checks the small helpers that classify and name dates, weekdays, meal time blocks and target
 * ranges. Most are static functions tested over tables of inputs, including values just outside
 * each enumeration, which must come back as invalid, unknown or an empty name. The time range is
 * the exception, an object that is filled and then asked about its validity, span and membership.
 * Names are compared with the English report texts, once with the user's environment set to
 * German.
 */
#include "VelReport/CDaysOfWeek.h"
#include "VelReport/CTargetRange.h"
#include "VelReport/CTimeBlocks.h"
#include "VelReport/CTimeRange.h"

#include "VelUtilities/CStrTimeBlock.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
using platform::sys::MakeDate;

namespace {

TEST(TimeRange, ValidityAndMembership)
{
    const COleDateTime from = MakeDate(2026, 5, 4);
    const COleDateTime to = MakeDate(2026, 5, 10, 23, 59, 59);
    COleDateTime invalid(MakeDate(2026, 5, 5));
    // The date inside stays a good one, so the status alone has to make a range with it invalid.
    invalid.SetStatus(COleDateTime::invalid);
    struct Case {
        const char* name;
        CTimeRange range;
        bool valid;
    };
    // A valid range needs a kind, two valid dates and a start no later than its end; equal dates
    // pass. The value 3e6 lies past the year 9999, the last a DATE can hold.
    const Case cases[] = {
        {"a week", CTimeRange(DATERANGE_PAST_7_DAYS, from, to), true},
        {"one moment", CTimeRange(DATERANGE_EXACT, from, from), true},
        {"no range kind", CTimeRange(DATERANGE_NONE, from, to), false},
        {"reversed", CTimeRange(DATERANGE_RANGE, to, from), false},
        {"invalid start", CTimeRange(DATERANGE_RANGE, invalid, to), false},
        {"invalid end", CTimeRange(DATERANGE_RANGE, from, invalid), false},
        {"outside the calendar", CTimeRange(DATERANGE_ALL, from, COleDateTime(3e6)), false},
        {"default", CTimeRange(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.range.IsValid(), c.valid) << c.name;

    CTimeRange week;
    week.Set(DATERANGE_PAST_7_DAYS, from, to);
    EXPECT_EQ(week.GetRange(), DATERANGE_PAST_7_DAYS);
    EXPECT_EQ(week.GetFrom(), from);
    // From midnight on 4 May to 23:59:59 on 10 May is one second short of seven days, 604799
    // seconds.
    EXPECT_NEAR(week.GetSpan().GetTotalSeconds(), 7 * 86400.0 - 1, 1e-3);
    EXPECT_TRUE(week.InRange(from));
    EXPECT_TRUE(week.InRange(to - COleDateTimeSpan(0, 0, 0, 1)));
    // The start belongs to the range and the end does not, so a reading at exactly 23:59:59 on the
    // last day falls outside.
    EXPECT_FALSE(week.InRange(to));
    EXPECT_FALSE(week.InRange(from - COleDateTimeSpan(0, 0, 0, 1)));
}

TEST(DaysOfWeek, WeekdaysAndWorkdays)
{
    // The outer zeros are the weekend, Sunday first and Saturday last.
    const _S_WORKDAYS mondayToFriday{0, 1, 1, 1, 1, 1, 0};
    struct Case {
        DATE date;
        _E_DAY_OF_WEEK day;
        std::int32_t workday;
    };
    // Day 0 is Saturday 30 December 1899. The value -1.25 is 06:00 on the day before, a Friday;
    // rounding down to -2 would wrongly give Thursday. A date that cannot be placed has no weekday
    // and counts as no workday.
    const Case cases[] = {
        {MakeDate(2026, 5, 10, 14, 0, 0), SUNDAY, 0}, {MakeDate(2026, 5, 11), MONDAY, 1},
        {MakeDate(2026, 5, 15, 23, 59, 59), FRIDAY, 1}, {MakeDate(2026, 5, 16), SATURDAY, 0},
        {0.0, SATURDAY, 0},                             {-1.25, FRIDAY, 1},
        {3e6, DAY_UNKNOWN, 0},                          {std::numeric_limits<double>::quiet_NaN(), DAY_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(CDaysOfWeek::DayOfWeek(COleDateTime(c.date)), c.day);
        EXPECT_EQ(CDaysOfWeek::IsWorkDay(c.date, mondayToFriday), c.workday);
    }
    // Runs past both ends of the valid values 1 to 7.
    for (int day = -1; day <= 8; ++day)
        EXPECT_EQ(CDaysOfWeek::IsValid(static_cast<_E_DAY_OF_WEEK>(day)), day >= 1 && day <= 7) << day;
}

// Day names come in the language of the report texts (British English here),
// whatever language the user's own settings have.
TEST(DaysOfWeek, NamesFollowTheLibraryLocale)
{
    beacon::testing::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(CDaysOfWeek::Name(SUNDAY), "Sunday");
    EXPECT_EQ(CDaysOfWeek::Name(WEDNESDAY), "Wednesday");
    EXPECT_EQ(CDaysOfWeek::Name(DAY_UNKNOWN), "");
    EXPECT_EQ(CDaysOfWeek::Name(static_cast<_E_DAY_OF_WEEK>(8)), "");
}

TEST(TimeBlocks, BeforeAndAfterMealClassesOfEveryTag)
{
    // Indexed by tag: odd tags up to 5 come before a meal and even tags up to 6 after one. Evening
    // and night are classes of their own.
    const _E_BEFOREANDAFTER expected[] = {BA_NONE,        BA_BEFORE_MEALS, BA_AFTER_MEALS,
                                          BA_BEFORE_MEALS, BA_AFTER_MEALS, BA_BEFORE_MEALS,
                                          BA_AFTER_MEALS, BA_EVENING,      BA_NIGHT};
    for (int tag = 0; tag <= 8; ++tag) {
        EXPECT_EQ(CTimeBlocks::BeforeAndAfterMeals(static_cast<_E_TIME_BLOCK>(tag)), expected[tag]) << tag;
        // Tag 0 is a valid block value although it has no meal class.
        EXPECT_TRUE(CTimeBlocks::IsValid(static_cast<_E_TIME_BLOCK>(tag))) << tag;
    }
    for (int outside : {-1, 9, 100}) {
        EXPECT_EQ(CTimeBlocks::BeforeAndAfterMeals(static_cast<_E_TIME_BLOCK>(outside)), BA_NONE) << outside;
        EXPECT_FALSE(CTimeBlocks::IsValid(static_cast<_E_TIME_BLOCK>(outside))) << outside;
    }
    // The valid groups are 0 to 3, so -1, 4 and 5 must be refused.
    for (int group = -1; group <= 5; ++group)
        EXPECT_EQ(CTimeBlocks::IsValidBeforeAndAfter(static_cast<_E_BEFOREANDAFTER>(group)), group >= 0 && group <= 3)
            << group;
}

TEST(TimeBlocks, ChartsShowNightFirst)
{
    const _E_TIME_BLOCK order[] = {TMBLK_NIGHT,       TMBLK_BEFORE_BFAST,  TMBLK_AFTER_BFAST,  TMBLK_BEFORE_LUNCH,
                                   TMBLK_AFTER_LUNCH, TMBLK_BEFORE_DINNER, TMBLK_AFTER_DINNER, TMBLK_EVENING};
    for (int i = 0; i < CTimeBlocks::NUM_TIME_BLOCKS; ++i) {
        // The position equals the index, so a chart column can look up its block directly.
        EXPECT_EQ(CTimeBlocks::c_timeBlockDisplay[i].position, i);
        EXPECT_EQ(CTimeBlocks::c_timeBlockDisplay[i].block, order[i]);
    }
}

TEST(TimeBlocks, NamesComeFromTheCommonTexts)
{
    EXPECT_EQ(CTimeBlocks::Name(TMBLK_NIGHT), "Night");
    EXPECT_EQ(CTimeBlocks::Name(TMBLK_BEFORE_BFAST), "Before Breakfast");
    char label[64];
    CStrTimeBlock::GetTimeBlockLabel(TMBLK_AFTER_LUNCH, label, sizeof label);
    // Both routes to a label must agree, or the same block would be called differently in
    // different places.
    EXPECT_EQ(CTimeBlocks::LabelName(TMBLK_AFTER_LUNCH), label);
    EXPECT_EQ(CTimeBlocks::NameBeforeAndAfter(BA_BEFORE_MEALS), "Before Meals");
    EXPECT_EQ(CTimeBlocks::NameBeforeAndAfter(BA_NIGHT), "Night");
    EXPECT_EQ(CTimeBlocks::Name(TMBLK_NONE), "");
    EXPECT_EQ(CTimeBlocks::NameBeforeAndAfter(BA_NONE), "");
}

// Four classes: a fifth value is no class and has no name (it once read past
// the table of names).
TEST(TargetRange, FourClassesWithTheirNames)
{
    // Indexed by class value, running from the highest readings down to the lowest.
    const char* const names[] = {"Above Target", "Within Target", "Below Target", "Below Hypo Limit"};
    for (int range = 0; range < 4; ++range) {
        const auto r = static_cast<CTargetRange::E_TARGET_RANGE>(range);
        EXPECT_TRUE(CTargetRange::IsValid(r)) << range;
        EXPECT_EQ(CTargetRange::Name(r), names[range]);
    }
    for (int outside : {-1, 4, 5}) {
        const auto r = static_cast<CTargetRange::E_TARGET_RANGE>(outside);
        EXPECT_FALSE(CTargetRange::IsValid(r)) << outside;
        EXPECT_EQ(CTargetRange::Name(r), "") << outside;
    }
}

} // namespace
