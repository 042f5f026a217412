/*
 * Gives the average-day report a title block carrying the day filter's name, empty without a
 * model.
 */
#include "reports/graph/src/CReportChartAverageDay.h"

#include "reports/graph/src/CBlockTitleNamedRange.h"
#include "reports/graph/src/CReportCommonGraph.h"

CBlock* CReportChartAverageDay::CreateTitle()
{
    return new CBlockTitleNamedRange(this, GraphModel() ? GraphModel()->SettingName() : std::string());
}
