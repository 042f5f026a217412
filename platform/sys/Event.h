#pragma once
// Win32-style events: manual-reset (stays signalled until Reset) or
// auto-reset (one released waiter takes the signal). Wait and WaitForAny
// return WAIT_OBJECT_0 + index or WAIT_TIMEOUT; timeouts are in milliseconds,
// INFINITE waits for ever.
#include "platform/sys/WinError.h"

#include <initializer_list>
#include <span>

namespace platform::sys {

class Event {
public:
    explicit Event(bool manualReset = false, bool initialState = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    DWORD Wait(DWORD timeoutMs = INFINITE);
    // Current state without consuming it.
    bool IsSet() const;

private:
    friend DWORD WaitForAny(std::span<Event* const> events, DWORD timeoutMs);
    const bool manualReset_;
    bool signalled_;
};

// Waits until one of `events` is signalled; the lowest signalled index wins
// and an auto-reset event is reset by the wait that takes it.
DWORD WaitForAny(std::span<Event* const> events, DWORD timeoutMs);
inline DWORD WaitForAny(std::initializer_list<Event*> events, DWORD timeoutMs)
{
    return WaitForAny(std::span<Event* const>(events.begin(), events.size()), timeoutMs);
}

} // namespace platform::sys
