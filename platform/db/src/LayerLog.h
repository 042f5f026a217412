#pragma once
// A log the program sets for what the database layer tells it (unsynced
// commits, refusals): one function, set and asked from any thread.
#include <atomic>

#include "platform/db/DbError.h"

namespace platform::db::detail {

class LayerLog {
public:
    using Log = void (*)(const Error& told);
    // Sets the log (none: nowhere); returns the one set before.
    Log set(Log log) { return log_.exchange(log); }
    void tell(const Error& told) const
    {
        if (const Log log = log_.load()) log(told);
    }

private:
    std::atomic<Log> log_{nullptr};
};

} // namespace platform::db::detail
