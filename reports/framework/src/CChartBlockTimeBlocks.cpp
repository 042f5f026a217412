/*
 * Sets up a glucose chart by time block and supplies the time span shown as each column's tooltip.
 */
#include "VelReport/CChartBlockTimeBlocks.h"

#include "VelReport/CTimeBlocks.h"

using namespace VELGRIDREPORTSLib;

void CChartBlockTimeBlocks::Initialize(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                       VELMETAPATIENTLib::_S_TARGET_INFO target, std::string* insulinAbbrevs,
                                       _E_SETTINGS_DATA_TYPE type)
{
    spans_.Copy(timeBlocks);
    const bool single = type == SDT_INDIVIDUAL;
    timeAxis_.Initialize(true);
    blocks_.Initialize(CDataBlock::HYPO_MOD_NONE, raw, target.dHypoLevel, single ? 1 : 0);
    // Individual data uses range mode 0, single readings; other types use mode 1, range bars.
    CChartBlockXY::Initialize(&timeAxis_, &blocks_, insulinAbbrevs, target, X_OFFSET, BLOCK_WIDTH, single ? 0 : 1);
}

std::string CChartBlockTimeBlocks::CreateTimeBlockTooltip(short column)
{
    // Columns index the display table, so anything outside it gets empty text instead of an
    // out-of-bounds read.
    if (column < 0 || column >= CTimeBlocks::NUM_TIME_BLOCKS) return {};
    return spans_.SpanText(spans_.IndexOf(CTimeBlocks::c_timeBlockDisplay[column].block));
}
