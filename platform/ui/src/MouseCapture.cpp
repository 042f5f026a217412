#include "platform/ui/MouseCapture.h"

#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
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
// hidden holder keeps the capture all the same. The real mouse is given back
// whether or not the widget is still shown: a hidden widget keeping it would
// take every click of its window.
void Grab(QWidget* widget, bool grab)
{
    if (!widget) return;
    if (grab) {
        if (widget->isVisible()) widget->grabMouse();
    } else if (QWidget::mouseGrabber() == widget) {
        widget->releaseMouse();
    }
}

// Takes the capture from a holder as it is hidden (a screen switched away by
// the click its button answered): a hidden window gets no mouse to notice the
// pointer leave, so it would never give the capture back. It watches the
// application's events: a filter put on the holder itself while the holder
// handles its press would be called for that press once more.
class HiddenHolderWatch : public QObject {
public:
    void Install()
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || application_ == application) return;
        application->installEventFilter(this);
        application_ = application;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && Holder() != 0 && watched == WindowFromHandle(Holder()))
            ReleaseCapture();
        return false;
    }

private:
    QPointer<QCoreApplication> application_;
};

HiddenHolderWatch& Watch()
{
    static HiddenHolderWatch watch;
    return watch;
}

void MoveCapture(HWND to)
{
    const HWND from = GetCapture();
    Holder() = to;
    if (from == to) return;
    QWidget* lost = WindowFromHandle(from);
    QWidget* taker = WindowFromHandle(to);
    if (taker) Watch().Install();
    Grab(lost, false);
    Grab(taker, true);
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
