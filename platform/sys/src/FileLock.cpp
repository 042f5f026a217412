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
    owner_ = static_cast<int>(::getpid());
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
    if (fd_ < 0) return;
    // Closing alone would leave the lock held while a forked child still has
    // the file open; only the process that took it lets it go for all.
    if (static_cast<int>(::getpid()) == owner_) ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

} // namespace platform::sys
