/*
 * Builds the target-range pies for the chosen comparison, with the standard statistics below them,
 * and adds the comparison's name to the title's date line.
 */
#include "reports/graph/src/CReportCommonTargetRange.h"

#include "reports/graph/src/GraphResources.h"

#include "VelReport/CChartSetTargetRange.h"
#include "VelUtilities/CStrCompare.h"

const GraphReportKind CReportCommonTargetRange::kKind{"CReportCommonTargetRange",
                                                      kTargetRangeName,
                                                      138088,
                                                      VELGRIDREPORTSLib::SDT_INDIVIDUAL,
                                                      false,
                                                      false,
                                                      true,
                                                      0,
                                                      kSixRanges,
                                                      false,
                                                      false,
                                                      true};

std::string CReportCommonTargetRange::GetTitleAdornments() const { return AdornmentsNaming(SettingName().c_str()); }

std::string CReportCommonTargetRange::SettingName() const
{
    // The buffer starts zeroed, so the name comes out empty if the lookup writes nothing.
    char name[128] = {};
    CStrCompare::GetCompareName(GetCompare(), name, sizeof name);
    return name;
}

void CReportCommonTargetRange::Build()
{
    Inputs in;
    if (!ReadInputs(in)) return;
    // Only the workday comparison needs the patient's workdays.
    VELMETAPATIENTLib::_S_WORKDAYS workdays{};
    // For the other comparisons the chart set receives the zeroed structure.
    if (GetCompare() == VELGRIDREPORTSLib::CT_WORKDAYS_V_NONWORKDAYS) GetWorkdays(workdays);
    S_RAW_DATA* raw = &in.records->raw;
    // The raw pointer stays valid across the move, because moving the owner does not move the
    // Records object it points into.
    ShowChartSet(std::make_unique<CChartSetTargetRange>(raw, GetCompare(), workdays, in.target), std::move(in.records));
    // in.records is null by now, so the records are read back through RecordsShown. QRect's bottom
    // is its last row: a chart 400 pixels high from 0 ends at 399, and the table starts at 400.
    FillStandardStats(*RecordsShown(), in.target, static_cast<unsigned>(GetDaysInRange(in.range, in.start, in.end)),
                      GetChartSet()->geometry().bottom() + 1);
}
