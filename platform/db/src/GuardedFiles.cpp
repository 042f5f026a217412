#include "platform/db/src/GuardedFiles.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/db/LayeredFile.h"
#include "platform/db/ShareRetry.h"
#include "platform/db/src/LastSeen.h"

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
    // A main file's: how it was opened, the file its name gave then, and,
    // once it was opened anew, the layer below's file of that open (in
    // place of the one that follows this struct).
    int flags;
    LastSeen::Identity identity;
    bool seen;    // counted among the handles on that file (LastSeen)
    bool checked; // proven on the database the process has open by its name (continuesOnOpen)
    sqlite3_file* reopened;
    // A call on the main file failed as on a handle the share's client
    // dropped when it reconnected (handleDropped), or one on another file
    // did since it was opened (drops): the file is opened anew (openAnew)
    // unless its log's index was mapped (a write-ahead log).
    bool stale;
    std::uint64_t dropsSeen;
    bool mapped;
};

// How many calls on the database files of the process failed as on a
// dropped handle: a client that dropped one dropped every handle it had.
std::atomic<std::uint64_t> drops{0};

using Layer = LayeredFile<File>;

// The layer below's file a main file's calls go to: the one of its last open.
sqlite3_file* below(sqlite3_file* f)
{
    File* file = Layer::Of(f);
    return file->reopened ? file->reopened : Layer::Below(f);
}
template <auto Method, class... Args>
auto down(sqlite3_file* f, Args... args)
{
    sqlite3_file* file = below(f);
    return (file->pMethods->*Method)(file, args...);
}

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

// The name of the main file `journal` (a rollback journal or a
// write-ahead log) belongs to, or "".
std::string mainOfJournal(const char* journal)
{
    if (!journal) return {};
    const std::size_t length = std::strlen(journal);
    for (const char* suffix : kJournalSuffixes) {
        const std::size_t size = std::strlen(suffix);
        if (length > size && std::strcmp(journal + length - size, suffix) == 0)
            return std::string(journal, length - size);
    }
    return {};
}

// The guard of the main file `journal` belongs to, or null; under namesMutex.
FileGuard* guardOfJournal(const char* journal)
{
    const std::string main = mainOfJournal(journal);
    if (main.empty()) return nullptr;
    const auto it = guardsByName().find(main);
    return it == guardsByName().end() ? nullptr : it->second;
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
    const bool journal = f->pMethods == &journalMethods;
    if (!journal) {
        if (FileGuard* guard = file->guard.load()) guard->doubt();
    } else if (file->path) {
        doubtJournal(file->path);
    }
    int err = 0;
    if (down<&sqlite3_io_methods::xFileControl>(f, SQLITE_FCNTL_LAST_ERRNO, static_cast<void*>(&err)) == SQLITE_OK &&
        handleDropped(err)) {
        ++drops;
        if (!journal) file->stale = true;
    }
    return rc;
}

// The file `path` names now; false where it names none.
bool identityOf(const char* path, LastSeen::Identity& out)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) return false;
    out = {st.st_dev, st.st_ino};
    return true;
}

// Whether `fresh`, a handle opened anew on the file `now` in place of the
// main file `file`, is on the database the process held: the same file,
// or one whose header and size are as the process last saw them (the share
// mounted anew gives new numbers), which it counts as from then on.
bool continuesDatabase(File* file, sqlite3_file* fresh, LastSeen::Identity now)
{
    if (now == file->identity) return true;
    unsigned char header[LastSeen::kHeaderSize] = {};
    sqlite3_int64 size = -1;
    return file->seen && fresh->pMethods->xRead(fresh, header, LastSeen::kHeaderSize, 0) == SQLITE_OK &&
           fresh->pMethods->xFileSize(fresh, &size) == SQLITE_OK &&
           LastSeen::movedOnto(file->path, file->identity, now, header, size);
}

