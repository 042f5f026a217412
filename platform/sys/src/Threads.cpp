/*
 * Thread waits and millisecond tick counts, where one mutex-guarded, process-wide sleeper can
 * replace the real wait; a ScopedSleeper installs one and puts the previous one back when
 * destroyed.
 */
#include "platform/sys/Threads.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::sys {

namespace {

std::mutex& SleeperLock()
{
    static std::mutex lock;
    return lock;
}

Sleeper& CurrentSleeper()
{
    static Sleeper sleeper;
    return sleeper;
}

} // namespace

void Sleep(DWORD milliseconds)
{
    Sleeper sleeper;
    {
        // Copy under the lock, call after it: the mutex is not recursive, so a sleeper that called
        // SetSleeper with it held would deadlock.
        std::lock_guard<std::mutex> hold(SleeperLock());
        sleeper = CurrentSleeper();
    }
    if (sleeper)
        sleeper(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetSleeper(Sleeper sleeper)
{
    std::lock_guard<std::mutex> hold(SleeperLock());
    CurrentSleeper() = std::move(sleeper);
}

ScopedSleeper::ScopedSleeper(Sleeper sleeper)
{
    std::lock_guard<std::mutex> hold(SleeperLock());
    previous_ = std::exchange(CurrentSleeper(), std::move(sleeper));
}

ScopedSleeper::~ScopedSleeper() { SetSleeper(std::move(previous_)); }

ULONGLONG GetTickCount64()
{
    using namespace std::chrono;
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low bits: a 32-bit DWORD wraps to 0 after 4294967296 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

} // namespace platform::sys
