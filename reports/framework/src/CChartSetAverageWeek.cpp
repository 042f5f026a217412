/*
 * Builds a set that holds one days-of-week chart, through a maker that CChartSetOnePageSummary
 * shares.
 */
#include "VelReport/CChartSetAverageWeek.h"

using namespace VELGRIDREPORTSLib;

CChartSetAverageWeek::CChartSetAverageWeek(S_RAW_DATA* raw, std::string* insulinAbbrevs,
                                           VELMETAPATIENTLib::_S_TARGET_INFO target, _E_SETTINGS_DATA_TYPE type)
{
    AddBlockChart(MakeChart(raw, insulinAbbrevs, target, type));
}

std::unique_ptr<CChartBlockDaysOfWeek> CChartSetAverageWeek::MakeChart(S_RAW_DATA* raw, std::string* insulinAbbrevs,
                                                                       VELMETAPATIENTLib::_S_TARGET_INFO target,
                                                                       _E_SETTINGS_DATA_TYPE type)
{
    // Callers must accept null for other types: AddWholeChart, reached through AddBlockChart, and
    // AddGraphChart both skip a null chart.
    if (type != SDT_INDIVIDUAL && type != SDT_RANGE) return nullptr;
    auto chart = std::make_unique<CChartBlockDaysOfWeek>();
    chart->Initialize(raw, insulinAbbrevs, target, type);
    return chart;
}
