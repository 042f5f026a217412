#include "testing/DatabaseFileFaults.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/db/LayeredFile.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "testing/UnsyncedNames.h"

#include <unistd.h>

namespace beacon::testing {

namespace {

using platform::sys::FileOperation;

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs faultable{};
sqlite3_io_methods methods{};

// The engine's file, followed in memory by the underlying layer's.
struct File {
    sqlite3_file base;
    const char* path; // the engine keeps it valid while the file is open
    bool syncsFolder; // a journal made anew: the underlying layer syncs its folder at its first sync
    bool database;    // a main database file
    std::uint64_t opened; // the how-manieth open of the process it was
    int injected;         // the errno a DatabaseCallFault failed its last call with, or 0
};

using Layer = platform::db::LayeredFile<File>;
File* Of(sqlite3_file* file) { return Layer::Of(file); }
sqlite3_file* Real(sqlite3_file* file) { return Layer::Below(file); }

// The opens of the process, and those before the share's last reconnect
// (ReconnectShare), whose handles answer with `droppedError`.
std::atomic<std::uint64_t> opens{0};
std::atomic<std::uint64_t> droppedUpTo{0};
std::atomic<int> droppedError{0};
std::atomic<DroppedLocks> droppedLocks{DroppedLocks::Kept};

bool Dropped(sqlite3_file* f)
{
    return droppedError.load() != 0 && Layer::Of(f)->opened <= droppedUpTo.load();
}

// The engine's result for a fault the seam gives, or SQLITE_OK.
int Injected(FileOperation operation, const char* path, int ioError)
{
    if (!path) return SQLITE_OK;
    const DWORD error = platform::sys::InjectedFileFault(operation, path);
    if (error == ERROR_SUCCESS) return SQLITE_OK;
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? SQLITE_FULL : ioError;
}

std::mutex lockLetGoMutex;
LockLetGo lockLetGo;
DatabaseRead databaseRead;
DatabaseCallFault databaseCallFault;

// The hook set for a scope, or an empty one.
template <class Hook>
Hook hookOf(const Hook& set)
{
    std::lock_guard lock(lockLetGoMutex);
    return set;
}

template <class Hook>
void setHook(Hook& slot, Hook hook)
{
    std::lock_guard lock(lockLetGoMutex);
    slot = std::move(hook);
}

// The errno a DatabaseCallFault fails the call with (noted as the file's
// last error, and as the thread's, which the engine reads after a removal), or 0.
int CallFault(sqlite3_file* f, DatabaseCall call, int level = 0)
{
    File* file = f ? Of(f) : nullptr;
    if (file) file->injected = 0;
    const char* path = file ? file->path : nullptr;
    const DatabaseCallFault hook = hookOf(databaseCallFault);
    const int err = hook && path ? hook(call, path, level) : 0;
    if (err != 0) {
        if (file) file->injected = err;
        errno = err;
    }
    return err;
}

// The engine's answer to a lock refused with `err`, as its own file layer gives it.
int LockFailure(int err)
{
    switch (err) {
    case EACCES:
    case EAGAIN:
    case ETIMEDOUT:
    case EBUSY:
    case EINTR:
    case ENOLCK: return SQLITE_BUSY;
    case EPERM: return SQLITE_PERM;
    default: return SQLITE_IOERR_LOCK;
    }
}

int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (CallFault(f, DatabaseCall::Write)) return SQLITE_IOERR_WRITE;
    if (int rc = Injected(FileOperation::Write, Of(f)->path, SQLITE_IOERR_WRITE)) return rc;
    if (Dropped(f)) return SQLITE_IOERR_WRITE;
    if (Of(f)->path) UnsyncedNames::Process().Overwriting(Of(f)->path, offset, amount);
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (CallFault(f, DatabaseCall::Truncate)) return SQLITE_IOERR_TRUNCATE;
    if (int rc = Injected(FileOperation::Write, Of(f)->path, SQLITE_IOERR_TRUNCATE)) return rc;
    if (Dropped(f)) return SQLITE_IOERR_TRUNCATE;
    if (Of(f)->path) UnsyncedNames::Process().Overwriting(Of(f)->path, size, -1);
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags)
{
    if (CallFault(f, DatabaseCall::Sync)) return SQLITE_IOERR_FSYNC;
    if (int rc = Injected(FileOperation::Write, Of(f)->path, SQLITE_IOERR_FSYNC)) return rc;
    if (Dropped(f)) return SQLITE_IOERR_FSYNC;
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    if (rc != SQLITE_OK || !Of(f)->path) return rc;
    if (Of(f)->syncsFolder) {
        Of(f)->syncsFolder = false;
        UnsyncedNames::Process().FolderSynced(platform::sys::DirectoryOf(Of(f)->path));
    }
    UnsyncedNames::Process().FileSynced(Of(f)->path);
    return rc;
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    if (CallFault(f, DatabaseCall::Read)) return SQLITE_IOERR_READ;
    if (Dropped(f)) return SQLITE_IOERR_READ;
    if (Of(f)->database && Of(f)->path)
        if (const DatabaseRead hook = hookOf(databaseRead); hook && hook(Of(f)->path)) return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    if (CallFault(f, DatabaseCall::Size)) return SQLITE_IOERR_FSTAT;
    if (Dropped(f)) return SQLITE_IOERR_FSTAT;
    return Real(f)->pMethods->xFileSize(Real(f), size);
}

int FileControl(sqlite3_file* f, int op, void* arg)
{
    if (op == SQLITE_FCNTL_LAST_ERRNO && (Of(f)->injected != 0 || Dropped(f))) {
        *static_cast<int*>(arg) = Of(f)->injected != 0 ? Of(f)->injected : droppedError.load();
        return SQLITE_OK;
    }
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}

int Lock(sqlite3_file* f, int level)
{
    if (const int err = CallFault(f, DatabaseCall::Lock, level)) return LockFailure(err);
    if (Dropped(f) && droppedLocks.load() == DroppedLocks::Refused) return SQLITE_IOERR_LOCK;
    return Real(f)->pMethods->xLock(Real(f), level);
}

int CheckReservedLock(sqlite3_file* f, int* out)
{
    if (CallFault(f, DatabaseCall::CheckReservedLock)) return SQLITE_IOERR_CHECKRESERVEDLOCK;
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}

int Unlock(sqlite3_file* f, int level)
{
    if (Dropped(f) && droppedLocks.load() != DroppedLocks::Kept) return SQLITE_IOERR_UNLOCK;
    const int err = CallFault(f, DatabaseCall::Unlock, level);
    const int rc = Real(f)->pMethods->xUnlock(Real(f), level);
    if (err != 0) return level == SQLITE_LOCK_SHARED ? SQLITE_IOERR_RDLOCK : SQLITE_IOERR_UNLOCK;
    if (rc != SQLITE_OK || !Of(f)->database || !Of(f)->path) return rc;
    if (const LockLetGo hook = hookOf(lockLetGo)) hook(Of(f)->path, level);
    return rc;
}

int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    if (CallFault(f, DatabaseCall::ShmMap)) return SQLITE_IOERR_SHMMAP;
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}

