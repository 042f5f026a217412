/*
 * Builds the average-week chart and stacks the column and standard tables below it. The chart has
 * to be shown first, because the column table is filled from the current chart set and placed by
 * its geometry.
 */
#include "reports/graph/src/CReportCommonAverageWeek.h"

#include "reports/graph/src/GraphResources.h"

#include "VelReport/CChartSetAverageWeek.h"
#include "VelReport/CReportOnScreen.h"

const GraphReportKind CReportCommonAverageWeek::kKind{
    "CReportCommonAverageWeek", kAverageWeekName, 138084, VELGRIDREPORTSLib::SDT_RANGE, true, false, false, 7, kFourRanges};

void CReportCommonAverageWeek::Build()
{
    Inputs in;
    if (!ReadInputs(in)) return;
    // Points into the heap object, so it stays valid when ownership moves to the model below.
    S_RAW_DATA* raw = &in.records->raw;
    ShowChartSet(std::make_unique<CChartSetAverageWeek>(raw, in.insulinAbbrevs, in.target, GetShownMeasLevel()),
                 std::move(in.records));
    const int columnsBottom = FillColumnStats(GetChartSet()->geometry().bottom() + 1);
    FillStandardStats(*RecordsShown(), in.target, static_cast<unsigned>(GetDaysInRange(in.range, in.start, in.end)),
                      columnsBottom + CReportOnScreen::COLUMN_STANDARD_PAD);
}
