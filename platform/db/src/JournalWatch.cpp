#include "platform/db/src/JournalWatch.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/db/LayeredFile.h"

namespace platform::db::detail {

namespace {

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs watching{};
sqlite3_io_methods methods{};

// The commit this thread runs. The engine syncs a commit's database file
// and removes its journal in the thread of the commit, before the commit
// returns. A rollback that follows a commit syncs the file and removes the
// journal too, but it reads the journal's content back first, which a
// commit never does (it looks only past the journal's end before syncing
// it): a call of that commit failed, here or in a layer above this one.
struct Watch {
    sqlite3* db = nullptr;
    std::string database;
    std::string journal;
    bool undoing = false; // a call on the database file or its journal failed, or the journal was read back
    bool synced = false;  // the database file was synced before that
    bool removed = false;
    sqlite3_file* log = nullptr;    // the write-ahead log it wrote a commit frame to, and where
    sqlite3_int64 commitFrame = -1;
};
thread_local Watch watch;

// A main database file, its rollback journal or its write-ahead log,
// followed in memory by the layer below's file.
struct File {
    sqlite3_file base;
    const char* path; // kept valid by the engine while the file is open
};
using Layer = LayeredFile<File>;

// Notes the result of a call on `f`: a failure on the watched commit's files.
int noted(sqlite3_file* f, int rc)
{
    const char* path = Layer::Of(f)->path;
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ && path && !watch.database.empty() &&
        (watch.database == path || watch.journal == path))
        watch.undoing = true;
    return rc;
}

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    const int rc = Layer::Read(f, buffer, amount, offset);
    const char* path = Layer::Of(f)->path;
    if (rc == SQLITE_OK && path && !watch.journal.empty() && watch.journal == path) watch.undoing = true;
    return noted(f, rc);
}
// A write-ahead log's name beside the watched commit's database file.
bool isWatchedLog(const char* path)
{
    static constexpr std::string_view kLog = "-wal";
    const std::string_view name = path ? path : "";
    return !watch.database.empty() && name.size() == watch.database.size() + kLog.size() &&
           name.starts_with(watch.database) && name.ends_with(kLog);
}

// In a write-ahead log, a frame's header is written on its own: 24 bytes
// past the log's 32-byte header, whose second word, the database's size
// after the commit, is not 0 only in a commit's last frame.
constexpr int kFrameHeader = 24;
constexpr sqlite3_int64 kLogHeader = 32;
bool isCommitFrameHeader(const void* buffer, int amount, sqlite3_int64 offset)
{
    if (amount != kFrameHeader || offset < kLogHeader) return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    const int rc = noted(f, Layer::Write(f, buffer, amount, offset));
    if (rc == SQLITE_OK && isWatchedLog(Layer::Of(f)->path) && isCommitFrameHeader(buffer, amount, offset)) {
        watch.log = f;
        watch.commitFrame = offset;
    }
    return rc;
}

// A commit in a write-ahead log is made once the log's index takes its
// frames; a commit that failed after writing its commit frame (the log's
// sync, the index's mapping) is rolled back, and the next write there
// overwrites its frames. But a commit frame left whole in the log would be
// found by the next start's recovery of the log after a crash, and a change
// told failed stored after all. So as the commit lets the log's write lock
// go, the index is looked at: a commit frame it does not hold has its
// header cleared, which ends what a recovery takes before it.
constexpr int kLogWriteLock = 0;
void clearCommitFrameLeftOut(sqlite3_file* db)
{
    sqlite3_file* log = watch.log;
    const sqlite3_int64 offset = watch.commitFrame;
    watch.log = nullptr;
    watch.commitFrame = -1;
    volatile void* index = nullptr;
    if (Layer::ShmMap(db, 0, 32768, 0, &index) != SQLITE_OK || !index) return;
    // The index's header: the page size at byte 14, its last frame at byte 16.
    const auto* header = static_cast<const volatile unsigned char*>(index);
    std::uint16_t pageSizeCode = 0;
    std::uint32_t lastFrame = 0;
    std::memcpy(&pageSizeCode, const_cast<const unsigned char*>(header) + 14, sizeof pageSizeCode);
    std::memcpy(&lastFrame, const_cast<const unsigned char*>(header) + 16, sizeof lastFrame);
    const sqlite3_int64 pageSize = (pageSizeCode & 0xfe00) + ((pageSizeCode & 0x0001) << 16);
    if (pageSize == 0) return;
    const sqlite3_int64 frame = (offset - kLogHeader) / (kFrameHeader + pageSize) + 1;
    if (frame <= lastFrame) return; // in the index: made
    static constexpr unsigned char cleared[kFrameHeader] = {};
    if (Layer::Write(log, cleared, kFrameHeader, offset) == SQLITE_OK) Layer::Sync(log, SQLITE_SYNC_NORMAL);
}

