#pragma once
// The idle pass: once an input event (key, mouse button, wheel) or a command
// (WM_COMMAND) has been handled, and once a top-level window has been shown,
// the top-level window the event reached gets one pass in which it brings
// the state of its controls up to date (enabled, checked, texts that follow
// other fields). A window takes part by deriving from IdleHandler; a
// property sheet passes the pass on to its active page. An event that
// reaches a window while another event for the same window is still being
// handled (a control passing a key on to its child) adds no pass of its own;
// a modal dialog run from a handler gets its own passes. The application
// object (Application.h) runs the passes; code that needs the state current
// at once (before a context menu opens) calls RunIdlePass. UI thread only.
class QEvent;
class QObject;
class QWidget;

namespace platform::ui {

class IdleHandler {
public:
    virtual ~IdleHandler() = default;
    // Brings the window's controls up to date; runs no command.
    virtual void OnIdlePass() = 0;
};

// The top-level window that `event`, sent to `receiver`, gives a pass to,
// or null when the event gives none.
QWidget* IdlePassTarget(QObject* receiver, const QEvent& event);
// Gives the top-level window of `widget` one pass now, when it is an IdleHandler.
void RunIdlePass(QWidget* widget);

} // namespace platform::ui
