/*
 * Holds the single hook for notes on unsynced commits: setUnsyncedCommitLog installs it and
 * returns what set gives, tellUnsyncedCommit passes notes on.
 */
#include "platform/db/UnsyncedCommits.h"

#include "platform/db/src/LayerLog.h"
#include "platform/db/src/Session.h"

namespace platform::db {

namespace {

detail::LayerLog unsyncedCommitLog;

} // namespace

UnsyncedCommitLog setUnsyncedCommitLog(UnsyncedCommitLog log) { return unsyncedCommitLog.set(log); }

namespace detail {

void tellUnsyncedCommit(const Error& note) { unsyncedCommitLog.tell(note); }

} // namespace detail

} // namespace platform::db