int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    // Letting a lock go never fails on the index: the engine takes no answer from it.
    if ((flags & SQLITE_SHM_LOCK) && CallFault(f, DatabaseCall::ShmLock)) return SQLITE_IOERR_SHMLOCK;
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}

int Open(sqlite3_vfs*, const char* path, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = Of(f);
    file->path = path;
    file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->opened = ++opens;
    file->injected = 0;
    const bool made = path && (flags & SQLITE_OPEN_CREATE) && ::access(path, F_OK) != 0;
    file->syncsFolder =
        (flags & SQLITE_OPEN_CREATE) && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
    const int rc = underlying->xOpen(underlying, path, Real(f), flags, outFlags);
    if (rc == SQLITE_OK && made) UnsyncedNames::Process().Created(path);
    if (rc == SQLITE_OK && path) UnsyncedNames::Process().WrittenInPlace(path);
    // The engine closes a file whose methods are set, even after a failed open.
    file->base.pMethods = Real(f)->pMethods ? &methods : nullptr;
    return rc;
}

// The folder's sync that the engine asks with a removal (its commit in
// DELETE mode at synchronous EXTRA) goes through the platform's own, so the
// file seam may fail it and the record of unsynced names sees it. Its
// failure, whatever its cause (a full disk too), is told as the engine's
// own file layer tells it, after the removal.
int Delete(sqlite3_vfs*, const char* path, int syncFolder)
{
    const DatabaseCallFault hook = hookOf(databaseCallFault);
    if (const int err = hook && path ? hook(DatabaseCall::Delete, path, 0) : 0) {
        if (err == ENOENT) underlying->xDelete(underlying, path, 0);
        errno = err;
        return err == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_IOERR_DELETE;
    }
    if (int rc = Injected(FileOperation::Delete, path, SQLITE_IOERR_DELETE)) return rc;
    const int rc = underlying->xDelete(underlying, path, 0);
    if (rc != SQLITE_OK || !syncFolder || !path) return rc;
    return platform::sys::SyncDirectoryOf(path) == ERROR_SUCCESS ? SQLITE_OK : SQLITE_IOERR_DIR_FSYNC;
}

} // namespace

