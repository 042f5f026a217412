/*
 * Finds the weekday of a date, tells whether it is a workday and names it. An invalid date becomes
 * DAY_UNKNOWN, for which IsWorkDay gives 0 and Name an empty string.
 */
#include "VelReport/CDaysOfWeek.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "platform/locale/LocaleData.h"

#include <array>

using namespace VELMETAPATIENTLib;

_E_DAY_OF_WEEK CDaysOfWeek::DayOfWeek(const COleDateTime& t)
{
    // GetDayOfWeek counts from 1 for Sunday to 7 for Saturday; the cast relies on the enumeration
    // using the same numbers.
    return t.IsValid() ? static_cast<_E_DAY_OF_WEEK>(t.GetDayOfWeek()) : DAY_UNKNOWN;
}

bool CDaysOfWeek::IsValid(_E_DAY_OF_WEEK day) { return day >= SUNDAY && day <= SATURDAY; }

std::int32_t CDaysOfWeek::IsWorkDay(DATE t, const _S_WORKDAYS& workdays)
{
    // Must stay in the order of the enumeration, Sunday first, because the day is the index:
    // Wednesday reads element 3.
    const std::array<std::int32_t, 7> flags = {workdays.bSunday,   workdays.bMonday, workdays.bTuesday,
                                               workdays.bWednesday, workdays.bThursday, workdays.bFriday,
                                               workdays.bSaturday};
    const _E_DAY_OF_WEEK day = DayOfWeek(COleDateTime(t));
    return IsValid(day) ? flags[day - SUNDAY] : 0;
}

std::string CDaysOfWeek::Name(_E_DAY_OF_WEEK day)
{
    if (!IsValid(day)) return {};
    // Pictures of the user, names in the language of the report texts.
    CLocaleDateTime names(platform::locale::LOCALE_USER_DEFAULT, VelReport::GetLocale());
    char buffer[1024];
    names.GetDayName(static_cast<CLocaleDateTime::E_DAY>(day), buffer, sizeof buffer);
    return buffer;
}
