#pragma once
// The report screens this module stands in for, one row per class identifier
// of the program's screen tables, each with its own class object. The
// registration script (resources/VelReportStandIn.rgs) registers them, also
// one row per identifier: a report module that comes to serve a screen takes
// that screen's row out of the script and out of this table.
#include "platform/com/Guid.h"

#include <cstdint>

// String ids of the module's texts (resources/<LLL>/strings.txt).
inline constexpr std::uint32_t kStandInNotBuiltText = 2000;

struct StandInScreen {
    GUID clsid;
    std::uint32_t nameId; // string of the screen's name, the report's title
    std::uint32_t helpContext; // the screen's topic in the program's help file; 0: none (print only)
};

inline constexpr StandInScreen kStandInScreens[] = {
    {"{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}"_guid, 1003, 137073},
    {"{79E44340-7DA7-11d4-9C32-00105AC9707C}"_guid, 1010, 0},
};
