#pragma once
// Commits whose change is in the database file although a call after their
// commit point failed. In the rollback journal's DELETE mode the commit is
// the journal's removal, and the engine then syncs its folder
// (synchronous = EXTRA) and lets its lock on the file down; when that sync,
// or that unlock (a read lock or an unlock a share fails as it drops), or
// the answer to the removal itself fails, no journal is left to take the
// change back and the next read finds it. Such a commit is done, not
// failed: told failed, a caller saving again would store the change twice.
// The database layer syncs the folder once more, which makes the change
// last unless that fails too, and tells the failed call here, for the
// program's error log. This holds for the commits of a transaction
// (Connection::commitTrans), of a batch written back outside one and of a
// statement run outside one; a script (Connection::executeScript) that
// fails so is still told failed, since its statements after that commit
// were never run.
#include "platform/db/DbError.h"

namespace platform::db {

// Told of each such commit: `note` carries the engine's code of the failed
// call (SQLITE_IOERR_DIR_FSYNC for the folder's sync) and the operation; its
// description names the failure and says whether syncing the folder again
// made the change last, and systemError is that second sync's error where
// it failed too. Called on the thread of the commit.
using UnsyncedCommitLog = void (*)(const Error& note);

// Sets where such commits are told (none: they are done and told nowhere);
// returns the one set before.
UnsyncedCommitLog setUnsyncedCommitLog(UnsyncedCommitLog log);

} // namespace platform::db
