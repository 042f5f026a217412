#pragma once
// Window messages between windows and modules: numbers registered by name
// and delivered to a window's widget as a WindowMessageEvent.
#include "platform/ui/UiTypes.h"

#include <QEvent>

#include <string_view>

namespace platform::ui {

// The process's number for the name, in 0xC000-0xFFFF: the same for every
// caller that names it, whatever the case of its letters. 0 for an empty
// name, or when every number is taken. Any thread.
UINT RegisterWindowMessage(std::string_view name);

// What a widget receives for a message (in its event()); one that answers
// sets the result.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam)
    {
    }
    static QEvent::Type EventType();

    UINT Message() const { return message_; }
    WPARAM WParam() const { return wParam_; }
    LPARAM LParam() const { return lParam_; }
    LRESULT Result() const { return result_; }
    void SetResult(LRESULT result) { result_ = result; }

private:
    UINT message_;
    WPARAM wParam_;
    LPARAM lParam_;
    LRESULT result_ = 0;
};

// Delivers the message now and answers the window's result; 0 when the
// window is not live or sets none. UI thread only.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message, delivered when the event loop next runs; false for a
// window that is not live. UI thread only (worker threads hand calls over).
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform::ui
