/*
 * Builds the average-day chart from the readings the day filter keeps, then places the column
 * table below the chart and the standard table below that. The filter acts twice, on the records
 * read and on the number of days counted for the statistics, and its name also goes into the
 * title.
 */
#include "reports/graph/src/CReportCommonAverageDay.h"

#include "reports/graph/src/GraphResources.h"

#include "VelReport/CChartSetAverageDay.h"
#include "VelReport/CReportOnScreen.h"
#include "VelUtilities/CStrDateRange.h"

using namespace VELORVIADATALib;

const GraphReportKind CReportCommonAverageDay::kKind{"CReportCommonAverageDay",
                                                     kAverageDayName,
                                                     138089,
                                                     VELGRIDREPORTSLib::SDT_RANGE,
                                                     true,
                                                     true,
                                                     false,
                                                     8,
                                                     kFourRanges,
                                                     true,
                                                     true};

std::string CReportCommonAverageDay::GetTitleAdornments() const { return AdornmentsNaming(SettingName().c_str()); }

std::string CReportCommonAverageDay::SettingName() const
{
    // The buffer starts zeroed, so the name is empty if nothing is written to it.
    char name[128] = {};
    CStrDateRange::GetDateRangeName(GetDayFilter(), name, sizeof name);
    return name;
}

void CReportCommonAverageDay::Build()
{
    // The day filter narrows the range's records; every day (7) adds nothing.
    const std::uint32_t days = GetDayFilter() == DATERANGE_ALL ? 0u : static_cast<std::uint32_t>(GetDayFilter());
    Inputs in;
    if (!ReadInputs(in, days)) return;
    // The day count needs the same filter as the records, or the statistics would count days whose
    // readings were left out.
    const auto filtered = static_cast<_E_DATE_RANGE>(in.range | days);
    // This needs the records object ReadInputs created, whose destructor frees the blocks.
    GetTimeBlockData(&in.records->timeBlocks.blocks, &in.records->timeBlocks.count);
    VELMETAPATIENTLib::_S_WORKDAYS workdays{};
    GetWorkdays(workdays);
    // Both pointers are taken before the records are moved. They stay valid because the move hands
    // over the heap object without changing its address.
    S_RAW_DATA* raw = &in.records->raw;
    S_TIME_BLOCK_DATA* blocks = &in.records->timeBlocks;
    ShowChartSet(std::make_unique<CChartSetAverageDay>(raw, blocks, in.target, in.insulinAbbrevs, GetShownMeasLevel()),
                 std::move(in.records));
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below the
    // chart.
    const int columnsBottom = FillColumnStats(GetChartSet()->geometry().bottom() + 1);
    FillStandardStats(*RecordsShown(), in.target,
                      static_cast<unsigned>(GetDaysInRangeEx(filtered, in.start, in.end, workdays)),
                      columnsBottom + CReportOnScreen::COLUMN_STANDARD_PAD);
}
