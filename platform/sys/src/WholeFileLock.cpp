#include "platform/sys/WholeFileLock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace platform::sys {

namespace {

bool locksPerProcess() { return std::getenv("BEACON_TEST_LOCKS_PER_PROCESS") != nullptr; }

// The locks of this process when each process keeps its own: the file held
// by each descriptor that holds one.
std::mutex heldMutex;
std::map<int, std::pair<dev_t, ino_t>>& held()
{
    static std::map<int, std::pair<dev_t, ino_t>> map;
    return map;
}

} // namespace

int TryLockWholeFile(int fd)
{
    if (!locksPerProcess()) return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
    std::lock_guard lock(heldMutex);
    for (const auto& [heldFd, heldFile] : held())
        if (heldFile == file) return heldFd == fd ? 0 : EWOULDBLOCK;
    held()[fd] = file;
    return 0;
}

void UnlockWholeFile(int fd)
{
    {
        std::lock_guard lock(heldMutex);
        if (held().erase(fd) != 0) return;
    }
    ::flock(fd, LOCK_UN);
}

} // namespace platform::sys
