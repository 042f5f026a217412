/*
 * Owns a list of charts, each with a position given in fractions of the widget's area, and
 * creates, renders and places them as child widgets. Charts are addressed by their index in the
 * order of the AddChart calls. A resize passes the new size to ChartSetLayout, where the concrete
 * sets move their charts through MoveChart or LayOutOverRow.
 */
#include "VelReport/CChartSet.h"

#include <QPalette>
#include <QResizeEvent>

#include <algorithm>

CChartSet::CChartSet()
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

CChartSet::~CChartSet()
{
    // The charts go in list order, before the widget deletes its children.
    for (Entry& entry : charts_) entry.chart.reset();
}

void CChartSet::AddChart(CWndChart* chart, CQRect<double> position)
{
    // The set takes ownership of the raw pointer, so the caller must not delete it.
    charts_.push_back({std::unique_ptr<CWndChart>(chart), position});
}

platform::gdi::CRect CChartSet::CalcPosition(const platform::gdi::CRect& area, int n)
{
    const CQRect<double>& p = GetChartPos(n);
    const double w = area.right - area.left;
    const double h = area.bottom - area.top;
    // Each edge is cut to a pixel on its own, so charts that share a fraction also share the edge:
    // in an area 101 wide, 0.5 gives 50 for both neighbours.
    return {area.left + static_cast<int>(w * p.left), area.top + static_cast<int>(h * p.top),
            area.left + static_cast<int>(w * p.right), area.top + static_cast<int>(h * p.bottom)};
}

int CChartSet::Create(QWidget* parent)
{
    if (parent) setParent(parent);
    // The window starts with an empty rectangle, so that the first move to
    // any real size lays the charts out (a widget shown at its default size
    // would get no resize event for a move to that same size).
    setGeometry(0, 0, 0, 0);
    show();
    int result = 1;
    for (Entry& entry : charts_) {
        // The first failure ends the loop and leaves later charts uncreated; a set without charts
        // reports 1.
        result = entry.chart->Create(this) ? 1 : 0;
        if (result != 1) break;
    }
    return result;
}

long CChartSet::Render()
{
    for (Entry& entry : charts_) {
        const long result = entry.chart->Render(&legendElements_);
        if (result != 0) return result;
    }
    return 0;
}

platform::gdi::CPoint CChartSet::ValueToPixel(const platform::chart::ValuePoint& value, int n)
{
    return GetChart(n)->ValueToPixel(value);
}

bool CChartSet::PlaceChart(int n, int cx, int cy)
{
    const platform::gdi::CRect place = CalcPosition(platform::gdi::CRect(0, 0, cx, cy), n);
    return MoveChart(n, place.left, place.top, place.Width(), place.Height());
}

bool CChartSet::MoveChart(int n, int left, int top, int width, int height)
{
    CWndChart* chart = GetChart(n);
    // The false result tells the layout code to skip UpdateAnnotations for a chart that has no
    // inner chart yet.
    if (!chart->GetIChart()) return false;
    // A row top computed for a wide, low widget can lie above the chart's own top and make the
    // height negative.
    chart->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    return true;
}

// Charts 1 and up form a row from rowTop down to their own bottom fraction, and chart 0 fills the
// space from its top down to rowTop. The top fractions of the row's charts and the bottom fraction
// of chart 0 are not used.
void CChartSet::LayOutOverRow(int cx, int cy, int rowTop)
{
    for (int n = 1; n < GetNumCharts(); ++n) {
        const CQRect<double>& place = GetChartPos(n);
        const int left = static_cast<int>(cx * place.left);
        if (MoveChart(n, left, rowTop, static_cast<int>(cx * place.right) - left,
                      static_cast<int>(cy * place.bottom) - rowTop))
            GetChart(n)->UpdateAnnotations();
    }
    if (GetNumCharts() == 0) return;
    const CQRect<double>& place = GetChartPos(0);
    const int left = static_cast<int>(cx * place.left);
    const int top = static_cast<int>(cy * place.top);
    if (MoveChart(0, left, top, static_cast<int>(cx * place.right) - left, rowTop - top))
        GetChart(0)->UpdateAnnotations();
}

void CChartSet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ChartSetLayout(event->size().width(), event->size().height());
}
