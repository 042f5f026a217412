#pragma once
// Notifications from a child window to its parent: who sent it (its window
// handle), the child's control id and a code whose meaning the child
// defines. Sent synchronously: the parent has handled it when the call
// returns. A parent receives them as a NotifyEvent in its event(). UI thread only.
#include "platform/ui/UiTypes.h"

#include <QEvent>

class QWidget;

namespace platform::ui {

// Codes every child window may send: it gained or lost the keyboard focus.
inline constexpr unsigned NM_SETFOCUS = unsigned(-7);
inline constexpr unsigned NM_KILLFOCUS = unsigned(-8);

// The header every notification carries.
struct NotifyHeader {
    HWND from = 0;       // the sending window
    unsigned idFrom = 0; // its control id
    unsigned code = 0;   // what happened
};

class NotifyEvent : public QEvent {
public:
    explicit NotifyEvent(const NotifyHeader& header) : QEvent(EventType()), header_(header) {}
    static QEvent::Type EventType();

    const NotifyHeader& Header() const { return header_; }
    LRESULT Result() const { return result_; }
    void SetResult(LRESULT result) { result_ = result; }

private:
    NotifyHeader header_;
    LRESULT result_ = 0;
};

// Sends the notification to `receiver` now and answers its result (0 when
// there is no receiver or it sets none).
LRESULT SendNotify(QWidget* receiver, QWidget* sender, unsigned id, unsigned code);
// The same to the sender's parent widget.
LRESULT NotifyParent(QWidget* sender, unsigned id, unsigned code);

} // namespace platform::ui
