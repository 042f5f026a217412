#pragma once
// The hypo report's chart set: the readings below the hypo limit by
// before/after-meal class in the upper half, by meal time block in the
// lower half.
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CChartBlockPieBeforeAfterMeals.h"
#include "VelReport/CChartBlockPieTimeBlock.h"
#include "VelReport/CChartSet.h"
#include "VelReport/CData.h"
#include "VelReport/S_TIME_BLOCK_DATA.h"

#include <memory>

class CChartSetHypoMeasurements : public CChartSet {
public:
    // `raw` must stay valid while the set may be rendered.
    CChartSetHypoMeasurements(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks, VELMETAPATIENTLib::_S_TARGET_INFO target);

    // The charts stacked over the full width, each as high as its share of
    // cy; the last takes what the others left.
    void ChartSetLayout(int cx, int cy) override;

    static std::unique_ptr<CChartBlockPieBeforeAfterMeals> MakeMealsPie(S_RAW_DATA* raw,
                                                                        VELMETAPATIENTLib::_S_TARGET_INFO target);
    static std::unique_ptr<CChartBlockPieTimeBlock> MakeTimeBlockPie(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                                                     VELMETAPATIENTLib::_S_TARGET_INFO target);
};
