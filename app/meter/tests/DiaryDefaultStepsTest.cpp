// The diary defaults' step arithmetic with a duration of at most 240 minutes
// in steps of 15, and the limits it draws from the duration's maximum.
#include "app/meter/DiaryDefaultSteps.h"

#include <gtest/gtest.h>

namespace {

using namespace diary_steps;

TEST(DiaryDefaultSteps, HoursStopAtTheWholeHoursOfTheMaximum)
{
    struct Case {
        int hours;
        bool up;
        int expected;
    };
    // 240 minutes are 4 whole hours, so up from 4 stays at 4, and a 9 already past the limit is
    // brought back to 4 rather than left alone. Down stops at 0.
    for (const Case& c : {Case{3, true, 4}, Case{4, true, 4}, Case{9, true, 4}, Case{1, false, 0}, Case{0, false, 0}})
        EXPECT_EQ(StepHours(c.hours, c.up, 0, 240), c.expected) << c.hours << (c.up ? " up" : " down");
}

TEST(DiaryDefaultSteps, MinutesGoByTheIncrementWithinTheHour)
{
    struct Case {
        int minutes;
        bool up;
        int expected;
    };
    // Down from 20 ends at 15, not 0: dropping to the multiple below is already the step. Up from
    // 59 drops to 45 and stays, as 60 would leave the hour.
    const Case cases[] = {
        {0, true, 15},   {15, true, 30}, {30, true, 45}, {45, true, 45}, // 00, 15, 30, 45 and no further
        {45, false, 30}, {15, false, 0}, {0, false, 0},
        {20, true, 30},  {20, false, 15}, // a typed 20 is first taken down to 15
        {59, true, 45},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepMinutes(c.minutes, c.up, 15, 0, 240), c.expected) << c.minutes << (c.up ? " up" : " down");
}

TEST(DiaryDefaultSteps, ValuesClampAtTheirLimits)
{
    struct Case {
        double value;
        bool up;
        double increment, minimum, maximum, expected;
    };
    // A step that would overshoot lands on the limit: 127.85 + 0.1 gives 127.9, and 0.05 - 0.1
    // gives 0.
    const Case cases[] = {
        {254, true, 1, 0, 255, 255}, {255, true, 1, 0, 255, 255}, {0, false, 1, 0, 255, 0},
        {127.85, true, 0.1, 0, 127.9, 127.9}, {0.05, false, 0.1, 0, 127.9, 0}, {2, true, 0.5, 0, 127.9, 2.5},
    };
    // Steps of 0.1 are inexact in binary, hence the comparison that tolerates a few units in the
    // last place.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StepValue(c.value, c.up, c.increment, c.minimum, c.maximum), c.expected) << c.value;
}

TEST(DiaryDefaultSteps, LimitsFollowTheMaximum)
{
    struct Case {
        double maximum, increment;
        int hours, remainder, minutes;
    };
    // From an hour up, the minute limit is 60 less the increment; a maximum of 50 is itself the
    // limit. For 90 the remainder 30 differs from the limit 45, since 0:45 still fits.
    for (const Case& c : {Case{240, 15, 4, 0, 45}, Case{720, 5, 12, 0, 55}, Case{50, 5, 0, 50, 50},
                          Case{90, 15, 1, 30, 45}}) {
        const DurationLimits limits = LimitsOf(c.maximum, c.increment);
        EXPECT_EQ(limits.hourLimit, c.hours) << c.maximum;
        EXPECT_EQ(limits.minuteRemainder, c.remainder) << c.maximum;
        EXPECT_EQ(limits.minuteLimit, c.minutes) << c.maximum;
    }
    EXPECT_EQ(TwoDigits(4), "04");
    EXPECT_EQ(TwoDigits(45), "45");
}

} // namespace
