#include "platform/sys/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::sys {

namespace {
// One lock and one condition for all events: a wait over several events then
// needs no per-waiter bookkeeping, and events are few and seldom set.
std::mutex& EventsMutex()
{
    static std::mutex m;
    return m;
}
std::condition_variable& EventsChanged()
{
    static std::condition_variable c;
    return c;
}
} // namespace

Event::Event(bool manualReset, bool initialState) : manualReset_(manualReset), signalled_(initialState) {}

void Event::Set()
{
    {
        std::lock_guard lock(EventsMutex());
        signalled_ = true;
    }
    EventsChanged().notify_all();
}

void Event::Reset()
{
    std::lock_guard lock(EventsMutex());
    signalled_ = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(EventsMutex());
    return signalled_;
}

DWORD Event::Wait(DWORD timeoutMs)
{
    Event* self = this;
    return WaitForAny(std::span<Event* const>(&self, 1), timeoutMs);
}

DWORD WaitForAny(std::span<Event* const> events, DWORD timeoutMs)
{
    if (events.empty()) return WAIT_FAILED;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(EventsMutex());
    for (;;) {
        for (size_t i = 0; i < events.size(); ++i) {
            Event* e = events[i];
            if (e->signalled_) {
                if (!e->manualReset_) e->signalled_ = false;
                return WAIT_OBJECT_0 + static_cast<DWORD>(i);
            }
        }
        if (timeoutMs == INFINITE)
            EventsChanged().wait(lock);
        else if (EventsChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: a Set may have raced with the time-out.
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i]->signalled_) {
                    if (!events[i]->manualReset_) events[i]->signalled_ = false;
                    return WAIT_OBJECT_0 + static_cast<DWORD>(i);
                }
            }
            return WAIT_TIMEOUT;
        }
    }
}

} // namespace platform::sys
