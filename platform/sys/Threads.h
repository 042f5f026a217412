#pragma once
// Critical sections, interlocked counters, sleeping and tick counts.
#include "platform/sys/WinTypes.h"

#include <atomic>
#include <functional>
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

// Waits that long, or hands the wait to the sleeper in place (tests put one
// in so that they do not wait, as they fix the clock).
void Sleep(DWORD milliseconds);
using Sleeper = std::function<void(DWORD milliseconds)>;
// Sets the sleeper for the whole process; an empty one restores real waits.
void SetSleeper(Sleeper sleeper);
// Sets a sleeper for a scope and puts the previous one back afterwards.
class ScopedSleeper {
public:
    explicit ScopedSleeper(Sleeper sleeper);
    ~ScopedSleeper();
    ScopedSleeper(const ScopedSleeper&) = delete;
    ScopedSleeper& operator=(const ScopedSleeper&) = delete;

private:
    Sleeper previous_;
};
// Milliseconds since an arbitrary start, wrapping after 49.7 days like Win32's.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

} // namespace platform::sys
