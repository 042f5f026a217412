/*
 * Plain behaviour for a report shown on screen: it has no legend entries or settings pages,
 * supports no commands, and ignores layout and updates. It keeps the handles of the report's
 * windows and its palette for later use. Two layout helpers stack the statistics bands at the
 * bottom of the given area, the column band above the standard one.
 */
#include "VelReport/CReportOnScreen.h"

using namespace VELGRIDREPORTSLib;
using platform::gdi::CRect;
using platform::gdi::CSize;

// Only the window handle is kept; the report model is not stored here.
void CReportOnScreen::Initialize(HWND screen, CReportCommon*) { m_hWndScreen = screen; }

void CReportOnScreen::Uninitialize() {}

bool CReportOnScreen::CommandEnabled(_E_REPORT_COMMAND) { return false; }

bool CReportOnScreen::CommandSupported(_E_REPORT_COMMAND) { return false; }

void CReportOnScreen::GetLegendElements(_S_LEGEND_OBJECT** elements, std::int16_t* count)
{
    // Either output may be null; those given are set to an empty list, so a caller can loop over
    // the result without a check.
    if (elements) *elements = nullptr;
    if (count) *count = 0;
}

void CReportOnScreen::GetLegendPages(tagCAUUID* pages)
{
    if (!pages) return;
    pages->cElems = 0;
    pages->pElems = nullptr;
}

// Settings pages are answered through GetLegendPages and so are empty as well.
void CReportOnScreen::GetSettingsPages(tagCAUUID* pages) { GetLegendPages(pages); }

void CReportOnScreen::LayoutReport(const CSize&) {}

long CReportOnScreen::SendCommand(_E_REPORT_COMMAND) { return 0; }

void CReportOnScreen::Update(const _S_REPORT_HINT*) {}

CReportOnScreen::HWND CReportOnScreen::GetScreenWnd() { return m_hWndScreen; }
// The handle is passed by pointer, and null clears the stored one; the other window setters follow
// the same rule.
void CReportOnScreen::SetScreenWnd(HWND* wnd) { m_hWndScreen = wnd ? *wnd : 0; }
CReportOnScreen::HWND CReportOnScreen::GetChartsetWnd() { return m_hWndChartset; }
void CReportOnScreen::SetChartsetWnd(HWND* wnd) { m_hWndChartset = wnd ? *wnd : 0; }
CReportOnScreen::HWND CReportOnScreen::GetStandardStatsWnd() { return m_hWndStandardStats; }
void CReportOnScreen::SetStandardStatsWnd(HWND* wnd) { m_hWndStandardStats = wnd ? *wnd : 0; }
CReportOnScreen::HWND CReportOnScreen::GetColumnStatsWnd() { return m_hWndColumnStats; }
void CReportOnScreen::SetColumnStatsWnd(HWND* wnd) { m_hWndColumnStats = wnd ? *wnd : 0; }
void CReportOnScreen::SetPalette(HPALETTE palette) { m_hPalette = palette; }
CReportOnScreen::HPALETTE CReportOnScreen::GetPalette() { return m_hPalette; }

void CReportOnScreen::LayoutStandardStatsControl(const CSize& size, CRect* rect)
{
    if (!rect) return;
    // The band spans the full width and ends BOTTOM_PAD above the lower edge.
    const int bottom = size.cy - BOTTOM_PAD;
    *rect = CRect(0, bottom - STANDARD_STATS_HEIGHT, size.cx, bottom);
}

void CReportOnScreen::LayoutColumnStatsControl(const CSize& size, CRect* rect)
{
    if (!rect) return;
    // Leaves out the standard band and the pad between the two, so this bottom lies
    // COLUMN_STANDARD_PAD above the standard band's top. Both methods must use the same constants
    // or the bands overlap.
    const int bottom = size.cy - BOTTOM_PAD - STANDARD_STATS_HEIGHT - COLUMN_STANDARD_PAD;
    *rect = CRect(0, bottom - COLUMN_STATS_HEIGHT, size.cx, bottom);
}
