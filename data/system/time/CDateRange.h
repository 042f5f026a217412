#pragma once
// The start and end of the standard date ranges, read from a given local
// "now" so that callers decide where the time comes from.
#include <cstdint>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CDateRange {
public:
    struct LocalTime {
        int year;
        int month; // 1..12
        int day;   // 1..31
        int hour;
        int minute;
        int second;
    };

    // OLE automation date (days since 1899-12-30, fraction = time of day).
    static double ToOleDate(const LocalTime& t);

    // Start and end of the range in the low four bits of `range` (day and
    // workday bits play no part) as automation dates, seconds of `now`
    // dropped. Both outputs are 0.0 unless the range is one of the past-hours
    // or past-days ranges; any other range gives E_ODT_INVALID_ARG.
    static HRESULT GetDateTimeForRange(std::int32_t range, const LocalTime& now, double& start, double& end);
};

} // namespace OrviaData
