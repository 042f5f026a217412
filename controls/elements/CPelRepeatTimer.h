#pragma once
// A process-wide repeat timer that one owner at a time runs: starting it
// takes it over from any other owner. The tick may restart it.
#include "platform/ui/UiTypes.h"

#include <functional>

class CPelRepeatTimer {
public:
    void Start(const void* owner, unsigned periodMs, std::function<void()> tick);
    // Stops the timer when `owner` runs it.
    void Stop(const void* owner);
    bool RunsFor(const void* owner) const { return owner_ == owner && id_ != 0; }

private:
    platform::ui::TimerId id_ = 0;
    const void* owner_ = nullptr;
    std::function<void()> tick_;
};
