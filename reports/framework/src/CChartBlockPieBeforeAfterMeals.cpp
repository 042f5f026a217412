/*
 * Sets up a pie of readings grouped around meals.
 */
#include "VelReport/CChartBlockPieBeforeAfterMeals.h"

#include "VelReport/VelReport.h"

void CChartBlockPieBeforeAfterMeals::Initialize(S_RAW_DATA* raw, VELMETAPATIENTLib::_S_TARGET_INFO target)
{
    data_.Initialize(CDataBlock::HYPO_MOD_BELOW_LIMIT, raw, target.dHypoLevel);
    // The axis is given a pointer to data_, so the data is set up first.
    axis_.Initialize(false, &data_);
    CChartBlockPie::Initialize(&axis_, &data_, VelReport::LoadString(156), PIE_BEFORE_AFTER_MEALS);
}