ScopedLockLetGo::ScopedLockLetGo(LockLetGo hook) { setHook(lockLetGo, std::move(hook)); }

ScopedLockLetGo::~ScopedLockLetGo() { setHook(lockLetGo, LockLetGo()); }

ScopedDatabaseRead::ScopedDatabaseRead(DatabaseRead hook) { setHook(databaseRead, std::move(hook)); }

ScopedDatabaseRead::~ScopedDatabaseRead() { setHook(databaseRead, DatabaseRead()); }

ScopedDatabaseCallFault::ScopedDatabaseCallFault(DatabaseCallFault hook) { setHook(databaseCallFault, std::move(hook)); }

ScopedDatabaseCallFault::~ScopedDatabaseCallFault() { setHook(databaseCallFault, DatabaseCallFault()); }

const char* DatabaseCallName(DatabaseCall call)
{
    switch (call) {
    case DatabaseCall::Read: return "Read";
    case DatabaseCall::Write: return "Write";
    case DatabaseCall::Truncate: return "Truncate";
    case DatabaseCall::Sync: return "Sync";
    case DatabaseCall::Size: return "Size";
    case DatabaseCall::Lock: return "Lock";
    case DatabaseCall::Unlock: return "Unlock";
    case DatabaseCall::CheckReservedLock: return "CheckReservedLock";
    case DatabaseCall::ShmMap: return "ShmMap";
    case DatabaseCall::ShmLock: return "ShmLock";
    case DatabaseCall::Delete: return "Delete";
    }
    return "?";
}

void ReconnectShare(int error, DroppedLocks locks)
{
    droppedUpTo = opens.load();
    droppedLocks = locks;
    droppedError = error;
}

void MountShareAnew(const std::string& folder, int error, DroppedLocks locks)
{
    ReconnectShare(error, locks);
    std::vector<std::filesystem::directory_entry> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry);
    for (const auto& file : files) {
        const std::filesystem::path anew = file.path().string() + ".mounted-anew";
        std::filesystem::copy_file(file.path(), anew, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(anew, file.status().permissions());
        std::filesystem::rename(anew, file.path());
    }
}

void UseFaultableDatabaseFiles()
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
        methods.xFileControl = FileControl;
        methods.xLock = Lock;
        methods.xUnlock = Unlock;
        methods.xCheckReservedLock = CheckReservedLock;
        methods.xShmMap = ShmMap;
        methods.xShmLock = ShmLock;
        // Everything else (names, time, randomness, libraries) as the underlying layer does it.
        faultable = *underlying;
        faultable.pNext = nullptr;
        faultable.zName = "beacon-test-faults";
        faultable.szOsFile = static_cast<int>(sizeof(File)) + underlying->szOsFile;
        faultable.xOpen = Open;
        faultable.xDelete = Delete;
        sqlite3_vfs_register(&faultable, 1);
    });
}

} // namespace beacon::testing
