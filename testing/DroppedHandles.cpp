/*
 * Makes chosen open descriptors answer file calls with an errno, by defining functions under the C
 * library's own names that ask HandleDropped first and otherwise pass the call on.
 * DropHandlesUnder marks the descriptors open at that moment in a table indexed by descriptor
 * number, with the device and inode each stood for, and HandleClosed clears the mark. A second
 * table marks the descriptors whose calls the scoped hook hears of, and HandleOpened keeps it
 * current for files opened later. The hook runs before the drop is looked up, so a hook that drops
 * the handles fails the very call it was told of.
 */
#include "testing/DroppedHandles.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace beacon::testing {

namespace {

constexpr int kDescriptors = 4096;

// The descriptors dropped, with the file each was open on then: a
// descriptor closed behind the stand-ins (inside the C library) and given
// to another file answers again.
struct Dropped {
    std::atomic<bool> on{false};
    dev_t device = 0;
    ino_t inode = 0;
};
Dropped dropped[kDescriptors];
std::atomic<bool> anyDropped{false};
// One errno for the whole process: a later DropHandlesUnder also changes what the handles dropped
// earlier answer.
std::atomic<int> droppedError{0};

// The folder whose calls are told to the hook (ScopedHandleCalls), and the
// descriptors open on files under it.
std::mutex watchMutex;
std::string watchedFolder;
std::function<void()> watchHook;
std::atomic<bool> watching{false};
std::atomic<bool> watched[kDescriptors];
thread_local bool inHook = false;

std::string Canonical(const std::string& folder)
{
    std::error_code ec;
    return std::filesystem::weakly_canonical(folder, ec).string();
}

// A match must end at a slash: "/a/b" holds "/a/b/c", but neither "/a/bc" nor "/a/b" itself.
bool Under(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Calls `each` with every descriptor of the process open on a file under
// `folder` (canonical).
template <class Each>
void ForEachUnder(const std::string& folder, Each each)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are no numbers, numbers beyond the tables, and the descriptor
        // of this listing itself.
        if (*end != '\0' || fd < 0 || fd >= kDescriptors || fd == ::dirfd(fds)) continue;
        char target[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::string(entry->d_name)).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (Under(target, folder)) each(static_cast<int>(fd));
    }
    ::closedir(fds);
}

// Tells the hook of a call on a file under the watched folder.
void Tell()
{
    if (inHook) return;
    std::function<void()> hook;
    {
        // Copied under the lock but called outside it: the hook may open files, and HandleOpened
        // takes the same mutex.
        std::lock_guard lock(watchMutex);
        hook = watchHook;
    }
    if (!hook) return;
    inHook = true;
    hook();
    inHook = false;
}

void TellCallOn(int fd)
{
    if (watching && fd >= 0 && fd < kDescriptors && watched[fd]) Tell();
}

} // namespace

// The C library's own `name`, behind the stand-in.
template <typename F> F Next(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

void DropHandlesUnder(const std::string& folder, int error)
{
    droppedError = error;
    ForEachUnder(Canonical(folder), [](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return;
        dropped[fd].device = st.st_dev;
        dropped[fd].inode = st.st_ino;
        dropped[fd].on = true;
    });
    anyDropped = true;
}

void EndHandleDrops()
{
    anyDropped = false;
    for (Dropped& d : dropped) d.on = false;
}

ScopedHandleCalls::ScopedHandleCalls(const std::string& folder, std::function<void()> hook)
{
    // The destructor leaves its marks behind, so those of an earlier scope are cleared here.
    for (std::atomic<bool>& w : watched) w = false;
    const std::string canonical = Canonical(folder);
    ForEachUnder(canonical, [](int fd) { watched[fd] = true; });
    std::lock_guard lock(watchMutex);
    watchedFolder = canonical;
    watchHook = std::move(hook);
    watching = true;
}

ScopedHandleCalls::~ScopedHandleCalls()
{
    watching = false;
    std::lock_guard lock(watchMutex);
    watchHook = nullptr;
}

namespace detail {

bool HandleDropped(int fd)
{
    TellCallOn(fd);
    if (!anyDropped || fd < 0 || fd >= kDescriptors || !dropped[fd].on) return false;
    struct stat st {};
    // A descriptor that fstat refuses loses its mark too, and the real call then reports the error
    // itself.
    if (::fstat(fd, &st) != 0 || st.st_dev != dropped[fd].device || st.st_ino != dropped[fd].inode) {
        dropped[fd].on = false;
        return false;
    }
    // Set last, since the hook and fstat above may have changed errno.
    errno = droppedError;
    return true;
}

void HandleOpened(int fd, const char* path)
{
    if (!watching || fd < 0 || fd >= kDescriptors || !path) return;
    bool under = false;
    {
        std::lock_guard lock(watchMutex);
        under = Under(path[0] == '/' ? Canonical(path) : Canonical(std::filesystem::absolute(path).string()),
                      watchedFolder);
    }
    // Written for files outside the folder as well, which clears a mark left by the number's
    // previous file.
    watched[fd] = under;
    if (under) Tell();
}

void HandleClosed(int fd)
{
    if (fd < 0 || fd >= kDescriptors) return;
    dropped[fd].on = false;
    watched[fd] = false;
}

} // namespace detail

} // namespace beacon::testing

using beacon::testing::Next;
using beacon::testing::detail::HandleDropped;

extern "C" {

ssize_t read(int fd, void* data, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
    if (HandleDropped(fd)) return -1;
    return real(fd, data, size);
}

ssize_t pread(int fd, void* data, size_t size, off_t offset)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    if (HandleDropped(fd)) return -1;
    return real(fd, data, size, offset);
}

ssize_t pread64(int fd, void* data, size_t size, off_t offset)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
    if (HandleDropped(fd)) return -1;
    return real(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (HandleDropped(fd)) return -1;
    return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    if (HandleDropped(fd)) return -1;
    return real(fd, data, size, offset);
}

int ftruncate(int fd, off_t size)
{
    static const auto real = Next<int (*)(int, off_t)>("ftruncate");
    if (HandleDropped(fd)) return -1;
    return real(fd, size);
}

int ftruncate64(int fd, off_t size)
{
    static const auto real = Next<int (*)(int, off_t)>("ftruncate64");
    if (HandleDropped(fd)) return -1;
    return real(fd, size);
}

} // extern "C"
