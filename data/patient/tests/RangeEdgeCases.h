#pragma once
// Readings at the edges of days (their first and last minute: a diary record
// takes the first free second of its minute), a year end and both
// daylight-saving changes,
// and exactly what each date range and day or workday filter selects of
// them, oldest first (the patient's default workdays: Monday to Friday).
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sys/OleDate.h"

namespace MetaPatient::testing {

// A time in whole seconds: a time stored at a second of its minute is
// computed again from the minute, so compare to the second.
inline long long Seconds(DATE when) { return std::llround(when * 86400.0); }
inline std::vector<long long> Seconds(const std::vector<DATE>& times)
{
    std::vector<long long> seconds;
    for (DATE when : times) seconds.push_back(Seconds(when));
    return seconds;
}

struct RangeCase {
    const char* name;
    std::int32_t range;
    DATE start, end;
    std::vector<DATE> expected;
};

struct RangeEdgeCases {
    std::vector<DATE> stored; // newest first, the reverse of the order read
    std::vector<RangeCase> cases;
};

inline RangeEdgeCases EdgeReadings()
{
    using platform::sys::MakeDate;
    constexpr std::int32_t all = 7, range = 6, exact = 8;
    constexpr std::int32_t sundays = 16, tuesdays = 64, workdays = 2048, daysOff = 4096;
    const DATE sunday = MakeDate(2026, 3, 8, 12, 0, 0);
    const DATE mondayLast = MakeDate(2026, 3, 9, 23, 59, 0);
    const DATE tuesdayFirst = MakeDate(2026, 3, 10, 0, 0, 0);
    const DATE tuesdayLast = MakeDate(2026, 3, 10, 23, 59, 0);
    const DATE wednesdayFirst = MakeDate(2026, 3, 11, 0, 0, 0);
    const DATE yearLast = MakeDate(2025, 12, 31, 23, 59, 0);
    const DATE yearFirst = MakeDate(2026, 1, 1, 0, 0, 0);
    const DATE summerTime = MakeDate(2026, 3, 29, 2, 30, 0);  // a Sunday
    const DATE winterTime = MakeDate(2026, 10, 25, 2, 30, 0); // a Sunday
    RangeEdgeCases table;
    table.stored = {winterTime, summerTime, wednesdayFirst, tuesdayLast, tuesdayFirst,
                    mondayLast, sunday,     yearFirst,      yearLast};
    table.cases = {
        {"all",
         all,
         0,
         0,
         {yearLast, yearFirst, sunday, mondayLast, tuesdayFirst, tuesdayLast, wednesdayFirst, summerTime, winterTime}},
        {"one whole day",
         range,
         MakeDate(2026, 3, 10, 12, 0, 0),
         MakeDate(2026, 3, 10, 6, 0, 0),
         {tuesdayFirst, tuesdayLast}},
        {"across the year end",
         range,
         MakeDate(2025, 12, 31, 0, 0, 0),
         MakeDate(2026, 1, 1, 0, 0, 0),
         {yearLast, yearFirst}},
        {"the old year's last day",
         range,
         MakeDate(2025, 12, 31, 0, 0, 0),
         MakeDate(2025, 12, 31, 0, 0, 0),
         {yearLast}},
        {"the day clocks go forward",
         range,
         MakeDate(2026, 3, 29, 0, 0, 0),
         MakeDate(2026, 3, 29, 0, 0, 0),
         {summerTime}},
        {"the day clocks go back",
         range,
         MakeDate(2026, 10, 25, 0, 0, 0),
         MakeDate(2026, 10, 25, 0, 0, 0),
         {winterTime}},
        {"exact, both edges", exact, tuesdayFirst, tuesdayLast, {tuesdayFirst, tuesdayLast}},
        {"exact, a second short", exact, MakeDate(2026, 3, 10, 0, 0, 1), tuesdayLast, {tuesdayLast}},
        {"exact, ending a second early", exact, tuesdayFirst, MakeDate(2026, 3, 10, 23, 58, 59), {tuesdayFirst}},
        {"Tuesdays", all | tuesdays, 0, 0, {tuesdayFirst, tuesdayLast}},
        {"Sundays in a range",
         range | sundays,
         MakeDate(2026, 3, 1, 0, 0, 0),
         MakeDate(2026, 3, 31, 0, 0, 0),
         {sunday, summerTime}},
        {"workdays",
         all | workdays,
         0,
         0,
         {yearLast, yearFirst, mondayLast, tuesdayFirst, tuesdayLast, wednesdayFirst}},
        {"days off", all | daysOff, 0, 0, {sunday, summerTime, winterTime}},
        {"nothing in range", range, MakeDate(2027, 1, 1, 0, 0, 0), MakeDate(2027, 1, 2, 0, 0, 0), {}},
    };
    return table;
}

} // namespace MetaPatient::testing
