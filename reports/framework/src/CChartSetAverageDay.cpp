/*
 * Builds a set that holds one time-block chart for an average day. MakeChart is separate from the
 * constructor so that CChartSetOnePageSummary can put the same chart on its page.
 */
#include "VelReport/CChartSetAverageDay.h"

using namespace VELGRIDREPORTSLib;

CChartSetAverageDay::CChartSetAverageDay(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                         VELMETAPATIENTLib::_S_TARGET_INFO target, std::string* insulinAbbrevs,
                                         _E_SETTINGS_DATA_TYPE type)
{
    // The type is tested here and not in MakeChart, which builds a chart whatever the type; with
    // another type this set stays empty.
    if (type == SDT_INDIVIDUAL || type == SDT_RANGE)
        AddBlockChart(MakeChart(raw, timeBlocks, target, insulinAbbrevs, type));
}

std::unique_ptr<CChartBlockTimeBlocks> CChartSetAverageDay::MakeChart(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                                                      VELMETAPATIENTLib::_S_TARGET_INFO target,
                                                                      std::string* insulinAbbrevs,
                                                                      _E_SETTINGS_DATA_TYPE type)
{
    auto chart = std::make_unique<CChartBlockTimeBlocks>();
    chart->Initialize(raw, timeBlocks, target, insulinAbbrevs, type);
    return chart;
}
