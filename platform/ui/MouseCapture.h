#pragma once
// Mouse capture: at most one window holds it and gets every mouse event while
// it does. Taking the capture answers the previous holder, so a window can
// hand it back when done (CaptureKeeper). A window that loses the capture to
// another window, or by a release, receives a CaptureChangedEvent. A destroyed
// holder holds nothing; a shown holder loses the capture as it is hidden. UI
// thread only.
#include "platform/ui/UiTypes.h"

#include <QEvent>

namespace platform::ui {

// Gives the capture to the window (0 releases it); answers the previous
// holder, 0 when nobody held it. A window that is not live takes nothing and
// leaves the capture where it was.
HWND SetCapture(HWND window);
// The holder, 0 when nobody (or a destroyed window) holds it.
HWND GetCapture();
// Nobody holds the capture afterwards. False when nobody held it.
bool ReleaseCapture();

// Sent to a window that had the capture when it loses it.
class CaptureChangedEvent : public QEvent {
public:
    explicit CaptureChangedEvent(HWND newHolder) : QEvent(EventType()), newHolder_(newHolder) {}
    static QEvent::Type EventType();
    // Who holds the capture now; 0 for nobody.
    HWND NewHolder() const { return newHolder_; }

private:
    HWND newHolder_;
};

// One window's use of the capture: remembers who held it before, so that
// releasing can give it back.
class CaptureKeeper {
public:
    explicit CaptureKeeper(HWND owner) : owner_(owner) {}

    // Takes the capture for the owner. Taking it again while holding it keeps
    // the first remembered holder.
    void Take();
    // Releases the owner's capture. With restore, a remembered holder that
    // still lives gets the capture back; otherwise nobody holds it. The
    // remembered holder is forgotten either way.
    void Release(bool restore);
    // Forgets the remembered holder without touching the capture (when it was
    // already taken away).
    void Forget() { previous_ = 0; }

    bool Holds() const { return owner_ != 0 && GetCapture() == owner_; }
    HWND Previous() const { return previous_; }

private:
    HWND owner_;
    HWND previous_ = 0;
};

} // namespace platform::ui
