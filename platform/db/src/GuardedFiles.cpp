#include "platform/db/src/GuardedFiles.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/db/LayeredFile.h"

namespace platform::db::detail {

namespace {

// The file control by which a handle's guard reaches its main database file
// through whatever layers lie above this one.
constexpr int kGuardControl = 0x42454143; // "BEAC"
// The files the engine keeps beside a main file, by the suffix of their names.
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal"};

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs guarded{};
sqlite3_io_methods mainMethods{};
sqlite3_io_methods journalMethods{};

// A main database file or its rollback journal, followed in memory by the
// layer below's file.
struct File {
    sqlite3_file base;
    std::atomic<FileGuard*> guard; // a main file's own
    const char* path;              // kept valid by the engine while the file is open
    int level;                     // the lock a main file holds
};

using Layer = LayeredFile<File>;

// The guards of the handles on each main file, by its name: a journal and
// its removal ask the guard of the file it belongs to.
std::mutex namesMutex;
std::multimap<std::string, FileGuard*>& guardsByName()
{
    static auto* map = new std::multimap<std::string, FileGuard*>;
    return *map;
}

void forget(const char* path, FileGuard* guard)
{
    if (!path || !guard) return;
    auto [from, to] = guardsByName().equal_range(path);
    for (auto it = from; it != to; ++it)
        if (it->second == guard) {
            guardsByName().erase(it);
            return;
        }
}

// The guard of the main file `journal` (a rollback journal or a
// write-ahead log) belongs to, or null; under namesMutex.
FileGuard* guardOfJournal(const char* journal)
{
    if (!journal) return nullptr;
    const std::size_t length = std::strlen(journal);
    for (const char* suffix : kJournalSuffixes) {
        const std::size_t size = std::strlen(suffix);
        if (length <= size || std::strcmp(journal + length - size, suffix) != 0) continue;
        const auto it = guardsByName().find(std::string(journal, length - size));
        return it == guardsByName().end() ? nullptr : it->second;
    }
    return nullptr;
}

// Whether the guard of the main file `journal` belongs to lets it be
// written (no guard: yes).
bool journalMayBeWritten(const char* journal)
{
    std::lock_guard lock(namesMutex);
    FileGuard* guard = guardOfJournal(journal);
    return !guard || guard->mayTouchWithinMoment();
}

void doubtJournal(const char* journal)
{
    std::lock_guard lock(namesMutex);
    if (FileGuard* guard = guardOfJournal(journal)) guard->doubt();
}

// A call the layer below failed: the share may have dropped or hung.
bool failedOnTheShare(int rc)
{
    return (rc & 0xFF) == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ && rc != GuardedFiles::kRefused;
}

bool mayWrite(sqlite3_file* f)
{
    File* file = Layer::Of(f);
    if (f->pMethods == &journalMethods) return journalMayBeWritten(file->path);
    FileGuard* guard = file->guard.load();
    return !guard || guard->mayTouchWithinMoment();
}

int noted(sqlite3_file* f, int rc)
{
    if (!failedOnTheShare(rc)) return rc;
    File* file = Layer::Of(f);
    if (f->pMethods == &journalMethods) {
        if (file->path) doubtJournal(file->path);
    } else if (FileGuard* guard = file->guard.load()) {
        guard->doubt();
    }
    return rc;
}

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return noted(f, Layer::Read(f, buffer, amount, offset));
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (!mayWrite(f)) return GuardedFiles::kRefused;
    return noted(f, Layer::Write(f, buffer, amount, offset));
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (!mayWrite(f)) return GuardedFiles::kRefused;
    return noted(f, Layer::Truncate(f, size));
}
int Sync(sqlite3_file* f, int flags)
{
    if (!mayWrite(f)) return GuardedFiles::kRefused;
    return noted(f, Layer::Sync(f, flags));
}

// The shared lock begins every transaction, before its first read and its
// look for a hot journal; the exclusive lock taken straight from it puts a
// journal found hot back.
int Lock(sqlite3_file* f, int level)
{
    File* file = Layer::Of(f);
    if (FileGuard* guard = file->guard.load()) {
        if (level == SQLITE_LOCK_SHARED && !guard->mayTouchWithinMoment()) return GuardedFiles::kRefused;
        if (level == SQLITE_LOCK_EXCLUSIVE && file->level == SQLITE_LOCK_SHARED && !guard->mayTouch())
            return GuardedFiles::kRefused;
    }
    const int rc = Layer::Lock(f, level);
    if (rc == SQLITE_OK) file->level = level;
    return rc;
}
// With a write-ahead log the shared lock on the file is kept from one
// transaction to the next: each begins with a lock on the log's index.
int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    FileGuard* guard = Layer::Of(f)->guard.load();
    if ((flags & SQLITE_SHM_LOCK) && guard && !guard->mayTouchWithinMoment()) return GuardedFiles::kRefused;
    return Layer::ShmLock(f, offset, n, flags);
}
int Unlock(sqlite3_file* f, int level)
{
    const int rc = Layer::Unlock(f, level);
    if (rc == SQLITE_OK) Layer::Of(f)->level = level;
    return rc;
}
int Close(sqlite3_file* f)
{
    File* file = Layer::Of(f);
    if (f->pMethods == &mainMethods) {
        std::lock_guard lock(namesMutex);
        forget(file->path, file->guard.exchange(nullptr));
    }
    return Layer::Close(f);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    if (op != kGuardControl) return Layer::FileControl(f, op, arg);
    File* file = Layer::Of(f);
    auto* guard = static_cast<FileGuard*>(arg);
    std::lock_guard lock(namesMutex);
    forget(file->path, file->guard.exchange(guard));
    if (guard && file->path) guardsByName().emplace(file->path, guard);
    return SQLITE_OK;
}

