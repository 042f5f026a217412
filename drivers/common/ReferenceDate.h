#pragma once
// The date that completes the year of results the meter stores without one:
// the clock's local time plus the "TimeDelay" hours.

#include <cstdint>

#include "platform/sys/OleDate.h"

namespace beacon::drivers {

struct ReferenceDate {
    int year = 2000;
    int month = 1;
    int day = 1;

    // The year of a month and day that lies on or before this date.
    int yearOf(int month, int day) const;
    // The date of localTime moved by timeDelayHours. A shift that would leave
    // the calendar (years 100 to 9999) is not applied.
    static ReferenceDate at(const SYSTEMTIME& localTime, int32_t timeDelayHours);
    // The same for the current time of the injectable clock.
    static ReferenceDate now(int32_t timeDelayHours);
};

} // namespace beacon::drivers
