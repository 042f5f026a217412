/*
 * Builds a set with one trend chart, whose class follows from the settings type. The constructor
 * and CChartSetOnePageSummary both get the chart from MakeChart.
 */
#include "VelReport/CChartSetTrend.h"

#include "VelReport/CChartTrendAllAvg.h"
#include "VelReport/CChartTrendAvgRange.h"

using namespace VELGRIDREPORTSLib;

CChartSetTrend::CChartSetTrend(S_RAW_DATA* raw, std::string* insulinAbbrevs, double lowLevel, double highLevel,
                               double hypoLevel, const CChartTimeRange& range, _E_SETTINGS_DATA_TYPE type)
{
    AddWholeChart(MakeChart(raw, insulinAbbrevs, lowLevel, highLevel, hypoLevel, range, type));
}

std::unique_ptr<CChartTrend> CChartSetTrend::MakeChart(S_RAW_DATA* raw, std::string* insulinAbbrevs,
                                                       double lowLevel, double highLevel, double hypoLevel,
                                                       const CChartTimeRange& range, _E_SETTINGS_DATA_TYPE type)
{
    std::unique_ptr<CChartTrend> chart;
    // Another type returns null before Initialize is reached, and both AddWholeChart and
    // AddGraphChart skip a null chart.
    if (type == SDT_INDIVIDUAL)
        chart = std::make_unique<CChartTrendAllAvg>();
    else if (type == SDT_RANGE)
        chart = std::make_unique<CChartTrendAvgRange>();
    else
        return nullptr;
    // Both classes are set up through the same CChartTrend call, so a further kind of trend chart
    // only needs a branch above.
    chart->Initialize(raw, insulinAbbrevs, range, lowLevel, highLevel, hypoLevel);
    return chart;
}
