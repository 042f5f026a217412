/*
 * Works out a calendar date from a local time and an hour shift, then uses it to give a year to a
 * month and day that come without one.
 */
#include "drivers/common/ReferenceDate.h"

#include <chrono>

#include "platform/sys/Clock.h"

namespace beacon::drivers {

int ReferenceDate::yearOf(int m, int d) const
{
    // With a reference of 10 March 2024, 11 March falls in 2023 and 10 March in 2024.
    const bool later = m > month || (m == month && d > day);
    return later ? year - 1 : year;
}

ReferenceDate ReferenceDate::at(const SYSTEMTIME& localTime, int32_t timeDelayHours)
{
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year{localTime.wYear}, std::chrono::month{localTime.wMonth},
                                         std::chrono::day{localTime.wDay}};
    const sys_seconds time = date + hours{localTime.wHour} + minutes{localTime.wMinute} + seconds{localTime.wSecond};
    // Rounds down to the day, so 01:00 shifted by -2 hours lands on the previous date, across
    // month and year ends too.
    const year_month_day shifted{floor<days>(time + hours{timeDelayHours})};
    const int y = static_cast<int>(shifted.year());
    if (y < 100 || y > 9999) return ReferenceDate{localTime.wYear, localTime.wMonth, localTime.wDay};
    return ReferenceDate{y, static_cast<int>(static_cast<unsigned>(shifted.month())),
                         static_cast<int>(static_cast<unsigned>(shifted.day()))};
}

ReferenceDate ReferenceDate::now(int32_t timeDelayHours) { return at(platform::sys::GetLocalTime(), timeDelayHours); }

} // namespace beacon::drivers
