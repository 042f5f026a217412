#include "platform/ui/MouseCapture.h"

#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

namespace platform::ui {
namespace {

HWND& Holder()
{
    static HWND holder = 0;
    return holder;
}

// Routes the real mouse to the holder. Qt grabs only with shown widgets; a
// hidden holder keeps the capture all the same.
void Grab(QWidget* widget, bool grab)
{
    if (!widget || !widget->isVisible()) return;
    if (grab)
        widget->grabMouse();
    else if (QWidget::mouseGrabber() == widget)
        widget->releaseMouse();
}

void MoveCapture(HWND to)
{
    const HWND from = GetCapture();
    Holder() = to;
    if (from == to) return;
    QWidget* lost = WindowFromHandle(from);
    Grab(lost, false);
    Grab(WindowFromHandle(to), true);
    if (lost) {
        CaptureChangedEvent event(to);
        QCoreApplication::sendEvent(lost, &event);
    }
}

} // namespace

QEvent::Type CaptureChangedEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HWND SetCapture(HWND window)
{
    const HWND previous = GetCapture();
    if (window != 0 && !IsWindow(window)) return previous;
    MoveCapture(window);
    return previous;
}

HWND GetCapture()
{
    HWND& holder = Holder();
    if (holder != 0 && !IsWindow(holder)) holder = 0;
    return holder;
}

bool ReleaseCapture()
{
    if (GetCapture() == 0) return false;
    MoveCapture(0);
    return true;
}

void CaptureKeeper::Take()
{
    const HWND previous = SetCapture(owner_);
    if (previous != owner_) previous_ = previous;
}

void CaptureKeeper::Release(bool restore)
{
    const HWND previous = std::exchange(previous_, 0);
    if (!Holds()) return;
    if (restore && IsWindow(previous))
        SetCapture(previous);
    else
        ReleaseCapture();
}

} // namespace platform::ui
