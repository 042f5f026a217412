/*
 * Builds the range line of a title band from the report's dates and the setting name kept since
 * construction.
 */
#include "reports/graph/src/CBlockTitleNamedRange.h"

#include "reports/graph/src/CReportCommonGraph.h"
#include "reports/graph/src/GraphResources.h"

#include "VelReport/CReportPrinted.h"
#include "VelUtilities/COrvMessageText.h"

CBlockTitleNamedRange::CBlockTitleNamedRange(CReportPrinted* report, std::string settingName)
    : CBlockTitleWithRange(report), m_settingName(std::move(settingName))
{
}

std::string CBlockTitleNamedRange::RangeLine() const
{
    DATE start = 0, end = 0;
    m_pReport->GetDateRange(nullptr, &start, &end);
    CFormatOrvData* format = m_pReport->GetFormatOrvData();
    // The inserts are positional: first date, last date, setting name, so the resource text
    // depends on this order.
    return COrvMessageText::ExpandInserts(CReportCommonGraph::ModuleString(kPrintedRangeLine),
                                          {format->FormatDate(start), format->FormatDate(end), m_settingName});
}
