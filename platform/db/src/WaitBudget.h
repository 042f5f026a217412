#pragma once
// How long a handle waits for another program's lock. Each statement of a
// long read may wait its turn behind a writer that commits over and over;
// waited statement by statement, such a read never ends while the writer
// goes on. So the waits of one action (a read or write the clinic asked for)
// add up: time spent since the last wait without waiting pays back as much
// waiting, and a wait that brings what is owed to the limit gives up, ending
// its statement with the engine's busy error, which the caller reports as
// any other database failure. The next action begins with the whole limit,
// however long the one before waited.
#include <chrono>

namespace platform::db::detail {

class WaitBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaitBudget(Clock::duration limit) : limit_(limit) {}

    // The engine found the file locked, the `attempt`-th time in one wait (0
    // when the wait begins), at `now`: how long to sleep before it tries
    // again, or zero to give up.
    Clock::duration next(int attempt, Clock::time_point now);
    // A new action begins: nothing is owed.
    void begin() { owed_ = Clock::duration::zero(); }

private:
    Clock::duration limit_;
    Clock::duration owed_{};      // waiting not yet paid back
    Clock::time_point resumes_{}; // when the last sleep given ends
};

// A busy handler for sqlite3_busy_handler whose argument is a WaitBudget.
int waitWithinBudget(void* budget, int attempt);

} // namespace platform::db::detail
