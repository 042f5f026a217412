/*
 * Prints a statistics control through the IViewObject it is asked for at construction; the derived
 * tables build their heights on TextHeight.
 */
#include "reports/graph/src/CBlockStats.h"

#include "reports/graph/src/CReportChart.h"

#include "common/errorlog/ErrorLog.h"

namespace gdi = platform::gdi;

CBlockStats::CBlockStats(CReportChart* report, IUnknown* control) : CBlock(report), m_chartReport(report)
{
    // A refused query leaves m_view null, and Draw then takes up no space.
    if (control) control->QueryInterface(IViewObject::Iid, m_view.ReleaseAndGetVoidAddress());
}

int CBlockStats::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_view || !dc) return rect.top;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(rect);
    const gdi::RECT bounds = rect;
    const HRESULT hr = m_view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, dc, dc, &bounds, nullptr, nullptr, 0);
    dc->RestoreDC(saved);
    // A failed draw still uses up the rectangle.
    if (FAILED(hr)) LogError(hr, "CBlockStats::Draw", nullptr);
    return rect.bottom;
}

int CBlockStats::TextHeight() const { return m_chartReport ? m_chartReport->StatsTextHeight() : 0; }
