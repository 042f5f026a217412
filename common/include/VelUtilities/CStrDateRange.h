#pragma once
// Name of a date range or day filter (_E_DATE_RANGE).
#include <cstdint>

class CStrDateRange {
public:
    // DATERANGE_ALL, one weekday bit, DATERANGE_WORKDAYS or
    // DATERANGE_NONWORKDAYS have their own names; every other value, a
    // combination of bits included, has the general one. See CEnumText.
    static int GetDateRangeName(std::int32_t range, char* buffer, int size);
};
