#pragma once
// What the graph-report library declares beyond the report control contract:
// the one-page summary's per-graph settings, a dispatch interface whose
// properties take the graph's place (OPG_ONE .. OPG_THREE) as first argument.
// Clients reach it through IDispatch with the DISPIDs below.
#include <cstdint>

#include "VelGridReports/VelGridReports.h"
#include "platform/com/Unknown.h"

namespace VELGRAPHREPORTSLib {

using VELGRIDREPORTSLib::_E_COMPARE_TYPE;
using VELGRIDREPORTSLib::_E_DATE_RANGE;
using VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE;
using VELGRIDREPORTSLib::IOrvReport;
using VELGRIDREPORTSLib::IOrvReportOnScreen;
using VELGRIDREPORTSLib::IOrvReportPrinted;
using VELGRIDREPORTSLib::IOrvReportSettings;

enum _E_GRAPH_TYPE : std::int32_t {
    GT_NONE = 0,
    GT_TREND = 1,
    GT_AVERAGE_DAY = 2,
    GT_AVERAGE_WEEK = 3,
    GT_TARGET_RANGE = 4,
    GT_HYPO_MEASUREMENTS = 5,
};

// The graph's place on the one-page summary.
enum _E_ONE_PAGE_GRAPH : std::int32_t {
    OPG_ONE = 0,
    OPG_TWO = 1,
    OPG_THREE = 2,
};

inline constexpr IID DIID_IOrvOnePageReportSettings = "{14CC78E0-2A98-11D4-829D-0000C0445AE9}"_guid;

// Members of IOrvOnePageReportSettings; each takes the place first.
namespace OrvOnePageReportSettingsDisp {
inline constexpr DISPID GraphType = 11;       // _E_GRAPH_TYPE
inline constexpr DISPID ShownMeasLevel = 12;  // _E_SETTINGS_DATA_TYPE
inline constexpr DISPID dateRange = 13;       // _E_DATE_RANGE
inline constexpr DISPID DateRangeSubset = 14; // _E_DATE_RANGE day filter
inline constexpr DISPID Compare = 15;         // _E_COMPARE_TYPE
} // namespace OrvOnePageReportSettingsDisp

} // namespace VELGRAPHREPORTSLib
