/*
 * Reads the range's records and time blocks, hands them to a new chart set of low readings and
 * fills the standard statistics directly below it.
 */
#include "reports/graph/src/CReportCommonHypoMeasurements.h"

#include "reports/graph/src/GraphResources.h"

#include "VelReport/CChartSetHypoMeasurements.h"

const GraphReportKind CReportCommonHypoMeasurements::kKind{
    "CReportCommonHypoMeasurements", kHypoMeasurementsName, 138085, VELGRIDREPORTSLib::SDT_INDIVIDUAL, false, false,
    true, 0, kSixRanges};

void CReportCommonHypoMeasurements::Build()
{
    Inputs in;
    if (!ReadInputs(in)) return;
    GetTimeBlockData(&in.records->timeBlocks.blocks, &in.records->timeBlocks.count);
    // Both pointers are taken before the ShowChartSet call because its arguments may be evaluated
    // in either order, and the move leaves in.records null.
    S_RAW_DATA* raw = &in.records->raw;
    S_TIME_BLOCK_DATA* blocks = &in.records->timeBlocks;
    ShowChartSet(std::make_unique<CChartSetHypoMeasurements>(raw, blocks, in.target), std::move(in.records));
    FillStandardStats(*RecordsShown(), in.target, static_cast<unsigned>(GetDaysInRange(in.range, in.start, in.end)),
                      GetChartSet()->geometry().bottom() + 1);
}
