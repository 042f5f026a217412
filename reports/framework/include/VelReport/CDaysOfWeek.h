#pragma once
// Weekdays of dates, workdays and day names for the charts and statistics.
#include "VelMetaPatient/ProfileRecords.h"
#include "VelMetaPatient/VelMetaPatientTypes.h"
#include "platform/sys/COleDateTime.h"

#include <string>

class CDaysOfWeek {
public:
    static constexpr double NUM_DAYS_OF_WEEK = 7.0;

    // SUNDAY (1) .. SATURDAY (7); DAY_UNKNOWN for a date that is not valid.
    static VELMETAPATIENTLib::_E_DAY_OF_WEEK DayOfWeek(const COleDateTime& t);
    static bool IsValid(VELMETAPATIENTLib::_E_DAY_OF_WEEK day);
    // The patient's workday flag of the weekday of `t`; 0 for a date that is not valid.
    static std::int32_t IsWorkDay(DATE t, const VELMETAPATIENTLib::_S_WORKDAYS& workdays);
    // The full day name in the library locale (empty for a day outside 1..7).
    static std::string Name(VELMETAPATIENTLib::_E_DAY_OF_WEEK day);
};
