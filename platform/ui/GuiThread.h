#pragma once
// Hands a call from a worker thread to the GUI thread and waits for it, so a
// worker can show a dialog without touching widgets itself (a meter worker's
// questions). On the GUI thread the call runs at once. The GUI thread takes a
// handed call whenever it runs its event loop (a busy GUI thread takes it
// when it comes back); a GUI thread that blocks on the waiting worker without
// running events never takes it.
#include <functional>

namespace platform::ui {

// True on the thread of the widget application; false elsewhere or without one.
bool IsGuiThread();

// Runs `call` on the GUI thread and returns once it has run: true. False,
// with `call` not run, when there is no widget application, or when the
// application drops the call unrun (it is closing down). `call` must not
// throw: on a worker's behalf it runs inside the event loop.
bool RunOnGuiThread(const std::function<void()>& call);

// True on the GUI thread while a call a worker handed over runs there (also
// in event loops nested inside it): that worker is blocked until it returns,
// so code in that loop must not wait for the worker to finish. GUI thread only.
bool IsRunningHandedCall();

} // namespace platform::ui
