/*
 * Turns a local clock time into an OLE automation date and works out the start and end of the
 * past-hours and past-days ranges. Both paths count in whole seconds since 1899-12-30, so spans
 * are subtracted exactly, and only the last step, SecondsToOleDate, goes over to a double.
 */
#include "time/CDateRange.h"

namespace OrviaData {

namespace {

constexpr std::int64_t c_secondsPerDay = 86400;

// Days from 1899-12-30 to a civil date (proleptic Gregorian calendar).
std::int64_t DaySerial(int year, int month, int day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at its end. Month starts then follow from (153 * mp + 2) / 5: for April mp is 1,
    // which gives 31, the days of March.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFrom1970 = era * 146097 + doe - 719468;
    return daysFrom1970 + 25569; // 1970-01-01 is day 25569
}

// Seconds since 1899-12-30 00:00:00 as an automation date. Dates before the
// epoch keep the automation layout (whole days negative, time positive).
double SecondsToOleDate(std::int64_t seconds)
{
    std::int64_t days = seconds / c_secondsPerDay;
    std::int64_t rest = seconds % c_secondsPerDay;
    // Division rounds toward zero, so a time before the epoch needs its rest made positive. For
    // -21600 (18:00 on 1899-12-29), 0 days and -21600 become -1 and 64800, and the result is -1 -
    // 0.75 = -1.75.
    if (rest < 0) {
        days -= 1;
        rest += c_secondsPerDay;
    }
    const double time = static_cast<double>(rest) / c_secondsPerDay;
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

} // namespace

double CDateRange::ToOleDate(const LocalTime& t)
{
    return SecondsToOleDate(DaySerial(t.year, t.month, t.day) * c_secondsPerDay + t.hour * 3600 + t.minute * 60 +
                            t.second);
}

HRESULT CDateRange::GetDateTimeForRange(std::int32_t range, const LocalTime& now, double& start, double& end)
{
    start = 0.0;
    end = 0.0;
    const std::int64_t today = DaySerial(now.year, now.month, now.day) * c_secondsPerDay;
    const std::int64_t endOfToday = today + c_secondsPerDay - 1;
    // Seconds are dropped, then the minutes up to the next full hour added
    // (a full 60 at minute 0).
    const std::int64_t nextFullHour = today + (now.hour + 1) * 3600;
    std::int64_t endSeconds = 0;
    // Each span is one second short of its full length. At 14:20 the past 24 hours run from
    // 15:00:01 yesterday to 15:00:00 today, and the past 7 days from midnight six days ago to
    // 23:59:59 today.
    std::int64_t spanSeconds = 0; // end - start
    switch (range & VELORVIADATALib::DATERANGE_RANGE_MASK) {
    case VELORVIADATALib::DATERANGE_PAST_24_HR:
        endSeconds = nextFullHour;
        spanSeconds = 24 * 3600 - 1;
        break;
    case VELORVIADATALib::DATERANGE_PAST_48_HR:
        endSeconds = nextFullHour;
        spanSeconds = 48 * 3600 - 1;
        break;
    case VELORVIADATALib::DATERANGE_PAST_7_DAYS:
        endSeconds = endOfToday;
        spanSeconds = 7 * c_secondsPerDay - 1;
        break;
    case VELORVIADATALib::DATERANGE_PAST_14_DAYS:
        endSeconds = endOfToday;
        spanSeconds = 14 * c_secondsPerDay - 1;
        break;
    case VELORVIADATALib::DATERANGE_PAST_30_DAYS:
        endSeconds = endOfToday;
        spanSeconds = 30 * c_secondsPerDay - 1;
        break;
    default: return VELORVIADATALib::E_ODT_INVALID_ARG;
    }
    end = SecondsToOleDate(endSeconds);
    start = SecondsToOleDate(endSeconds - spanSeconds);
    return S_OK;
}

} // namespace OrviaData
