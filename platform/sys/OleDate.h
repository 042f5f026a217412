#pragma once
// OLE automation dates: DATE is days since 1899-12-30 00:00 as a double, the
// fraction being the time of day. Before the epoch the integer part counts
// days back and the fraction still moves forward in the day (-1.25 is
// 1899-12-29 06:00). SYSTEMTIME is a calendar date and time split into fields.
#include "platform/sys/WinTypes.h"

#include <ctime>

using DATE = double;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;       // 1..31
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Calendar fields to DATE (milliseconds ignored). FALSE for fields out of range
// (years 100..9999, real days of the month, 0..23:59:59).
BOOL SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
// DATE to calendar fields, rounded to the nearest second; wDayOfWeek is set.
// FALSE outside years 100..9999.
BOOL VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

namespace platform::sys {

// Convenience forms of the two above; MakeDate gives 0.0 for invalid fields.
DATE MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
bool DateToSystemTime(DATE date, SYSTEMTIME& time);
SYSTEMTIME SystemTimeFromTm(const std::tm& tm);

// Gregorian calendar rules, for any year.
bool IsLeapYear(int year);
// Days of `month` (1..12) in `year`; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

} // namespace platform::sys
