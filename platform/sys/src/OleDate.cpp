/*
 * Converts between calendar fields and DATE, a double whose whole part counts days from 1899-12-30
 * and whose fraction is the time of day. The fraction runs forward even before day 0, so it is
 * subtracted from a negative day: 1899-12-29 06:00 is -1.25. Both directions go through a day
 * count based on years that start in March. Precision is whole seconds: milliseconds are ignored
 * on the way in and set to 0 on the way out.
 */
#include "platform/sys/OleDate.h"

#include <cmath>

namespace {

// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
long DaysFromEpoch(int y, unsigned m, unsigned d)
{
    // January and February count to the year before, which puts the leap day at the year's end,
    // where it shifts no later month.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, the 153/5 step yields the days before each month: 0 for March, 31 for
    // April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1900-01-01, era is 4 and doe 109513, so unixDays is -25567 and the result 2.
    const long unixDays = era * 146097 + static_cast<long>(doe) - 719468;
    return unixDays + 25569; // 1899-12-30 lies 25569 days before 1970-01-01
}

void CivilFromDays(long oleDays, int& y, unsigned& m, unsigned& d)
{
    long z = oleDays - 25569 + 719468;
    // The adjustment makes the division round down for negative counts, keeping doe within 0 to
    // 146096.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365; otherwise the last day of an era, 146096,
    // would give year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(static_cast<long>(yoe) + era * 400) + (m <= 2);
}

constexpr double kMinDate = -657434.0;        // 0100-01-01
constexpr double kMaxDate = 2958465.99999999; // 9999-12-31 23:59:59

} // namespace

BOOL SystemTimeToVariantTime(const SYSTEMTIME* t, DATE* date)
{
    // Fields out of range are refused, not carried over: 30 February fails and *date stays
    // untouched.
    if (!t || !date || t->wYear < 100 || t->wYear > 9999 || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 ||
        t->wDay > platform::sys::DaysInMonth(t->wYear, t->wMonth) || t->wHour > 23 || t->wMinute > 59 || t->wSecond > 59)
        return FALSE;
    long days = DaysFromEpoch(t->wYear, t->wMonth, t->wDay);
    double fraction = (t->wHour * 3600.0 + t->wMinute * 60.0 + t->wSecond) / 86400.0;
    *date = days >= 0 ? days + fraction : days - fraction;
    return TRUE;
}

BOOL VariantTimeToSystemTime(DATE date, SYSTEMTIME* t)
{
    // NaN needs its own test, since it compares false with both limits.
    if (!t || std::isnan(date) || date < kMinDate || date > kMaxDate) return FALSE;
    double whole = std::trunc(date);
    double fraction = std::fabs(date - whole);
    long days = static_cast<long>(whole);
    long seconds = std::lround(fraction * 86400.0);
    if (seconds >= 86400) {
        // Rounding reached the next midnight; the fraction always runs
        // forward in the day, so this is the next calendar day either side of 0.
        seconds -= 86400;
        days += 1;
    }
    int y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    // Rounding up in the last half second of 9999 reaches year 10000, which is refused before *t
    // is written.
    if (y < 100 || y > 9999) return FALSE;
    t->wYear = static_cast<WORD>(y);
    t->wMonth = static_cast<WORD>(m);
    t->wDay = static_cast<WORD>(d);
    // Adding 7 lifts a negative remainder above zero. Day 2, 1900-01-01, gives 15 % 7 = 1, a
    // Monday.
    t->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 6) % 7); // 1899-12-30 was a Saturday
    t->wHour = static_cast<WORD>(seconds / 3600);
    t->wMinute = static_cast<WORD>(seconds / 60 % 60);
    t->wSecond = static_cast<WORD>(seconds % 60);
    t->wMilliseconds = 0;
    return TRUE;
}

namespace platform::sys {

DATE MakeDate(int year, int month, int day, int hour, int minute, int second)
{
    // Negative values would wrap to large ones in a WORD. The 0.0 returned on failure is also the
    // valid date 1899-12-30.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return 0.0;
    SYSTEMTIME t{
        static_cast<WORD>(year),   static_cast<WORD>(month),  0, static_cast<WORD>(day), static_cast<WORD>(hour),
        static_cast<WORD>(minute), static_cast<WORD>(second), 0};
    DATE date = 0.0;
    return SystemTimeToVariantTime(&t, &date) ? date : 0.0;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool DateToSystemTime(DATE date, SYSTEMTIME& time) { return VariantTimeToSystemTime(date, &time) != FALSE; }

SYSTEMTIME SystemTimeFromTm(const std::tm& tm)
{
    // tm counts years from 1900 and months from 0. A leap second becomes 59, as
    // SystemTimeToVariantTime refuses 60.
    return SYSTEMTIME{static_cast<WORD>(tm.tm_year + 1900),
                      static_cast<WORD>(tm.tm_mon + 1),
                      static_cast<WORD>(tm.tm_wday),
                      static_cast<WORD>(tm.tm_mday),
                      static_cast<WORD>(tm.tm_hour),
                      static_cast<WORD>(tm.tm_min),
                      static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec),
                      0};
}

} // namespace platform::sys
