/*
 * Sets up a pie of readings by time block and gives each slice a tooltip with its time span.
 */
#include "VelReport/CChartBlockPieTimeBlock.h"

#include "VelReport/VelReport.h"

void CChartBlockPieTimeBlock::Initialize(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                         VELMETAPATIENTLib::_S_TARGET_INFO target)
{
    spans_.Copy(timeBlocks);
    data_.Initialize(CDataBlock::HYPO_MOD_BELOW_LIMIT, raw, target.dHypoLevel, 0);
    axis_.Initialize(false, &data_);
    CChartBlockPie::Initialize(&axis_, &data_, VelReport::LoadString(157), PIE_TIME_BLOCKS);
}

std::string CChartBlockPieTimeBlock::CreatePieTimeBlockTooltip(short, long slice)
{
    if (ShowsNoData()) return {};
    const int index = spans_.IndexOf(data_.GetMealTagOfBlock(static_cast<int>(slice)));
    // IndexOf may find no span for the slice's block and return a negative index; the first span
    // is shown then.
    return spans_.SpanText(index < 0 ? 0 : index);
}
