#include "WriterTemporaries.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::storage::detail {

namespace {

constexpr std::string_view c_mark = ".beacon-";

std::string Prefix(std::string_view base) { return "." + std::string(base) + std::string(c_mark); }

// Takes one or more decimal digits from the front of `text`.
bool TakeDigits(std::string_view& text)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    text.remove_prefix(n);
    return n > 0;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `dirFd` is still the file open as `fd`.
bool NameIsFile(int dirFd, const char* name, int fd)
{
    struct stat byName {}, byFd{};
    return ::fstatat(dirFd, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &byFd) == 0 && SameInode(byName, byFd);
}

} // namespace

bool IsTemporaryName(std::string_view name, std::string_view base)
{
    const std::string prefix = Prefix(base);
    if (name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    if (!TakeDigits(name) || name.empty() || name.front() != '-') return false;
    name.remove_prefix(1);
    return TakeDigits(name) && name.empty();
}

int CreateTemporary(const std::string& dir, const std::string& base, std::string& made)
{
    static std::atomic<unsigned> counter{0};
    const std::string stem = dir + "/" + Prefix(base) + std::to_string(::getpid()) + "-";
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -errno;
    int result = -EEXIST;
    for (int attempt = 0; attempt <= 100 && result == -EEXIST; ++attempt) {
        std::string name = stem + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            result = -errno;
            continue;
        }
        // Another writer's removal may take the new file between its
        // creation and the lock: it holds the lock then, or the name is gone
        // by the time the lock is ours, and a new name is tried. A medium
        // without locks leaves the file unlocked, and removals never take it.
        const bool lockedByOther = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (lockedByOther || !NameIsFile(dirFd, name.substr(dir.size() + 1).c_str(), fd)) {
            ::close(fd);
            continue;
        }
        made = std::move(name);
        result = fd;
    }
    ::close(dirFd);
    return result;
}

void RemoveAbandonedTemporaries(const std::string& dir, const std::string& base)
{
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    const int dirFd = ::dirfd(listing);
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (!IsTemporaryName(name, base)) continue;
        // Looked at before it is opened, so no device or pipe is opened.
        struct stat seen {};
        if (::fstatat(dirFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) || seen.st_nlink != 1 ||
            seen.st_uid != user)
            continue;
        const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // Its writer holds the lock while it runs. Once the lock is ours the
        // name must still be this file: removed and made anew meanwhile, it
        // is another writer's.
        if (::fstat(fd, &opened) == 0 && SameInode(seen, opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(dirFd, name, fd))
            ::unlinkat(dirFd, name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

} // namespace platform::storage::detail
