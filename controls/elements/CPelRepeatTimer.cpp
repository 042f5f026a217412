/*
 * Runs one callback for whichever owner started it last, on top of the platform's thread timer.
 */
#include "controls/elements/CPelRepeatTimer.h"

#include "platform/ui/Timers.h"

void CPelRepeatTimer::Start(const void* owner, unsigned periodMs, std::function<void()> tick)
{
    if (id_) platform::ui::KillThreadTimer(id_);
    owner_ = owner;
    tick_ = std::move(tick);
    id_ = platform::ui::SetThreadTimer(id_, periodMs, [this](platform::ui::HWND, platform::ui::TimerId) {
        // Copied: the tick may start the timer again and replace it.
        const std::function<void()> tick = tick_;
        tick();
    });
}

void CPelRepeatTimer::Stop(const void* owner)
{
    // A late stop from a former owner must not end the repeat that another has taken over.
    if (owner_ != owner) return;
    if (id_) platform::ui::KillThreadTimer(id_);
    id_ = 0;
    owner_ = nullptr;
    tick_ = nullptr;
}
