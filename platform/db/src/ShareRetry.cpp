/*
 * Calls an attempt over and over, sleeping before each try, until it succeeds, the wait budget is
 * spent or the program's end is announced.
 */
#include "platform/db/ShareRetry.h"

#include <cerrno>
#include <thread>

#include "platform/db/src/WaitBudget.h"
#include "platform/sys/ProgramEnd.h"

namespace platform::db {

bool handleDropped(int err) { return err == EIO || err == ENOTCONN || err == ESTALE; }

bool tryAgainWhileShareReconnects(const std::function<bool()>& attempt)
{
    detail::WaitBudget budget(kShareRetryBudget);
    for (int n = 0; !platform::sys::ProgramEndAnnounced(); ++n) {
        const detail::WaitBudget::Clock::duration sleep = budget.next(n, detail::WaitBudget::Clock::now());
        // Zero means the budget is spent, so it gives up without another attempt.
        if (sleep <= detail::WaitBudget::Clock::duration::zero()) return false;
        std::this_thread::sleep_for(sleep);
        if (attempt()) return true;
    }
    return false;
}

} // namespace platform::db
