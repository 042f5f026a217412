#pragma once
// The base of every report control's on-screen part: it remembers the windows
// that make up the report on screen (the report's own window, the chart set's
// and the two statistics tables') and the palette the host hands over,
// answers the report control contract's commands, legend and settings
// questions with "nothing", and places the two statistics tables at the
// bottom of the report. Derived reports override what they support. The base
// keeps no model. User-interface thread only.
#include "VelGridReports/VelGridReports.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/UiTypes.h"

#include <cstdint>

class CReportCommon;

class CReportOnScreen {
public:
    // Heights and gaps of the statistics tables, in pixels.
    static constexpr std::int16_t STANDARD_STATS_HEIGHT = 65;
    static constexpr std::int16_t COLUMN_STATS_HEIGHT = 30;
    static constexpr std::int16_t COLUMN_STANDARD_PAD = 5;
    static constexpr std::int16_t BOTTOM_PAD = 5;

    using HWND = platform::ui::HWND;
    using HPALETTE = platform::gdi::HPALETTE;

    CReportOnScreen() = default;
    CReportOnScreen(const CReportOnScreen&) = default;
    CReportOnScreen& operator=(const CReportOnScreen&) = default;
    // Virtual: a report control may hold its on-screen part through the base.
    virtual ~CReportOnScreen() = default;

    // Remembers the report's screen window; the model is not kept.
    virtual void Initialize(HWND screen, CReportCommon* model);
    virtual void Uninitialize();
    // Whether the command can run now / is handled at all: never in the base.
    virtual bool CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command);
    virtual bool CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command);
    // The legend's elements: none (a null array, count 0).
    virtual void GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count);
    // The property pages of the legend and of the settings: none.
    virtual void GetLegendPages(VELGRIDREPORTSLib::tagCAUUID* pages);
    virtual void GetSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages);
    // Arranges the report's windows in a client area of `size` pixels.
    virtual void LayoutReport(const platform::gdi::CSize& size);
    // Runs the command; 0 in the base.
    virtual long SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command);
    // The patient's data or the display units changed.
    virtual void Update(const VELGRIDREPORTSLib::_S_REPORT_HINT* hint);

    virtual HWND GetScreenWnd();
    virtual void SetScreenWnd(HWND* wnd);
    virtual HWND GetChartsetWnd();
    virtual void SetChartsetWnd(HWND* wnd);
    virtual HWND GetStandardStatsWnd();
    virtual void SetStandardStatsWnd(HWND* wnd);
    virtual HWND GetColumnStatsWnd();
    virtual void SetColumnStatsWnd(HWND* wnd);
    virtual void SetPalette(HPALETTE palette);
    virtual HPALETTE GetPalette();

    // Where the statistics tables go in a client area of `size`: across the
    // full width at the bottom, the standard table lowest, the column table
    // above it. Tops go negative in an area lower than both; nothing is clamped.
    void LayoutStandardStatsControl(const platform::gdi::CSize& size, platform::gdi::CRect* rect);
    void LayoutColumnStatsControl(const platform::gdi::CSize& size, platform::gdi::CRect* rect);

private:
    HWND m_hWndScreen = 0;
    HWND m_hWndChartset = 0;
    HWND m_hWndStandardStats = 0;
    HWND m_hWndColumnStats = 0;
    HPALETTE m_hPalette = nullptr;
};
