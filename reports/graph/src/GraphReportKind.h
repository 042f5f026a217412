#pragma once
// What sets one graph report apart within the family: its name, help topic,
// which settings it supports, the ranges it offers and its statistics tables.
#include "VelGridReports/VelGridReports.h"

#include <cstdint>
#include <span>

struct GraphReportKind {
    const char* modelClass;     // names the report's model in log lines
    std::uint32_t nameString;   // the report's name in the satellite
    std::uint32_t helpContext;  // its topic in the program's help file
    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE initialLevel; // the shown level of a new report
    bool shownMeasLevel;        // IOrvReportSettings properties it supports
    bool dateRangeSubset;
    bool compare;
    int statsColumns;           // value columns of a column statistics table above the standard one; 0: none
    std::span<const VELGRIDREPORTSLib::_E_DATE_RANGE> ranges; // offered, in order
    bool buildErrorsReachCaller = false; // else a failed build is only logged
    bool laidOutOnlyWithChart = false;   // no layout while the chart set does not exist
    bool adornmentNamesCompare = false;  // the title adornments name the comparison
};

// The six ranges most reports offer.
inline constexpr VELGRIDREPORTSLib::_E_DATE_RANGE kSixRanges[] = {
    VELGRIDREPORTSLib::DATERANGE_PAST_24_HR,  VELGRIDREPORTSLib::DATERANGE_PAST_48_HR,
    VELGRIDREPORTSLib::DATERANGE_PAST_7_DAYS, VELGRIDREPORTSLib::DATERANGE_PAST_14_DAYS,
    VELGRIDREPORTSLib::DATERANGE_PAST_30_DAYS, VELGRIDREPORTSLib::DATERANGE_RANGE,
};

// The four ranges the averages offer.
inline constexpr VELGRIDREPORTSLib::_E_DATE_RANGE kFourRanges[] = {
    VELGRIDREPORTSLib::DATERANGE_PAST_7_DAYS, VELGRIDREPORTSLib::DATERANGE_PAST_14_DAYS,
    VELGRIDREPORTSLib::DATERANGE_PAST_30_DAYS, VELGRIDREPORTSLib::DATERANGE_RANGE,
};
