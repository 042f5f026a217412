#include "platform/sys/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace platform::sys {

namespace {

constexpr int kDefaultWaitMs = 10'000;

// The process /proc/locks names as holding a whole-file lock on the file
// `status` describes; 0 when none is listed.
long HolderOf(const struct stat& status)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters carry "->".
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, device;
        fields >> number >> kind;
        if (kind == "->") continue;
        fields >> mode >> access >> pid >> device;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (inode != status.st_ino || major != ::major(status.st_dev) || minor != ::minor(status.st_dev)) continue;
        long holder = 0;
        std::from_chars(pid.data(), pid.data() + pid.size(), holder);
        return holder;
    }
    return 0;
}

} // namespace

int ExclusiveFileLock::DefaultWaitMs()
{
    if (const char* text = std::getenv("BEACON_LOCK_WAIT_MS")) {
        int ms = 0;
        const char* end = text + std::char_traits<char>::length(text);
        if (auto [at, ec] = std::from_chars(text, end, ms); ec == std::errc() && at == end && ms >= 0) return ms;
    }
    return kDefaultWaitMs;
}

ExclusiveFileLock::ExclusiveFileLock(const std::string& path, int waitMs)
{
    // No link is followed: the lock file is the file at its own place.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error_ = Win32ErrorFromErrno(errno);
        return;
    }
    owner_ = static_cast<int>(::getpid());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs < 0 ? DefaultWaitMs() : waitMs);
    // A holder normally lets go within milliseconds: look often at first,
    // then less often, so a long wait costs little.
    auto pause = std::chrono::microseconds(200);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EINTR) continue;
        if (why != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            error_ = why == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : Win32ErrorFromErrno(why);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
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

std::string ExclusiveFileLock::HeldText(const std::string& path)
{
    std::string text = "the lock file " + path + " is held";
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0)
        if (const long holder = HolderOf(status)) text += " by process " + std::to_string(holder);
    return text;
}

} // namespace platform::sys
