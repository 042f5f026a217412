#pragma once
// The clock window timers run on: the real one over QTimer, or a virtual one
// that tests advance by hand (VirtualTimerClock). Only the timer table
// (Timers.h) talks to it.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {

class TimerClock {
public:
    using Token = std::uint64_t;
    virtual ~TimerClock() = default;
    // Calls `due` once, delayMs from now, unless cancelled first. Tokens are
    // never 0 and never reused by one clock.
    virtual Token Schedule(unsigned delayMs, std::function<void()> due) = 0;
    // Cancelling a token that has fired or was cancelled does nothing.
    virtual void Cancel(Token token) = 0;
};

// Real time, through the event loop of the UI thread.
std::shared_ptr<TimerClock> MakeQtTimerClock();

} // namespace platform::ui
