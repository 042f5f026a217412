/*
 * A clock that moves only when Advance is called, running due callbacks on the caller's stack. The
 * queue sorts by due time, then token, so callbacks due together run in the order scheduled.
 */
#include "platform/ui/VirtualTimerClock.h"

namespace platform::ui {

TimerClock::Token VirtualTimerClock::Schedule(unsigned delayMs, std::function<void()> due)
{
    const Token token = next_++;
    const std::uint64_t at = nowMs_ + delayMs;
    queue_.emplace(Key{at, token}, std::move(due));
    dueOf_.emplace(token, at);
    return token;
}

void VirtualTimerClock::Cancel(Token token)
{
    const auto it = dueOf_.find(token);
    if (it == dueOf_.end()) return;
    queue_.erase(Key{it->second, token});
    dueOf_.erase(it);
}

void VirtualTimerClock::Advance(std::uint64_t ms)
{
    const std::uint64_t until = nowMs_ + ms;
    while (!queue_.empty() && queue_.begin()->first.first <= until) {
        // Taken out first, so the callback may schedule or cancel freely.
        auto node = queue_.extract(queue_.begin());
        dueOf_.erase(node.key().second);
        // Time stops at each due moment: a callback that schedules itself again every 30 ms runs
        // at 30, 60 and 90 in Advance(100).
        nowMs_ = node.key().first;
        node.mapped()();
    }
    nowMs_ = until;
}

} // namespace platform::ui
