#include "platform/sys/FileLock.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::sys {

ExclusiveFileLock::ExclusiveFileLock(const std::string& path) : ExclusiveFileLock(path, -1) {}

ExclusiveFileLock::ExclusiveFileLock(const std::string& path, int timeoutMs)
{
    // No link is followed: the lock file is the file at its own place.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error_ = Win32ErrorFromErrno(errno);
        return;
    }
    owner_ = static_cast<int>(::getpid());
    // Tried without waiting, again after short pauses until the time is up.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (::flock(fd_, timeoutMs < 0 ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (errno == EWOULDBLOCK) errno = EAGAIN; // ERROR_LOCK_VIOLATION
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
