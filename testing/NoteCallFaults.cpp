/*
 * Defines C library calls under their own names and makes one chosen call fail once when it
 * touches the notes folder. The open wrapper sorts each new descriptor by its path, so that write,
 * fsync and fdatasync, which see only a number, can tell a note from its folder; the renames judge
 * by path. Calls that neither the fault nor the DroppedHandles check refuses go on to the real
 * function.
 */
#include "testing/NoteCallFaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "testing/DroppedHandles.h"

namespace beacon::testing {

namespace {

// The fault in place; read by the calls of every thread.
std::atomic<bool> armed{false};
std::atomic<bool> struck{false};
std::mutex faultMutex;
std::string folder;
NoteCall failing = NoteCall::Create;
int failWith = EIO;

// What each descriptor below the bound is: 1 a file in the notes folder, 2 that folder.
constexpr int kDescriptors = 4096;
// Zero means not tracked. That also holds for files opened before the fault was armed, so later
// writes to them do not strike.
std::atomic<unsigned char> kinds[kDescriptors];

bool InFolder(const char* path, bool* isFolder)
{
    std::lock_guard lock(faultMutex);
    const std::string text = path ? path : "";
    *isFolder = text == folder;
    // The character after the folder must be a slash: with folder /t/notes, /t/notes/a is inside,
    // while /t/notes2/a has a 2 at index 8 and is not.
    return *isFolder || (text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0 &&
                         text[folder.size()] == '/');
}

// Fails the call when it is the armed one, once.
bool Strikes(NoteCall call)
{
    // The kind is compared first, so other calls do not use up the fault; the exchange then lets
    // just one thread win when several arrive together.
    if (failing != call || struck.exchange(true)) return false;
    errno = failWith;
    return true;
}

// RTLD_NEXT looks past this definition to the next one in search order; a plain call by name would
// come back here without end.
template <typename F> F Next(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

int Opened(const char* path, int flags, int fd)
{
    detail::HandleOpened(fd, path);
    if (fd < 0 || fd >= kDescriptors) return fd;
    bool isFolder = false;
    kinds[fd] = armed && InFolder(path, &isFolder) ? (isFolder || (flags & O_DIRECTORY) ? 2 : 1) : 0;
    return fd;
}

// An open through the C library's `name`, its mode taken from `args`
// where the flags ask for one.
int OpenThrough(const char* name, const char* path, int flags, va_list args)
{
    bool isFolder = false;
    // Counts as a creation even if the file is already there, and fails before the real open, so
    // no file is made.
    if (armed && (flags & O_CREAT) && InFolder(path, &isFolder) && Strikes(NoteCall::Create)) return -1;
    const mode_t mode = flags & (O_CREAT | O_TMPFILE) ? va_arg(args, mode_t) : 0;
    return Opened(path, flags, Next<int (*)(const char*, int, ...)>(name)(path, flags, mode));
}

unsigned char KindOf(int fd) { return fd >= 0 && fd < kDescriptors ? kinds[fd].load() : 0; }

} // namespace

ScopedNoteCallFault::ScopedNoteCallFault(const std::string& notesFolder, NoteCall call, int error)
{
    {
        std::lock_guard lock(faultMutex);
        folder = notesFolder;
        failing = call;
        failWith = error;
    }
    struck = false;
    // Raised last, so that a thread which sees it also sees the folder, call and error set above.
    armed = true;
}

ScopedNoteCallFault::~ScopedNoteCallFault() { armed = false; }

bool ScopedNoteCallFault::Struck() const { return struck; }

} // namespace beacon::testing

using beacon::testing::NoteCall;
using namespace beacon::testing;

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = OpenThrough("open", path, flags, args);
    va_end(args);
    return fd;
}

// The same call under its large-file name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (detail::HandleDropped(fd)) return -1;
    if (armed && KindOf(fd) == 1 && Strikes(NoteCall::Write)) return -1;
    return real(fd, data, size);
}

int fsync(int fd)
{
    static const auto real = Next<int (*)(int)>("fsync");
    if (detail::HandleDropped(fd)) return -1;
    if (armed && KindOf(fd) == 1 && Strikes(NoteCall::Flush)) return -1;
    if (armed && KindOf(fd) == 2 && Strikes(NoteCall::FolderSync)) return -1;
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = Next<int (*)(int)>("fdatasync");
    if (detail::HandleDropped(fd)) return -1;
    if (armed && KindOf(fd) == 1 && Strikes(NoteCall::Flush)) return -1;
    return real(fd);
}

int rename(const char* from, const char* to)
{
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    bool isFolder = false;
    // Only the old name is checked. A struck rename returns before the real call, so both names
    // stay as they were.
    if (armed && InFolder(from, &isFolder) && Strikes(NoteCall::Rename)) return -1;
    return real(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    bool isFolder = false;
    if (armed && InFolder(from, &isFolder) && Strikes(NoteCall::Rename)) return -1;
    return real(fromFolder, from, toFolder, to, flags);
}

int close(int fd)
{
    static const auto real = Next<int (*)(int)>("close");
    // Cleared before the real close, after which the number may be handed to another thread's open
    // and marked anew.
    if (fd >= 0 && fd < kDescriptors) kinds[fd] = 0;
    detail::HandleClosed(fd);
    return real(fd);
}

} // extern "C"
