#include "reports/graph/src/CBlockChart.h"

#include "reports/graph/src/CReportChart.h"

#include "VelReport/CChartSet.h"
#include "VelReport/CWndChart.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartFont.h"
#include "platform/chart/ChartWidget.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>

namespace gdi = platform::gdi;

namespace {

// Screen pixels that the chart layer grows to at least `units` of a device
// of `dpi` dots per inch.
int ScreenPixelsCovering(int units, int dpi) { return static_cast<int>(std::ceil(units * 96.0 / dpi)); }

} // namespace

CBlockChart::CBlockChart(CReportPrinted* report, int index) : CBlock(report)
{
    auto* chartReport = dynamic_cast<CReportChart*>(report);
    CChartSet* set = chartReport ? chartReport->GetChartSet() : nullptr;
    // A chart set hidden after a failed build is not the report's range: nothing printed.
    if (!set || set->isHidden() || set->GetNumCharts() == 0) return;
    m_chart = set->GetChart(std::clamp(index, 0, set->GetNumCharts() - 1));
}

int CBlockChart::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_chart || !dc || !m_chart->GetIChart()) return rect.top;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(rect);
    dc->FillRect(rect, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
    if (m_chart->GetNonMarkerAnnotations()) SizeNoDataLabel(*dc);
    m_chart->GetIChart()->Paint(*dc, rect);
    m_chart->UpdateAnnotations();
    // The chart's geometry answers for the screen again, not for the page.
    if (auto* widget = m_chart->findChild<platform::chart::ChartWidget*>()) widget->LayOut();
    dc->RestoreDC(saved);
    return rect.bottom;
}

// The label is as large as its text in its own font on this device, 7 by 3
// units more; the chart centres it in the rectangle it paints.
void CBlockChart::SizeNoDataLabel(gdi::CDC& dc)
{
    platform::chart::Chart& chart = *m_chart->GetIChart();
    if (chart.AnnotationCount() < 1) return;
    platform::chart::Annotation& label = chart.AnnotationAt(0);
    gdi::CFont font;
    font.CreateFontIndirect(platform::chart::LogFontFor(label.font, dc.GetDeviceCaps(gdi::LOGPIXELSY)));
    const gdi::HFONT previous = dc.SelectObject(static_cast<gdi::HFONT>(font));
    const gdi::CSize text = dc.GetTextExtent(label.text);
    dc.SelectObject(previous);
    const int dpi = dc.GetDeviceCaps(gdi::LOGPIXELSX);
    label.size = gdi::SIZE{ScreenPixelsCovering(text.cx + 7, dpi), ScreenPixelsCovering(text.cy + 3, dpi)};
}
