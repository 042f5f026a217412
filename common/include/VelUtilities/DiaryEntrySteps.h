#pragma once
// The arithmetic of the spin steps and duration limits of the forms that
// enter diary values (the meter's diary defaults, the diary record dialog):
// the carbohydrate and dose steps clamp at their limits, the hours step by
// one within the duration's whole hours, the minutes by the duration
// increment within the hour (a value off the increment is first taken down
// to it). No UI here.
#include <string>

namespace diary_steps {

// value ± increment, clamped to [minimum, maximum].
double StepValue(double value, bool up, double increment, double minimum, double maximum);
// hours ± 1 within the whole hours of the duration limits (minutes).
int StepHours(int hours, bool up, double minimumMinutes, double maximumMinutes);
// minutes ± the increment, within [minimum mod 60, the minute limit]; a
// value off the increment goes down to it first, and a down step then stops there.
int StepMinutes(int minutes, bool up, double increment, double minimumMinutes, double maximumMinutes);

// What the duration's maximum allows: whole hours, the minutes beyond them,
// and the largest minutes value the minutes edit may show.
struct DurationLimits {
    int hourLimit;
    int minuteRemainder;
    int minuteLimit;
};
DurationLimits LimitsOf(double maximumMinutes, double increment);

// A number written with at least two digits ("04").
std::string TwoDigits(int value);

} // namespace diary_steps
