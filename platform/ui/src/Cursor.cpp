/*
 * Offers Win32-style cursor calls on top of Qt: positions go through QCursor, and window handles
 * are turned into widgets to map points and choose the shape. Only the arrow and the I-beam are
 * told apart.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/WindowHandles.h"

#include <QCursor>
#include <QWidget>

namespace platform::ui {

bool GetCursorPos(gdi::POINT* position)
{
    if (!position) return false;
    const QPoint p = QCursor::pos();
    *position = {p.x(), p.y()};
    return true;
}

bool SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return true;
}

// Converts the point in place; a handle without a widget or a null point gives false and changes
// nothing.
bool ScreenToClient(HWND window, gdi::POINT* point)
{
    const QWidget* widget = WindowFromHandle(window);
    if (!widget || !point) return false;
    const QPoint p = widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = {p.x(), p.y()};
    return true;
}

bool ClientToScreen(HWND window, gdi::POINT* point)
{
    const QWidget* widget = WindowFromHandle(window);
    if (!widget || !point) return false;
    const QPoint p = widget->mapToGlobal(QPoint(point->x, point->y));
    *point = {p.x(), p.y()};
    return true;
}

CursorShape GetWindowCursor(HWND window)
{
    const QWidget* widget = WindowFromHandle(window);
    // Other Qt shapes, and a handle without a widget, are reported as Arrow.
    return widget && widget->cursor().shape() == Qt::IBeamCursor ? CursorShape::IBeam : CursorShape::Arrow;
}

CursorShape SetWindowCursor(HWND window, CursorShape shape)
{
    QWidget* widget = WindowFromHandle(window);
    if (!widget) return CursorShape::Arrow;
    // Read before setCursor, since the old shape is what the caller gets back.
    const CursorShape previous = GetWindowCursor(window);
    widget->setCursor(shape == CursorShape::IBeam ? Qt::IBeamCursor : Qt::ArrowCursor);
    return previous;
}

} // namespace platform::ui
