/*
 * Sets up a glucose chart with one block per day of the week.
 */
#include "VelReport/CChartBlockDaysOfWeek.h"

using namespace VELGRIDREPORTSLib;

void CChartBlockDaysOfWeek::Initialize(S_RAW_DATA* raw, std::string* insulinAbbrevs,
                                       VELMETAPATIENTLib::_S_TARGET_INFO target, _E_SETTINGS_DATA_TYPE type)
{
    const bool single = type == SDT_INDIVIDUAL;
    dayAxis_.Initialize(true);
    days_.Initialize(raw, single ? 1 : 0);
    // Individual data uses range mode 0, which draws single readings; other types use mode 1,
    // which draws range bars.
    CChartBlockXY::Initialize(&dayAxis_, &days_, insulinAbbrevs, target, X_OFFSET, BLOCK_WIDTH, single ? 0 : 1);
}
