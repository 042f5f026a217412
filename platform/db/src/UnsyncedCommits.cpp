#include "platform/db/UnsyncedCommits.h"

#include <atomic>

#include "platform/db/src/Session.h"

namespace platform::db {

namespace {

std::atomic<UnsyncedCommitLog> unsyncedCommitLog{nullptr};

} // namespace

UnsyncedCommitLog setUnsyncedCommitLog(UnsyncedCommitLog log) { return unsyncedCommitLog.exchange(log); }

namespace detail {

void tellUnsyncedCommit(const Error& note)
{
    if (const UnsyncedCommitLog log = unsyncedCommitLog.load()) log(note);
}

} // namespace detail

} // namespace platform::db
