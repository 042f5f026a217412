#pragma once
// Whether a commit removed its own rollback journal, seen as the engine
// removes it, while it still holds its lock on the database file. After
// a commit whose folder sync failed, the journal's name alone cannot tell:
// once the engine has let its lock go, another program's write may have
// put its own journal under that name. So every handle the process opens
// goes through a file layer of ours that passes each call on and, on the
// thread of a commit, notes the removal of that commit's journal.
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
    // removal of that journal is noted.
    static void begin(sqlite3* db, const std::string& journal);
    // Whether, since the last begin in this thread (on `db`), this thread
    // removed `db`'s journal.
    static bool removed(sqlite3* db);
};

} // namespace platform::db::detail
