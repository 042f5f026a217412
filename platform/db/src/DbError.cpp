#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <atomic>

#include "platform/db/RefusalLog.h"
#include "platform/sys/WinError.h"

namespace platform::db {

bool isDiskFull(const DbError& error)
{
    return (error.nativeError() & 0xFF) == SQLITE_FULL || error.systemError() == ERROR_DISK_FULL ||
           error.systemError() == ERROR_HANDLE_DISK_FULL;
}

DWORD causeOf(const Error& error)
{
    const int primary = error.nativeError & 0xFF;
    if (primary == SQLITE_FULL || error.systemError == ERROR_DISK_FULL || error.systemError == ERROR_HANDLE_DISK_FULL)
        return ERROR_DISK_FULL;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || error.systemError == ERROR_SHARING_VIOLATION ||
        error.systemError == ERROR_LOCK_VIOLATION)
        return ERROR_SHARING_VIOLATION;
    if (error.systemError != 0) return error.systemError;
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_CORRUPT ||
        primary == SQLITE_NOTADB)
        return ERROR_GEN_FAILURE;
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM) return ERROR_ACCESS_DENIED;
    return 0;
}

namespace {

// Failures noted in the process: full disks, other programs' locks, other
// failures, and the steps' own file failures among them.
enum Kind { kDiskFull, kHeld, kOther, kFile };
std::atomic<std::uint64_t> noted[4];
// The cause of the newest other failure, and of the newest file failure.
std::atomic<DWORD> newestOther{0};
std::atomic<DWORD> newestFile{0};

} // namespace

void noteFailure(const Error& error)
{
    const DWORD cause = causeOf(error);
    if (cause == 0) return;
    if (cause == ERROR_DISK_FULL) {
        ++noted[kDiskFull];
    } else if (cause == ERROR_SHARING_VIOLATION) {
        ++noted[kHeld];
    } else {
        newestOther = cause;
        ++noted[kOther];
    }
}

void noteFileFailure(DWORD systemError)
{
    Error error;
    error.systemError = systemError;
    if (causeOf(error) == 0) return;
    newestFile = causeOf(error);
    ++noted[kFile];
    noteFailure(error);
}

FailureWatch::FailureWatch()
{
    for (std::size_t i = 0; i < seen_.size(); ++i) seen_[i] = noted[i];
}

DWORD FailureWatch::cause() const
{
    if (noted[kDiskFull] != seen_[kDiskFull]) return ERROR_DISK_FULL;
    if (noted[kHeld] != seen_[kHeld]) return ERROR_SHARING_VIOLATION;
    if (noted[kOther] != seen_[kOther]) return newestOther;
    return 0;
}

DWORD FailureWatch::fileCause() const
{
    // A database file not proven the one in use is told as such too.
    const DWORD any = cause();
    if (any == ERROR_DISK_FULL || any == ERROR_SHARING_VIOLATION || any == kNotProvenCause) return any;
    return noted[kFile] != seen_[kFile] ? newestFile.load() : 0;
}

} // namespace platform::db
