/*
 * Stacks two pies at full width, one for readings before and after meals and one for time blocks.
 * CChartSetOnePageSummary uses the same two makers but computes its own positions.
 */
#include "VelReport/CChartSetHypoMeasurements.h"

CChartSetHypoMeasurements::CChartSetHypoMeasurements(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                                     VELMETAPATIENTLib::_S_TARGET_INFO target)
{
    AddChart(MakeMealsPie(raw, target).release(), {0, 0, 1, 0.5});
    AddChart(MakeTimeBlockPie(raw, timeBlocks, target).release(), {0, 0.5, 1, 1});
}

void CChartSetHypoMeasurements::ChartSetLayout(int cx, int cy)
{
    int heightAbove = 0;
    for (int n = 0; n < GetNumCharts(); ++n) {
        const CQRect<double>& place = GetChartPos(n);
        const int y = static_cast<int>(cy * place.top);
        // The last chart takes whatever height is left, so that cutting to whole pixels leaves no
        // strip at the bottom: with cy 101 the first pie gets 50 and the second starts at 50 and
        // gets 51.
        const int height =
            n + 1 == GetNumCharts() ? cy - heightAbove : static_cast<int>(cy * (place.bottom - place.top));
        heightAbove += height;
        if (MoveChart(n, 0, y, cx, height)) GetChart(n)->UpdateAnnotations();
    }
}

std::unique_ptr<CChartBlockPieBeforeAfterMeals>
CChartSetHypoMeasurements::MakeMealsPie(S_RAW_DATA* raw, VELMETAPATIENTLib::_S_TARGET_INFO target)
{
    auto pie = std::make_unique<CChartBlockPieBeforeAfterMeals>();
    pie->Initialize(raw, target);
    return pie;
}

std::unique_ptr<CChartBlockPieTimeBlock> CChartSetHypoMeasurements::MakeTimeBlockPie(
    S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks, VELMETAPATIENTLib::_S_TARGET_INFO target)
{
    auto pie = std::make_unique<CChartBlockPieTimeBlock>();
    pie->Initialize(raw, timeBlocks, target);
    return pie;
}