// Opens the main file `f` anew, as it was opened, in place of a handle the
// share's client dropped: only while its guard proves the hold still this
// process's now (so no other workstation has had the file since), and the
// file's name gives, before and after, the file it was opened on or one
// that proves to be the same database by what it holds (continuesDatabase).
// The new handle takes the lock `keep` (none, or the shared one the engine
// holds: no write is in its middle) before the old one lets go of it, so
// that lock never lapses; the old one's lock, whatever it was, goes with
// it. Else the handle stays as it was: kRefused where the hold is not this
// process's, its record cannot be read now or the file is not proven the
// database (the guard told so), another error where the file is not opened
// anew for another cause (no hold guards it, its name gives nothing now).
int openAnew(sqlite3_file* f, int keep)
{
    File* file = Layer::Of(f);
    const std::uint64_t seen = drops.load();
    FileGuard* guard = file->guard.load();
    if (!guard || !guard->held()) return SQLITE_IOERR;
    if (!guard->mayReopen()) return GuardedFiles::kRefused;
    LastSeen::Identity before, after;
    if (!identityOf(file->path, before)) return SQLITE_IOERR;
    auto* fresh = static_cast<sqlite3_file*>(sqlite3_malloc(underlying->szOsFile));
    if (!fresh) return SQLITE_IOERR_NOMEM;
    std::memset(fresh, 0, static_cast<std::size_t>(underlying->szOsFile));
    int outFlags = 0;
    int rc = underlying->xOpen(underlying, file->path, fresh, file->flags, &outFlags);
    if (rc == SQLITE_OK && (!identityOf(file->path, after) || !(after == before))) rc = SQLITE_IOERR;
    if (rc == SQLITE_OK && keep != SQLITE_LOCK_NONE) rc = fresh->pMethods->xLock(fresh, keep);
    const bool unproven = rc == SQLITE_OK && !continuesDatabase(file, fresh, after);
    if (rc != SQLITE_OK || unproven) {
        if (fresh->pMethods) fresh->pMethods->xClose(fresh);
        sqlite3_free(fresh);
        if (!unproven) return rc == GuardedFiles::kRefused ? SQLITE_IOERR : rc;
        guard->refuseUnproven();
        return GuardedFiles::kRefused;
    }
    sqlite3_file* old = below(f);
    old->pMethods->xClose(old);
    if (file->reopened) sqlite3_free(file->reopened);
    file->reopened = fresh;
    if (!(after == file->identity)) file->checked = true; // proven by continuesDatabase
    file->identity = after;
    file->level = keep;
    file->stale = false;
    file->dropsSeen = seen;
    return SQLITE_OK;
}

// Whether the main file `f`, opened by its name and guarded by a hold, is
// on the database the process has open by that name, before its first
// transaction (LastSeen::continuesOnOpen): a file opened after the share
// was mounted anew is proven so by what it holds, as one opened anew is.
// Where it is not, the guard is told (refuseUnproven).
bool provenOnOpen(sqlite3_file* f)
{
    File* file = Layer::Of(f);
    FileGuard* guard = file->guard.load();
    if (file->checked || !file->seen || !guard || !guard->held()) return true;
    unsigned char header[LastSeen::kHeaderSize] = {};
    sqlite3_int64 size = -1;
    if (down<&sqlite3_io_methods::xRead>(f, header, LastSeen::kHeaderSize, sqlite3_int64{0}) != SQLITE_OK ||
        down<&sqlite3_io_methods::xFileSize>(f, &size) != SQLITE_OK)
        return true; // its own calls answer for it
    if (!LastSeen::continuesOnOpen(file->path, file->identity, header, size)) {
        guard->refuseUnproven();
        return false;
    }
    file->checked = true;
    return true;
}

// A read `rc` of a main file that failed on a dropped handle is made again
// (`again`) on the file opened anew, while the engine holds no more than a
// shared lock on it: a read, never a write in its middle. Where the guard
// refuses that, the refusal is the read's result.
template <class Call>
int againOnceOpenedAnew(sqlite3_file* f, int rc, Call again)
{
    const File* file = Layer::Of(f);
    if (rc == SQLITE_OK || f->pMethods != &mainMethods || !file->stale || file->mapped ||
        file->level > SQLITE_LOCK_SHARED)
        return rc;
    const int reopened = openAnew(f, file->level);
    if (reopened == GuardedFiles::kRefused) return reopened;
    return reopened == SQLITE_OK ? noted(f, again()) : rc;
}

