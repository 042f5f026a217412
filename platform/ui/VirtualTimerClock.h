#pragma once
// A timer clock that stands still until a test advances it. Advancing fires
// every call that falls due on the way in the order of its due time (calls due
// at the same moment in the order they were scheduled), with the clock's time
// at each call's due time, so periods come out exact. Calls scheduled while
// advancing fire in the same advance when they fall due within it.
#include "platform/ui/TimerClock.h"

#include <cstdint>
#include <map>
#include <utility>

namespace platform::ui {

class VirtualTimerClock : public TimerClock {
public:
    Token Schedule(unsigned delayMs, std::function<void()> due) override;
    void Cancel(Token token) override;

    void Advance(std::uint64_t ms);
    std::uint64_t NowMs() const { return nowMs_; }
    // Calls waiting to fall due.
    std::size_t Pending() const { return queue_.size(); }

private:
    using Key = std::pair<std::uint64_t, Token>; // due time, then scheduling order
    std::uint64_t nowMs_ = 0;
    Token next_ = 1;
    std::map<Key, std::function<void()>> queue_;
    std::map<Token, std::uint64_t> dueOf_;
};

} // namespace platform::ui
