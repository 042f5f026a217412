#include "platform/db/src/JournalWatch.h"

#include <mutex>

namespace platform::db::detail {

namespace {

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs watching{};

// The commit this thread runs. The engine removes a commit's journal in
// the thread of the commit, before the commit returns.
struct Watch {
    sqlite3* db = nullptr;
    std::string journal;
    bool removed = false;
};
thread_local Watch watch;

int Open(sqlite3_vfs*, const char* path, sqlite3_file* file, int flags, int* outFlags)
{
    return underlying->xOpen(underlying, path, file, flags, outFlags);
}

// A removal that then fails only at the sync of its folder has removed the
// name all the same.
int Delete(sqlite3_vfs*, const char* path, int syncFolder)
{
    const int rc = underlying->xDelete(underlying, path, syncFolder);
    if ((rc == SQLITE_OK || rc == SQLITE_IOERR_DIR_FSYNC) && path && !watch.journal.empty() && watch.journal == path)
        watch.removed = true;
    return rc;
}

} // namespace

void JournalWatch::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        underlying = sqlite3_vfs_find(nullptr);
        // Everything else (names, time, randomness, libraries) as the layer
        // below does it; a file is that layer's own.
        watching = *underlying;
        watching.pNext = nullptr;
        watching.zName = "beacon-journal-watch";
        watching.xOpen = Open;
        watching.xDelete = Delete;
        sqlite3_vfs_register(&watching, 1);
    });
}

void JournalWatch::begin(sqlite3* db, const std::string& journal)
{
    watch.db = db;
    watch.journal = journal;
    watch.removed = false;
}

bool JournalWatch::removed(sqlite3* db) { return watch.db == db && watch.removed; }

} // namespace platform::db::detail