// What a call that succeeded on a main file showed of it (LastSeen), told by `tell`.
template <class Tell>
int seenIf(sqlite3_file* f, int rc, Tell tell)
{
    const File* file = Layer::Of(f);
    if (rc == SQLITE_OK && f->pMethods == &mainMethods && file->seen) tell(file->path, file->identity);
    return rc;
}

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    const auto read = [&] { return down<&sqlite3_io_methods::xRead>(f, buffer, amount, offset); };
    return seenIf(f, againOnceOpenedAnew(f, noted(f, read()), read),
                  [&](const char* path, LastSeen::Identity file) { LastSeen::read(path, file, buffer, amount, offset); });
}
int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    const auto measure = [&] { return down<&sqlite3_io_methods::xFileSize>(f, size); };
    return seenIf(f, againOnceOpenedAnew(f, noted(f, measure()), measure),
                  [&](const char* path, LastSeen::Identity file) { LastSeen::measured(path, file, *size); });
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (!mayWrite(f)) return GuardedFiles::kRefused;
    return seenIf(f, noted(f, down<&sqlite3_io_methods::xWrite>(f, buffer, amount, offset)),
                  [&](const char* path, LastSeen::Identity file) { LastSeen::wrote(path, file, buffer, amount, offset); });
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (!mayWrite(f)) return GuardedFiles::kRefused;
    return seenIf(f, noted(f, down<&sqlite3_io_methods::xTruncate>(f, size)),
                  [&](const char* path, LastSeen::Identity file) { LastSeen::cut(path, file, size); });
}
int Sync(sqlite3_file* f, int flags)
{
    if (!mayWrite(f)) return GuardedFiles::kRefused;
    return noted(f, down<&sqlite3_io_methods::xSync>(f, flags));
}

// Whether a lock or unlock call that failed (`rc`) on a main file failed
// on a handle the share's client dropped: its errno says so, or another
// call found a drop since the handle was opened. It counts as that drop.
bool lockFailedOnDroppedHandle(sqlite3_file* f, int rc)
{
    if ((rc & 0xFF) != SQLITE_IOERR) return false;
    File* file = Layer::Of(f);
    if (FileGuard* guard = file->guard.load()) guard->doubt();
    int err = 0;
    const bool told = down<&sqlite3_io_methods::xFileControl>(f, SQLITE_FCNTL_LAST_ERRNO, static_cast<void*>(&err)) ==
                          SQLITE_OK &&
                      handleDropped(err);
    if (told && !file->stale) ++drops;
    if (told || file->dropsSeen != drops.load()) file->stale = true;
    return file->stale;
}

