/*
 * Steps a plain value, or the hours or minutes of a duration, up or down and keeps the result
 * within limits. The limits of a duration arrive as total minutes and are split by 60 here. No
 * state is kept: the caller passes the current value in and stores what comes back.
 */
#include "VelUtilities/DiaryEntrySteps.h"

#include <algorithm>
#include <cstdio>

namespace diary_steps {

double StepValue(double value, bool up, double increment, double minimum, double maximum)
{
    value += up ? increment : -increment;
    if (value > maximum) value = maximum;
    // Applied last, so the minimum wins if the two limits cross.
    if (value < minimum) value = minimum;
    return value;
}

int StepHours(int hours, bool up, double minimumMinutes, double maximumMinutes)
{
    const int high = int(maximumMinutes) / 60;
    const int low = int(minimumMinutes) / 60;
    hours += up ? 1 : -1;
    return std::max(low, std::min(high, hours));
}

DurationLimits LimitsOf(double maximumMinutes, double increment)
{
    const int maximum = int(maximumMinutes);
    // A maximum of 90 with an increment of 5 gives 1, 30 and 55; a maximum of 45 gives 0, 45 and
    // 45.
    return {maximum / 60, maximum % 60, maximum >= 60 ? 60 - int(increment) : maximum};
}

int StepMinutes(int minutes, bool up, double increment, double minimumMinutes, double maximumMinutes)
{
    // At least 1, because the step is used as a divisor below.
    const int step = std::max(1, int(increment));
    const int high = LimitsOf(maximumMinutes, increment).minuteLimit;
    const int low = int(minimumMinutes) % 60;
    // A value between two steps moves to the nearest step in the chosen direction: with a step of
    // 5, 7 becomes 10 going up and 5 going down.
    const bool rounded = minutes % step != 0;
    if (rounded) minutes -= minutes % step;
    if (up)
        minutes += step;
    else if (!rounded)
        minutes -= step;
    return std::max(low, std::min(high, minutes));
}

std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2i", value);
    return text;
}

} // namespace diary_steps
