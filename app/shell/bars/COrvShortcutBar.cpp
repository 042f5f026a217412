/*
 * Paints a two-pixel sunken frame around the shortcut bar in the current system colours. The
 * constructor reserves that strip as layout margins and paintEvent fills it with two nested rings
 * of one-pixel lines, so kEdge and the offsets in the painting have to change together. The
 * colours are fetched again at each paint, so nothing is cached here.
 */
#include "app/shell/bars/COrvShortcutBar.h"

#include "platform/gdi/SystemMetrics.h"

#include <QLayout>
#include <QPainter>

namespace {
// The sunken client edge: two pixels on each side.
constexpr int kEdge = 2;

QColor SysColor(int index)
{
    const COLORREF c = platform::gdi::GetSysColor(index);
    return QColor(platform::gdi::GetRValue(c), platform::gdi::GetGValue(c), platform::gdi::GetBValue(c));
}
} // namespace

COrvShortcutBar::COrvShortcutBar(QWidget* parent) : ShortcutBar(parent)
{
    setObjectName("OrvShortcutBar");
    layout()->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
}

void COrvShortcutBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    // Outer edge shadow and highlight, inner edge dark shadow and light.
    painter.setPen(SysColor(platform::gdi::COLOR_BTNSHADOW));
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.setPen(SysColor(platform::gdi::COLOR_BTNHIGHLIGHT));
    // Drawn after the shadow lines, so the bottom-left and top-right corner pixels, which both
    // pairs cover, end in the highlight colour.
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.setPen(SysColor(platform::gdi::COLOR_3DDKSHADOW));
    painter.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    painter.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    painter.setPen(SysColor(platform::gdi::COLOR_3DLIGHT));
    painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}
