#include "VelReport/CChartSet.h"

#include <QPalette>
#include <QResizeEvent>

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
    charts_.push_back({std::unique_ptr<CWndChart>(chart), position});
}

platform::gdi::CRect CChartSet::CalcPosition(const platform::gdi::CRect& area, int n)
{
    const CQRect<double>& p = GetChartPos(n);
    const double w = area.right - area.left;
    const double h = area.bottom - area.top;
    return {area.left + static_cast<int>(w * p.left), area.top + static_cast<int>(h * p.top),
            area.left + static_cast<int>(w * p.right), area.top + static_cast<int>(h * p.bottom)};
}

int CChartSet::Create(QWidget* parent)
{
    if (parent) setParent(parent);
    show();
    int result = 1;
    for (Entry& entry : charts_) {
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
    CWndChart* chart = GetChart(n);
    if (!chart->GetIChart()) return false;
    const platform::gdi::CRect place = CalcPosition(platform::gdi::CRect(0, 0, cx, cy), n);
    chart->setGeometry(place.left, place.top, place.Width(), place.Height());
    return true;
}

void CChartSet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ChartSetLayout(event->size().width(), event->size().height());
}
