/*
 * Draws the range's readings as one trend chart at the shown measurement level and places the
 * standard statistics under it.
 */
#include "reports/graph/src/CReportCommonTrend.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/graph/src/GraphResources.h"

#include "VelReport/CChartSetTrend.h"

const GraphReportKind CReportCommonTrend::kKind{
    "CReportCommonTrend", kTrendName, 138087, VELGRIDREPORTSLib::SDT_INDIVIDUAL, true, false, false, 0, kSixRanges};

void CReportCommonTrend::Build()
{
    Inputs in;
    if (!ReadInputs(in)) return;
    const CChartTimeRange timeRange(ThisControlModule().GetLocale(), in.range, in.start, in.end);
    S_RAW_DATA* raw = &in.records->raw;
    ShowChartSet(std::make_unique<CChartSetTrend>(raw, in.insulinAbbrevs, in.target.dLowLevel, in.target.dHighLevel,
                                                  in.target.dHypoLevel, timeRange, GetShownMeasLevel()),
                 std::move(in.records));
    // This must follow ShowChartSet, which takes over the records and creates the set whose lower
    // edge is used here. A first set has an empty rectangle, so the table's top is then 0.
    FillStandardStats(*RecordsShown(), in.target, static_cast<unsigned>(GetDaysInRange(in.range, in.start, in.end)),
                      GetChartSet()->geometry().bottom() + 1);
}
