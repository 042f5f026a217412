#pragma once
// The clock every piece of code asks for "now". Tests fix it with ScopedClock
// (or FixedClock); a process started with the environment variable
// BEACON_FIXED_TIME="YYYY-MM-DD HH:MM:SS" runs with that local time fixed,
// which lets tests fix the clock of programs they start.
#include "platform/sys/OleDate.h"

#include <memory>

namespace platform::sys {

class Clock {
public:
    virtual ~Clock() = default;
    // Current local wall-clock time.
    virtual SYSTEMTIME LocalTime() const = 0;
};

// Replaces the clock for the whole process; null restores the system clock
// (or the one BEACON_FIXED_TIME names).
void SetClock(std::shared_ptr<const Clock> clock);

// Local time from the clock in use.
SYSTEMTIME GetLocalTime();
// The same as an OLE date.
DATE Now();

// A clock standing still at one local time.
class FixedClock : public Clock {
public:
    explicit FixedClock(const SYSTEMTIME& time) : time_(time) {}
    explicit FixedClock(DATE date);
    SYSTEMTIME LocalTime() const override { return time_; }

private:
    SYSTEMTIME time_;
};

// Fixes the clock for a scope and restores the previous one afterwards.
class ScopedClock {
public:
    explicit ScopedClock(DATE date);
    explicit ScopedClock(const SYSTEMTIME& time);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<const Clock> previous_;
};

} // namespace platform::sys
