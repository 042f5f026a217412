#pragma once
// Window timers: a window's numbered timer calls its handler every period
// until killed. Setting a timer the window already has restarts it with the
// new period and handler. A destroyed window's timers end. Timers run on the
// process's timer clock: the real one unless a test installs another
// (ScopedTimerClock with a VirtualTimerClock). UI thread only.
#include "platform/ui/TimerClock.h"
#include "platform/ui/UiTypes.h"

#include <functional>
#include <memory>

namespace platform::ui {

using TimerHandler = std::function<void(HWND window, TimerId id)>;

// The shortest period; shorter ones (0 too) run at this one.
inline constexpr unsigned USER_TIMER_MINIMUM = 10;

// False for a window that is not live or an empty handler.
bool SetTimer(HWND window, TimerId id, unsigned elapseMs, TimerHandler handler);
// False when the window has no such timer. Killing a timer from its own
// handler stops it from firing again.
bool KillTimer(HWND window, TimerId id);

// A timer of no window (a thread timer) with the id, or a fresh one when
// `id` is 0: answers the id (never 0), 0 for an empty handler. Setting a
// running one restarts it; the handler gets window 0.
TimerId SetThreadTimer(TimerId id, unsigned elapseMs, TimerHandler handler);
bool KillThreadTimer(TimerId id);

// Timers set from now on run on the clock; null brings back the real clock.
// Timers already set stay on the clock they were set on.
void SetTimerClock(std::shared_ptr<TimerClock> clock);

// Installs a clock for a scope and puts the previous one back afterwards.
class ScopedTimerClock {
public:
    explicit ScopedTimerClock(std::shared_ptr<TimerClock> clock);
    ~ScopedTimerClock();
    ScopedTimerClock(const ScopedTimerClock&) = delete;
    ScopedTimerClock& operator=(const ScopedTimerClock&) = delete;

private:
    std::shared_ptr<TimerClock> previous_;
};

} // namespace platform::ui
