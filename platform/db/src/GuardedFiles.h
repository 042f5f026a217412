#pragma once
// A file layer under every handle the process opens. The main database file
// of a handle given a guard asks it as each transaction of the handle takes
// its first lock on the file, and when the guard says no the transaction
// does not begin: nothing of the file is read, and no journal is looked at,
// made or rolled back. So a holder that lost the database to another
// workstation, whose locks it does not see, never reads that workstation's
// live journal as a hot one, nor writes a journal of its own beside it.
#include <sqlite3.h>

namespace platform::db::detail {

class FileGuard {
public:
    // Whether the handle may touch its database file now.
    virtual bool mayTouch() = 0;

protected:
    ~FileGuard() = default;
};

class GuardedFiles {
public:
    // Puts the layer under every handle the process opens from now on (once).
    static void install();
    // Guards the main database file of `db` (opened since install) by
    // `guard`; null takes the guard away. The guard outlives the handle.
    static void guard(sqlite3* db, FileGuard* guard);
    // The result a transaction refused by its guard ends with.
    static constexpr int kRefused = SQLITE_IOERR_LOCK;
};

} // namespace platform::db::detail