int Open(sqlite3_vfs*, const char* path, sqlite3_file* f, int flags, int* outFlags)
{
    const bool main = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // Other files than these (temporary ones, a super-journal) are the layer below's own.
    if (!main && !(flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)))
        return underlying->xOpen(underlying, path, f, flags, outFlags);
    File* file = Layer::Of(f);
    new (&file->guard) std::atomic<FileGuard*>(nullptr);
    file->path = path;
    file->level = SQLITE_LOCK_NONE;
    const int rc = underlying->xOpen(underlying, path, Layer::Below(f), flags, outFlags);
    // The engine closes a file whose methods are set, even after a failed open.
    file->base.pMethods = Layer::Below(f)->pMethods ? (main ? &mainMethods : &journalMethods) : nullptr;
    return rc;
}

// The journal's removal ends a commit or a rollback: once the hold is lost
// it stays where it is, since under its name may be another workstation's.
int Delete(sqlite3_vfs*, const char* path, int syncFolder)
{
    if (!journalMayBeWritten(path)) return GuardedFiles::kRefused;
    const int rc = underlying->xDelete(underlying, path, syncFolder);
    if (path && failedOnTheShare(rc)) doubtJournal(path);
    return rc;
}

} // namespace

void GuardedFiles::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        underlying = sqlite3_vfs_find(nullptr);
        mainMethods = Layer::Methods();
        mainMethods.xClose = Close;
        mainMethods.xRead = Read;
        mainMethods.xWrite = Write;
        mainMethods.xTruncate = Truncate;
        mainMethods.xSync = Sync;
        mainMethods.xLock = Lock;
        mainMethods.xShmLock = ShmLock;
        mainMethods.xUnlock = Unlock;
        mainMethods.xFileControl = FileControl;
        journalMethods = Layer::Methods();
        journalMethods.xRead = Read;
        journalMethods.xWrite = Write;
        journalMethods.xTruncate = Truncate;
        journalMethods.xSync = Sync;
        // Everything else (names, time, randomness, libraries) as the layer below does it.
        guarded = *underlying;
        guarded.pNext = nullptr;
        guarded.zName = "beacon-guarded-files";
        guarded.szOsFile = static_cast<int>(sizeof(File)) + underlying->szOsFile;
        guarded.xOpen = Open;
        guarded.xDelete = Delete;
        sqlite3_vfs_register(&guarded, 1);
    });
}

void GuardedFiles::guard(sqlite3* db, FileGuard* guard)
{
    sqlite3_file_control(db, "main", kGuardControl, guard);
}

} // namespace platform::db::detail
