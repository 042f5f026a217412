#pragma once
// An exclusive lock held on a lock file of its own while the object lives,
// for a step of several reads and writes that other processes, and other
// objects of this process, must not interleave with. The file is made when
// missing and left in place. The lock goes with the process however that
// ends, and is let go explicitly when the object ends, so a child forked
// meanwhile (which shares the open file) keeps no one out. Not for nesting: a second lock on the same file in one thread waits
// for the first.
#include "platform/sys/WinError.h"

#include <string>

namespace platform::sys {

class ExclusiveFileLock {
public:
    // Waits until the lock on `path` is had.
    explicit ExclusiveFileLock(const std::string& path);
    // Waits at most `timeoutMs` (negative: without end); after that Error()
    // is ERROR_LOCK_VIOLATION and nothing is held, so that a holder that
    // stopped (a debugger, a hung share) is told rather than waited for.
    ExclusiveFileLock(const std::string& path, int timeoutMs);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    // ERROR_SUCCESS while held, else why it could not be had (the folder
    // cannot be written, the path is a folder, ...).
    DWORD Error() const { return error_; }

private:
    int fd_ = -1;
    int owner_ = 0; // the process that took the lock
    DWORD error_ = ERROR_SUCCESS;
};

} // namespace platform::sys
