/*
 * Shows a chart in a Qt widget by passing Qt's events on to `m_chart` and two optional callbacks.
 * Painting wraps the QPainter in a device context, mouse moves go to `m_mouseMove`, and a tooltip
 * event is hit-tested so that `m_tipRequest` can supply the text.
 */
#include "platform/chart/ChartWidget.h"

#include "platform/chart/ChartError.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtDebug>

namespace platform::chart {

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    // Qt then skips erasing the background, so the chart's painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::string ChartWidget::TipAt(QPoint where)
{
    if (!m_tipRequest) return {};
    return m_tipRequest(m_chart.HitTest(POINT{where.x(), where.y()}));
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    platform::gdi::CDC dc;
    dc.CreateForPainter(painter, platform::gdi::ScreenDeviceCaps());
    // Chart errors are caught here because exceptions must not pass through Qt's event dispatch.
    try {
        m_chart.Paint(dc, RECT{0, 0, width(), height()});
    } catch (const ChartError& error) {
        // What was painted before the fault stays on screen.
        qWarning("chart painting failed: %s", error.what());
    }
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mouseMove) m_mouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    QWidget::mouseMoveEvent(event);
}

bool ChartWidget::event(QEvent* event)
{
    // The base class dispatches the other events, including those that reach paintEvent and
    // mouseMoveEvent.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string tip = TipAt(help->pos());
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
    return true;
}

} // namespace platform::chart
