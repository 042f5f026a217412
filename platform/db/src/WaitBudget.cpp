#include "platform/db/src/WaitBudget.h"

#include <algorithm>
#include <array>
#include <thread>

namespace platform::db::detail {

namespace {

// Short sleeps first, since most locks are held for a moment only.
constexpr std::array<std::chrono::milliseconds::rep, 12> kSleeps = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

} // namespace

WaitBudget::Clock::duration WaitBudget::next(int attempt, Clock::time_point now)
{
    // Sleeps are owed as they are given; time past the end of the last one
    // was spent trying again (within a wait) or working (before a new one).
    const Clock::duration past = std::max(now - resumes_, Clock::duration::zero());
    owed_ = attempt == 0 ? std::max(owed_ - past, Clock::duration::zero()) : owed_ + past;
    if (owed_ >= limit_) {
        resumes_ = now;
        return Clock::duration::zero();
    }
    const auto step = std::chrono::milliseconds(kSleeps[std::min<std::size_t>(static_cast<std::size_t>(attempt),
                                                                                kSleeps.size() - 1)]);
    const Clock::duration sleep = std::min<Clock::duration>(step, limit_ - owed_);
    owed_ += sleep;
    resumes_ = now + sleep;
    return sleep;
}

int waitWithinBudget(void* budget, int attempt)
{
    const WaitBudget::Clock::duration sleep =
        static_cast<WaitBudget*>(budget)->next(attempt, WaitBudget::Clock::now());
    if (sleep <= WaitBudget::Clock::duration::zero()) return 0;
    std::this_thread::sleep_for(sleep);
    return 1;
}

} // namespace platform::db::detail
