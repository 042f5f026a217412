#pragma once
// A patient's meal time blocks in the store's order, night last: 06:00,
// 09:00, 11:30, 13:00, 17:00, 19:00, 21:00 and 22:00.
#include "VelMetaPatient/ProfileRecords.h"

#include <vector>

inline std::vector<VELMETAPATIENTLib::_S_TIME_BLOCK> PatientBlocks()
{
    using namespace VELORVIADATALib;
    const double hour = 1.0 / 24;
    return {{TMBLK_BEFORE_BFAST, 6 * hour},  {TMBLK_AFTER_BFAST, 9 * hour},    {TMBLK_BEFORE_LUNCH, 11.5 * hour},
            {TMBLK_AFTER_LUNCH, 13 * hour},  {TMBLK_BEFORE_DINNER, 17 * hour}, {TMBLK_AFTER_DINNER, 19 * hour},
            {TMBLK_EVENING, 21 * hour},      {TMBLK_NIGHT, 22 * hour}};
}