int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    const char* path = Layer::Of(f)->path;
    if (flags == (SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE) && offset == kLogWriteLock && watch.log && path &&
        watch.database == path)
        clearCommitFrameLeftOut(f);
    return Layer::ShmLock(f, offset, n, flags);
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) { return noted(f, Layer::Truncate(f, size)); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return noted(f, Layer::FileSize(f, size)); }
int Lock(sqlite3_file* f, int level) { return noted(f, Layer::Lock(f, level)); }
int Sync(sqlite3_file* f, int flags)
{
    const int rc = noted(f, Layer::Sync(f, flags));
    const char* path = Layer::Of(f)->path;
    if (rc == SQLITE_OK && !watch.undoing && path && !watch.database.empty() && watch.database == path)
        watch.synced = true;
    return rc;
}

int Open(sqlite3_vfs*, const char* path, sqlite3_file* f, int flags, int* outFlags)
{
    // Other files than these are the layer below's own.
    if (!(flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)))
        return underlying->xOpen(underlying, path, f, flags, outFlags);
    Layer::Of(f)->path = path;
    const int rc = underlying->xOpen(underlying, path, Layer::Below(f), flags, outFlags);
    // The engine closes a file whose methods are set, even after a failed open.
    f->pMethods = Layer::Below(f)->pMethods ? &methods : nullptr;
    return rc;
}

// A removal that then fails only at the sync of its folder has removed the
// name all the same; one that fails otherwise is looked at while the
// engine still holds its lock, so no other program's journal can be there.
int Delete(sqlite3_vfs*, const char* path, int syncFolder)
{
    const int rc = underlying->xDelete(underlying, path, syncFolder);
    if (!path || watch.journal.empty() || watch.journal != path || !watch.synced || watch.undoing) return rc;
    int exists = 1;
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_DIR_FSYNC ||
        (underlying->xAccess(underlying, path, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && !exists))
        watch.removed = true;
    return rc;
}

} // namespace

void JournalWatch::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        underlying = sqlite3_vfs_find(nullptr);
        methods = Layer::Methods();
        methods.xRead = Read;
        methods.xWrite = Write;
        methods.xTruncate = Truncate;
        methods.xSync = Sync;
        methods.xFileSize = FileSize;
        methods.xLock = Lock;
        methods.xShmLock = ShmLock;
        // Everything else (names, time, randomness, libraries) as the layer
        // below does it.
        watching = *underlying;
        watching.pNext = nullptr;
        watching.zName = "beacon-journal-watch";
        watching.szOsFile = static_cast<int>(sizeof(File)) + underlying->szOsFile;
        watching.xOpen = Open;
        watching.xDelete = Delete;
        sqlite3_vfs_register(&watching, 1);
    });
}

void JournalWatch::begin(sqlite3* db, const std::string& journal)
{
    static constexpr std::string_view kSuffix = "-journal";
    watch.db = db;
    watch.journal = journal;
    watch.database = journal.size() > kSuffix.size() && journal.ends_with(kSuffix)
                         ? journal.substr(0, journal.size() - kSuffix.size())
                         : std::string();
    watch.undoing = false;
    watch.synced = false;
    watch.removed = false;
    watch.log = nullptr;
    watch.commitFrame = -1;
}

bool JournalWatch::removed(sqlite3* db) { return watch.db == db && watch.removed; }

} // namespace platform::db::detail
