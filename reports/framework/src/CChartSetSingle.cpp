/*
 * Gives the whole widget to the set's first chart; a null chart is not added.
 */
#include "VelReport/CChartSetSingle.h"

void CChartSetSingle::ChartSetLayout(int cx, int cy)
{
    if (GetNumCharts() > 0) MoveChart(0, 0, 0, cx, cy);
}

void CChartSetSingle::AddWholeChart(std::unique_ptr<CWndChart> chart)
{
    if (chart) AddChart(chart.release(), {0, 0, 1, 1});
}
