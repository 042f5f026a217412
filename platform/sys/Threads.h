#pragma once
// Critical sections, interlocked counters, sleeping and tick counts.
#include "platform/sys/WinTypes.h"

#include <atomic>
#include <mutex>

namespace platform::sys {

// A recursive lock, as a Win32 critical section is; lock it with CriticalSectionLock.
class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }
    // For std::lock_guard and friends.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mutex_;
};

using CriticalSectionLock = std::lock_guard<CriticalSection>;

// Atomic operations on plain 32-bit counters; each returns the new value
// (InterlockedExchange returns the old one).
inline LONG InterlockedIncrement(LONG* value) { return std::atomic_ref<LONG>(*value).fetch_add(1) + 1; }
inline LONG InterlockedDecrement(LONG* value) { return std::atomic_ref<LONG>(*value).fetch_sub(1) - 1; }
inline LONG InterlockedExchange(LONG* target, LONG value) { return std::atomic_ref<LONG>(*target).exchange(value); }

void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, wrapping after 49.7 days like Win32's.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

} // namespace platform::sys
