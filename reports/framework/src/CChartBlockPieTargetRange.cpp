/*
 * Sets up a pie of readings by target range, with the title and compare modifier chosen by the
 * caller; the data, the axis over it and the base chart are initialised in that order.
 */
#include "VelReport/CChartBlockPieTargetRange.h"

void CChartBlockPieTargetRange::Initialize(S_RAW_DATA* raw,
                                           CDataBlockTargetRange::E_TARGET_RANGE_COMPARE_MODIFIERS modifier,
                                           std::string title, VELMETAPATIENTLib::_S_TARGET_INFO target,
                                           VELMETAPATIENTLib::_S_WORKDAYS workdays)
{
    data_.Initialize(modifier, raw, target, workdays);
    axis_.Initialize(false, &data_);
    CChartBlockPie::Initialize(&axis_, &data_, std::move(title), PIE_TARGET_RANGE);
}
