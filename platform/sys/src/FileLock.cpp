#include "platform/sys/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::sys {

ExclusiveFileLock::ExclusiveFileLock(const std::string& path)
{
    // No link is followed: the lock file is the file at its own place.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error_ = Win32ErrorFromErrno(errno);
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error_ = Win32ErrorFromErrno(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (fd_ >= 0) ::close(fd_); // releases the lock
}

} // namespace platform::sys
