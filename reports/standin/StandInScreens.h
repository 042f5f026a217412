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
    {"{799BBD22-46B1-11D4-82B8-0000C0445AE9}"_guid, 1004, 138086},
    {"{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}"_guid, 1003, 137073},
    {"{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}"_guid, 1005, 138087},
    {"{C9324629-43BD-11D4-82B5-0000C0445AE9}"_guid, 1006, 138089},
    {"{C9324622-43BD-11D4-82B5-0000C0445AE9}"_guid, 1007, 138084},
    {"{C932462B-43BD-11D4-82B5-0000C0445AE9}"_guid, 1008, 138088},
    {"{74870802-4625-11D4-82B7-0000C0445AE9}"_guid, 1009, 138085},
};
