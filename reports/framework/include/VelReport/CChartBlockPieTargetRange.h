#pragma once
// The readings of one subset (all, before or after meals, one meal time
// block, workdays or not) by target-range class: above, within, below
// target, below the hypo level.
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CAxisTargetRange.h"
#include "VelReport/CChartBlockPie.h"
#include "VelReport/CDataBlockTargetRange.h"

class CChartBlockPieTargetRange : public CChartBlockPie {
public:
    void Initialize(S_RAW_DATA* raw, CDataBlockTargetRange::E_TARGET_RANGE_COMPARE_MODIFIERS modifier,
                    std::string title, VELMETAPATIENTLib::_S_TARGET_INFO target,
                    VELMETAPATIENTLib::_S_WORKDAYS workdays);

private:
    CAxisTargetRange axis_;
    CDataBlockTargetRange data_;
};