// The shared lock begins every transaction, before its first read and its
// look for a hot journal; the exclusive lock taken straight from it puts a
// journal found hot back. A handle that may have been dropped (its own
// call or another's failed so since it was opened: a write's middle whose
// transaction failed, to be rolled back from its journal; an unlock its
// client refused, which leaves it holding a lock no longer there) is
// opened anew as the next transaction begins, whatever lock it held, and
// so is one whose shared lock fails as dropped; where that cannot be done
// now, the old handle answers for itself.
int Lock(sqlite3_file* f, int level)
{
    File* file = Layer::Of(f);
    const bool begins = level == SQLITE_LOCK_SHARED && !file->mapped;
    if (begins && (file->stale || file->dropsSeen != drops.load()))
        if (openAnew(f, SQLITE_LOCK_NONE) == GuardedFiles::kRefused) return GuardedFiles::kRefused;
    if (begins && !provenOnOpen(f)) return GuardedFiles::kRefused;
    if (FileGuard* guard = file->guard.load()) {
        if (level == SQLITE_LOCK_SHARED && !guard->mayTouchWithinMoment()) return GuardedFiles::kRefused;
        if (level == SQLITE_LOCK_EXCLUSIVE && file->level == SQLITE_LOCK_SHARED && !guard->mayTouch())
            return GuardedFiles::kRefused;
    }
    int rc = down<&sqlite3_io_methods::xLock>(f, level);
    if (rc != SQLITE_OK && lockFailedOnDroppedHandle(f, rc) && begins) {
        const int reopened = openAnew(f, SQLITE_LOCK_NONE);
        if (reopened == GuardedFiles::kRefused) return reopened;
        if (reopened == SQLITE_OK) rc = down<&sqlite3_io_methods::xLock>(f, level);
    }
    if (rc == SQLITE_OK) file->level = level;
    return rc;
}
// With a write-ahead log the shared lock on the file is kept from one
// transaction to the next: each begins with a lock on the log's index.
int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    FileGuard* guard = Layer::Of(f)->guard.load();
    if ((flags & SQLITE_SHM_LOCK) && guard && !guard->mayTouchWithinMoment()) return GuardedFiles::kRefused;
    return down<&sqlite3_io_methods::xShmLock>(f, offset, n, flags);
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    Layer::Of(f)->mapped = true;
    return down<&sqlite3_io_methods::xShmMap>(f, region, size, extend, out);
}
// An unlock that fails on a dropped handle is done: the lock went with the
// connection its client dropped. A handle left so without any lock is
// opened anew at once, so that what its client kept goes with the old one;
// else the next transaction opens it anew (Lock).
int Unlock(sqlite3_file* f, int level)
{
    File* file = Layer::Of(f);
    int rc = down<&sqlite3_io_methods::xUnlock>(f, level);
    if (rc != SQLITE_OK && lockFailedOnDroppedHandle(f, rc)) {
        rc = SQLITE_OK;
        if (level == SQLITE_LOCK_NONE && !file->mapped) openAnew(f, SQLITE_LOCK_NONE);
    }
    if (rc == SQLITE_OK) file->level = level;
    return rc;
}
int Close(sqlite3_file* f)
{
    File* file = Layer::Of(f);
    if (f->pMethods == &mainMethods) {
        std::lock_guard lock(namesMutex);
        forget(file->path, file->guard.exchange(nullptr));
    }
    if (file->seen) LastSeen::closed(file->path, file->identity);
    file->seen = false;
    const int rc = down<&sqlite3_io_methods::xClose>(f);
    if (file->reopened) sqlite3_free(file->reopened);
    file->reopened = nullptr;
    return rc;
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    if (op != kGuardControl) return down<&sqlite3_io_methods::xFileControl>(f, op, arg);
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
    file->flags = flags;
    file->identity = {};
    file->seen = false;
    file->checked = false;
    file->reopened = nullptr;
    file->stale = false;
    file->dropsSeen = drops.load();
    file->mapped = false;
    const int rc = underlying->xOpen(underlying, path, Layer::Below(f), flags, outFlags);
    if (rc == SQLITE_OK && main && identityOf(path, file->identity)) {
        LastSeen::opened(path, file->identity);
        file->seen = true;
    }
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
    if (rc == SQLITE_OK) {
        if (const std::string main = mainOfJournal(path); !main.empty()) LastSeen::ended(main);
    }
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
        mainMethods.xFileSize = FileSize;
        mainMethods.xLock = Lock;
        mainMethods.xShmLock = ShmLock;
        mainMethods.xShmMap = ShmMap;
        // The rest go to the handle of the file's last open.
        mainMethods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return down<&sqlite3_io_methods::xCheckReservedLock>(f, out);
        };
        mainMethods.xSectorSize = [](sqlite3_file* f) { return down<&sqlite3_io_methods::xSectorSize>(f); };
        mainMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return down<&sqlite3_io_methods::xDeviceCharacteristics>(f);
        };
        mainMethods.xShmBarrier = [](sqlite3_file* f) { down<&sqlite3_io_methods::xShmBarrier>(f); };
        mainMethods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return down<&sqlite3_io_methods::xShmUnmap>(f, deleteFlag);
        };
        mainMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            return down<&sqlite3_io_methods::xFetch>(f, offset, amount, out);
        };
        mainMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return down<&sqlite3_io_methods::xUnfetch>(f, offset, page);
        };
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
