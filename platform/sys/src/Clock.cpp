/*
 * Gives the process its local time through one replaceable clock, either the system's or one fixed
 * at a moment. The slot that holds it is filled at first use, from the environment, and is read
 * and swapped under clockMutex. Readers take a shared pointer out of it, so a clock stays alive
 * for them even when another replaces it meanwhile.
 */
#include "platform/sys/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/time.h>

namespace platform::sys {

namespace {

class SystemClock : public Clock {
public:
    SYSTEMTIME LocalTime() const override
    {
        struct timeval tv {};
        ::gettimeofday(&tv, nullptr);
        std::time_t seconds = tv.tv_sec;
        std::tm tm{};
        ::localtime_r(&seconds, &tm);
        SYSTEMTIME t = SystemTimeFromTm(tm);
        t.wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
        return t;
    }
};

// BEACON_FIXED_TIME="YYYY-MM-DD HH:MM:SS" fixes the clock of a whole process.
std::shared_ptr<const Clock> ClockFromEnvironment()
{
    const char* text = std::getenv("BEACON_FIXED_TIME");
    int y, mo, d, h, mi, s;
    // All six numbers must be read, and a date of 0.0 counts as none; otherwise the system clock
    // is used.
    if (text && std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
        DATE date = MakeDate(y, mo, d, h, mi, s);
        if (date != 0.0) return std::make_shared<FixedClock>(date);
    }
    return std::make_shared<SystemClock>();
}

std::mutex clockMutex;
// Hands out a reference to the shared slot, so callers hold clockMutex for as long as they use it.
std::shared_ptr<const Clock>& ClockSlot()
{
    static std::shared_ptr<const Clock> clock = ClockFromEnvironment();
    return clock;
}

std::shared_ptr<const Clock> CurrentClockShared()
{
    std::lock_guard lock(clockMutex);
    return ClockSlot();
}

} // namespace

FixedClock::FixedClock(DATE date) : time_{} { DateToSystemTime(date, time_); }

void SetClock(std::shared_ptr<const Clock> clock)
{
    std::lock_guard lock(clockMutex);
    // A null clock brings back the choice made from the environment, which is read anew.
    ClockSlot() = clock ? std::move(clock) : ClockFromEnvironment();
}

SYSTEMTIME GetLocalTime() { return CurrentClockShared()->LocalTime(); }

DATE Now()
{
    SYSTEMTIME t = GetLocalTime();
    DATE date = 0.0;
    SystemTimeToVariantTime(&t, &date);
    return date;
}

ScopedClock::ScopedClock(DATE date) : ScopedClock(FixedClock(date).LocalTime()) {}

// The clock in force is saved before the body replaces it. Scopes therefore have to end in the
// reverse order of their start, or an older clock would be put back over a newer one.
ScopedClock::ScopedClock(const SYSTEMTIME& time) : previous_(CurrentClockShared())
{
    SetClock(std::make_shared<FixedClock>(time));
}

ScopedClock::~ScopedClock() { SetClock(previous_); }

} // namespace platform::sys
