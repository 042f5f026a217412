#pragma once
// A window showing one chart. It paints the chart into its whole client area,
// reports mouse moves, and asks its owner for the text of a tooltip with the
// hit test of the point the tooltip is for.
#include "platform/chart/Chart.h"

#include <QWidget>

#include <functional>
#include <string>

namespace platform::chart {

class ChartWidget : public QWidget {
public:
    // Gives the tip text for a hit; an empty text shows no tip.
    using TipRequest = std::function<std::string(const ChartHit& hit)>;
    // The mouse position in the widget's pixels.
    using MouseMove = std::function<void(int x, int y)>;

    explicit ChartWidget(QWidget* parent = nullptr);

    Chart& GetChart() { return m_chart; }
    const Chart& GetChart() const { return m_chart; }
    void SetTipRequest(TipRequest request) { m_tipRequest = std::move(request); }
    void SetMouseMove(MouseMove handler) { m_mouseMove = std::move(handler); }

    // The tip text for a point of the widget, as a tooltip there would show it.
    std::string TipAt(QPoint where);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    Chart m_chart;
    TipRequest m_tipRequest;
    MouseMove m_mouseMove;
};

} // namespace platform::chart
