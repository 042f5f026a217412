#pragma once
// What the graph-report library declares beyond the report control contract:
// the one-page summary's per-graph settings, a dispatch interface whose
// properties take the graph's place (OPG_ONE .. OPG_THREE) as first argument.
// Clients reach it through IDispatch with the DISPIDs below.
#include <cstdint>

#include "VelGridReports/VelGridReports.h"
#include "platform/com/Unknown.h"
#include "platform/gdi/GdiTypes.h"

namespace VELGRAPHREPORTSLib {

inline constexpr GUID LIBID_VELGRAPHREPORTSLib = "{A5A113C1-096B-11D4-A1CB-00E0291C5B71}"_guid;

// The module's classes: the report controls, the legend and its elements,
// and the reports' settings pages.
inline constexpr CLSID CLSID_CoTrendReport = "{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}"_guid;
inline constexpr CLSID CLSID_CoAverageWeekReport = "{C9324622-43BD-11D4-82B5-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoAverageDayReport = "{C9324629-43BD-11D4-82B5-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoTargetRangeReport = "{C932462B-43BD-11D4-82B5-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoHypoMeasurementsReport = "{74870802-4625-11D4-82B7-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoOnePageSummaryReport = "{799BBD22-46B1-11D4-82B8-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoLegendElements = "{C1C0B851-3D86-11D4-9FF7-00E0290A8E65}"_guid;
inline constexpr CLSID CLSID_CoLegend = "{55CA7FE0-3742-11D4-9FF4-00E0290A8E65}"_guid;
inline constexpr CLSID CLSID_CoReportTrendPropertyPage = "{F0ECA250-2756-11D4-8299-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoReportAvgDayPropertyPage = "{77E8CF70-2759-11D4-8299-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoReportAvgWeekPropertyPage = "{77E8CF72-2759-11D4-8299-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoReportTargetRangePropertyPage = "{77E8CF73-2759-11D4-8299-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoReportTimeRangeOnlyPropertyPage = "{F4D05891-2FE7-11D4-82A1-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoReportOnePageSummaryPropertyPage = "{BD40DED2-31B9-11D4-82A1-0000C0445AE9}"_guid;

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

// The legend elements control's own interface: the rows it shows and the
// size they need. A record's pCaption is read only for LO_CUSTOM, whose
// pPicture must answer IPicture.
struct ILegendElements : IUnknown {
    BEACON_INTERFACE_ID("{C1C0B850-3D86-11D4-9FF7-00E0290A8E65}")
    // Replaces the shown rows with those of `objects`, in ascending bit order.
    virtual HRESULT SetEntryArray(VELGRIDREPORTSLib::_S_LEGEND_OBJECT* objects, long count) = 0;
    // The pixels the rows need on the screen: 0 x 0 without rows.
    virtual HRESULT CalculateSize(int* width, int* height) = 0;
    // The palette the rows are drawn with (not owned).
    virtual HRESULT SetPalette(platform::gdi::HPALETTE palette) = 0;

protected:
    ~ILegendElements() = default;
};

} // namespace VELGRAPHREPORTSLib
