#pragma once
// Faults in the database's own file writes. From the first call on, every
// database file the process opens goes through a file layer of the tests'
// own, which asks the file seam (platform/sys/FileFaults.h) before each
// write, flush or cut of a file (FileOperation::Write, the file's path as
// `from`) and each delete (FileOperation::Delete): a fault fails that call as
// a full disk (ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL) or a failing medium
// (any other error) would, and the sync of the folder the engine asks with a
// removal (FileOperation::SyncFolder). New files, writes, syncs and that
// folder sync are noted in the record of unsynced names (UnsyncedNames.h),
// so a power cut (FileCallFaults.h) undoes the engine's name changes and
// writes not made last.
// Without a fault it passes every call on. It stays
// for the life of the process, since open handles use it. Link
// beacon_testing_database_faults.
#include <functional>
#include <string>

namespace beacon::testing {

void UseFaultableDatabaseFiles();

// Called, in the engine's thread, each time the engine has let its lock on
// a database file (a main file, not a journal) go down to `level`
// (SQLITE_LOCK_SHARED or SQLITE_LOCK_NONE): another program's step run
// there happens in the moment between the engine's lock and what its
// caller does next. Process-wide; set for a scope.
using LockLetGo = std::function<void(const std::string& database, int level)>;

class ScopedLockLetGo {
public:
    explicit ScopedLockLetGo(LockLetGo hook);
    ~ScopedLockLetGo();
    ScopedLockLetGo(const ScopedLockLetGo&) = delete;
    ScopedLockLetGo& operator=(const ScopedLockLetGo&) = delete;
};

// Called, in the engine's thread, before each read of a database file (a
// main file, not a journal): another workstation's step run there lands in
// the middle of what the engine is reading. True fails that read as a
// failing medium or share does (an I/O error). Process-wide; set for a scope.
using DatabaseRead = std::function<bool(const std::string& database)>;

class ScopedDatabaseRead {
public:
    explicit ScopedDatabaseRead(DatabaseRead hook);
    ~ScopedDatabaseRead();
    ScopedDatabaseRead(const ScopedDatabaseRead&) = delete;
    ScopedDatabaseRead& operator=(const ScopedDatabaseRead&) = delete;
};

// The calls the engine makes on a database file, its rollback journal or
// its write-ahead log (and the log's index), and a removal of one.
enum class DatabaseCall { Read, Write, Truncate, Sync, Size, Lock, Unlock, CheckReservedLock, ShmMap, ShmLock, Delete };

const char* DatabaseCallName(DatabaseCall call);

// Called, in the engine's thread, before each such call with the file's
// path (and, for Lock and Unlock, the level asked): an errno fails the call
// as the engine's own file layer fails it on that errno (a lock that EACCES,
// EAGAIN or ENOLCK keeps out is busy; the errno is the file's last error),
// 0 lets it run. A failed unlock lets the lock go all the same (a client
// that lost its connection holds no lock on the server); a removal failed
// with ENOENT is made, its answer lost, as a share's client retrying it
// tells. Process-wide; set for a scope.
using DatabaseCallFault = std::function<int(DatabaseCall call, const std::string& path, int level)>;

class ScopedDatabaseCallFault {
public:
    explicit ScopedDatabaseCallFault(DatabaseCallFault hook);
    ~ScopedDatabaseCallFault();
    ScopedDatabaseCallFault(const ScopedDatabaseCallFault&) = delete;
    ScopedDatabaseCallFault& operator=(const ScopedDatabaseCallFault&) = delete;
};

// What a share's client answers to the lock calls of a handle opened
// before it dropped its connection: it keeps them (the locks are this
// workstation's own and hold), refuses each unlock, or refuses each lock
// and unlock (an I/O error, the errno `error` of ReconnectShare).
enum class DroppedLocks { Kept, UnlockRefused, Refused };

// The share's client drops its connection and reconnects by itself, as a
// share mounted to reconnect does: from now on every database file the
// process opened before (a main file or a journal) answers each read,
// write, sync, cut and size with an I/O error whose errno (the engine's
// SQLITE_FCNTL_LAST_ERRNO) is `error`, and its lock calls as `locks` says,
// until it is closed; the files opened anew by their names answer. 0 makes
// every handle answer again. Process-wide; the tests' file layer must lie
// below the program's for the program to see it (UseFaultableDatabaseFiles
// before the first database is opened).
void ReconnectShare(int error, DroppedLocks locks = DroppedLocks::Kept);

// As ReconnectShare, and the share is mounted anew at the same place (by
// hand or by an automounter): each file in `folder` is then another file
// to the system (new numbers) with the same content.
void MountShareAnew(const std::string& folder, int error, DroppedLocks locks = DroppedLocks::Kept);

} // namespace beacon::testing
