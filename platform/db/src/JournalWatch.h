#pragma once
// Whether a commit passed its commit point: in the rollback journal's
// DELETE mode, the removal of its own journal, after the database file was
// synced, seen as the engine removes it while it still holds its lock on
// the database file. After a commit that failed at a later call (the sync
// of the journal's folder, an unlock or a read lock a share failed), the
// journal's name alone cannot tell: once the engine has let its lock go,
// another program's write may have put its own journal under that name,
// and a rollback removes the journal too. So every handle the process
// opens goes through a file layer of ours that passes each call on and, on
// the thread of a commit, notes the sync of that commit's database file and
// then the removal of its journal. A removal that the layer below answers
// with an error is looked at: a journal gone (the call made although its
// answer was lost, as a share's client retrying it can tell) was removed.
// With a write-ahead log (another program may set one), a commit is made
// once the log's index takes its frames; the layer clears the commit frame
// of a commit that failed after writing it, before the log's write lock
// goes, so that no recovery of the log after a crash makes it stored.
#include <sqlite3.h>

#include <string>

namespace platform::db::detail {

class JournalWatch {
public:
    // Puts the watching layer under every handle the process opens from
    // now on (once), over the layer in place until then.
    static void install();
    // Called as a commit on `db`, whose journal is `journal`, begins, in
    // its thread: from now on, until the next begin there, this thread's
    // sync of the database file and removal of that journal are noted.
    static void begin(sqlite3* db, const std::string& journal);
    // Whether, since the last begin in this thread (on `db`), this thread
    // synced `db`'s database file and then removed its journal.
    static bool removed(sqlite3* db);
};

} // namespace platform::db::detail
