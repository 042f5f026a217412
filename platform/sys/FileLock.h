#pragma once
// An exclusive lock held on a lock file of its own while the object lives,
// for a step of several reads and writes that other processes, and other
// objects of this process, must not interleave with. The file is made when
// missing and left in place. The lock goes with the process however that
// ends, and is let go explicitly when the object ends, so a child forked
// meanwhile (which shares the open file) keeps no one out. Not for nesting: a second lock on the same file in one thread waits
// for the first.
//
// The wait is bounded: a holder that is stopped (a debugger, a hung share)
// holds its lock for good without ending, and a wait with no end would hang
// everyone after it with no word. Past the bound the lock is not had and
// Error() says so; the caller tells which file is held and by whom.
#include "platform/sys/WinError.h"

#include <string>

namespace platform::sys {

class ExclusiveFileLock {
public:
    // The longest a lock is waited for unless the caller says otherwise:
    // 10 seconds, or the milliseconds in the environment variable
    // BEACON_LOCK_WAIT_MS when set (tests of whole programs shorten it).
    static int DefaultWaitMs();

    // Waits until the lock on `path` is had, at most `waitMs` milliseconds
    // (a negative value: DefaultWaitMs()).
    explicit ExclusiveFileLock(const std::string& path, int waitMs = -1);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    // ERROR_SUCCESS while held; ERROR_LOCK_VIOLATION when another holder
    // kept it past the wait; else why it could not be had (the folder
    // cannot be written, the path is a folder, ...).
    DWORD Error() const { return error_; }

    // For messages: "the lock file <path> is held by process <pid>" (the
    // process as the system names it, or without it where it cannot be told).
    static std::string HeldText(const std::string& path);

private:
    int fd_ = -1;
    int owner_ = 0; // the process that took the lock
    DWORD error_ = ERROR_SUCCESS;
};

} // namespace platform::sys
