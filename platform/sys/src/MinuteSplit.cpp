#include "platform/sys/MinuteSplit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::sys {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Milliseconds since 1899-12-30 00:00 on a line that runs forward through
// the epoch: the day counted back, plus the time of day counted forward.
std::int64_t LinearMs(DATE date)
{
    const double day = std::trunc(date);
    const double timeOfDay = std::fabs(date - day);
    return static_cast<std::int64_t>(day) * kMsPerDay + std::llround(timeOfDay * static_cast<double>(kMsPerDay));
}

DATE FromLinearMs(std::int64_t ms)
{
    std::int64_t day = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        --day;
        rest += kMsPerDay;
    }
    const double fraction = static_cast<double>(rest) / static_cast<double>(kMsPerDay);
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The whole second nearest to `date` (halves up) and the start of its minute, both in milliseconds.
void Split(DATE date, std::int64_t& minuteMs, int& second)
{
    const std::int64_t seconds = FloorDiv(LinearMs(date) + 500, 1000);
    const std::int64_t minutes = FloorDiv(seconds, 60);
    minuteMs = minutes * 60'000;
    second = static_cast<int>(seconds - minutes * 60);
}

} // namespace

MinuteSplit SplitMinute(DATE date)
{
    std::int64_t minuteMs = 0;
    MinuteSplit split;
    Split(date, minuteMs, split.second);
    split.minute = FromLinearMs(minuteMs);
    return split;
}

DATE AtSecondOfMinute(DATE date, int second)
{
    std::int64_t minuteMs = 0;
    int ignored = 0;
    Split(date, minuteMs, ignored);
    return FromLinearMs(minuteMs + static_cast<std::int64_t>(std::clamp(second, 0, 59)) * 1000);
}

MinuteBounds BoundsOfMinute(DATE date)
{
    const DATE first = AtSecondOfMinute(date, 0);
    const DATE last = AtSecondOfMinute(date, 59);
    return {std::min(first, last), std::max(first, last)};
}

} // namespace platform::sys
