#pragma once
// The readings below the hypo limit by before/after-meal class.
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CAxisBeforeAndAfterMeals.h"
#include "VelReport/CChartBlockPie.h"
#include "VelReport/CDataBlockBeforeAfterMeals.h"

class CChartBlockPieBeforeAfterMeals : public CChartBlockPie {
public:
    void Initialize(S_RAW_DATA* raw, VELMETAPATIENTLib::_S_TARGET_INFO target);

private:
    CAxisBeforeAndAfterMeals axis_;
    CDataBlockBeforeAfterMeals data_;
};
