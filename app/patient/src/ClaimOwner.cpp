#include "app/patient/ClaimOwner.h"

#include "platform/registry/Hive.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/sys/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr std::size_t kTokenLength = 16;

bool IsToken(const std::string& token)
{
    return token.size() == kTokenLength && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The file of an owner not yet put in place: "<token>.new".
bool IsUnnamed(const std::string& name)
{
    return name.size() == kTokenLength + 4 && IsToken(name.substr(0, kTokenLength)) &&
           name.compare(kTokenLength, 4, ".new") == 0;
}

// Removes the files that owners killed while making theirs left unnamed.
// Called while owners make their files one at a time, so that every such
// file found is a dead owner's.
void RemoveUnnamed(const std::string& folder)
{
    std::vector<std::string> unnamed;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (IsUnnamed(entry->d_name)) unnamed.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    for (const std::string& name : unnamed) ::unlink((folder + "/" + name).c_str());
}

std::string Hex(const unsigned char* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

// The process's start time in clock ticks since boot, as /proc gives it: with
// the process id it names the process, though its id is used again later.
std::string StartTime()
{
    std::string stat;
    if (platform::sys::ReadWholeFile("/proc/self/stat", stat) != ERROR_SUCCESS) return "?";
    std::size_t at = stat.rfind(')');
    // Field 22; fields 3 on follow the command's closing parenthesis.
    for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
    if (at == std::string::npos) return "?";
    return stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
}

// A lock of the open file on the whole file (F_WRLCK, F_RDLCK or F_UNLCK),
// never waited for. It keeps out every other opening of the file, in this
// process too, and closing another descriptor of the file does not let it go.
bool Lock(int fd, short type)
{
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    int rc = 0;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &whole)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

// The owners of this process that hold their files.
std::mutex ownersGuard;
std::vector<ClaimOwner*> owners;

// What tells the file open on `fd` from every other, also from one given its
// inode after it: its file handle (which holds the inode's generation), or
// its device and inode where the file system gives no handle. "" when
// neither can be had.
std::string IdentityOf(int fd)
{
    alignas(file_handle) unsigned char space[sizeof(file_handle) + MAX_HANDLE_SZ] = {};
    auto* handle = reinterpret_cast<file_handle*>(space);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    if (::name_to_handle_at(fd, "", handle, &mount, AT_EMPTY_PATH) == 0)
        return "h" + std::to_string(handle->handle_type) + ":" + Hex(handle->f_handle, handle->handle_bytes);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    return "i" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// How an owner's file ends its line: the owner's token and the file's identity.
std::string Naming(const std::string& token, const std::string& identity)
{
    return " " + token + " " + identity + "\n";
}

// Whether the file open on `fd` is the file of the owner of `token`: it
// names that owner and itself.
bool IsFileOf(int fd, const std::string& token)
{
    const std::string identity = IdentityOf(fd);
    char text[512];
    const ssize_t got = ::pread(fd, text, sizeof text, 0);
    if (identity.empty() || got <= 0) return false;
    const std::string line(text, static_cast<std::size_t>(got)), naming = Naming(token, identity);
    return line.size() > naming.size() && line.compare(line.size() - naming.size(), naming.size(), naming) == 0 &&
           line.find('\n') == line.size() - 1;
}

// The file of the owner `token`, opened and locked, when it proves that its
// owner ended: -1 while the owner may run (the lock is held, the name is
// missing or holds another file).
int OpenEnded(const std::string& folder, const std::string& token)
{
    const int fd = ::open((folder + "/" + token).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    // Only a lock had on the owner's own file proves that it ended.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Lock(fd, F_RDLCK) && IsFileOf(fd, token)) return fd;
    ::close(fd);
    return -1;
}

} // namespace

void ClaimOwner::Hold(bool holding)
{
    static std::once_flag forks;
    std::call_once(forks, [] {
        ::pthread_atfork([] { ownersGuard.lock(); }, [] { ownersGuard.unlock(); }, &ClaimOwner::LeaveInChild);
    });
    const std::lock_guard<std::mutex> hold(ownersGuard);
    owners.erase(std::remove(owners.begin(), owners.end(), this), owners.end());
    if (holding) owners.push_back(this);
}

void ClaimOwner::LeaveInChild()
{
    // A forked child shares its parent's open files, and so their locks: it
    // lets go of them, so that they end with the owner's process. The
    // child's copy of an owner is an owner without a token.
    for (ClaimOwner* owner : owners) {
        ::close(owner->fd_);
        owner->fd_ = -1;
        owner->token_.clear();
        owner->noMarkLeft_ = false;
    }
    owners.clear();
    ownersGuard.unlock();
}

ClaimOwner::~ClaimOwner()
{
    if (fd_ < 0) return;
    // The file stays as the proof of this owner's end while a mark may name it.
    if (!noMarkLeft_ && !AtItsName()) Place();
    if (noMarkLeft_ && AtItsName()) ::unlink((Folder() + "/" + token_).c_str());
    Lock(fd_, F_UNLCK);
    ::flock(fd_, LOCK_UN);
    Hold(false);
    ::close(fd_);
}

std::string ClaimOwner::Folder()
{
    return platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ".autoimport.owners";
}

const std::string& ClaimOwner::Token(DWORD& error)
{
    error = ERROR_SUCCESS;
    if (!token_.empty()) {
        // Removed, renamed or replaced since the last step: put back.
        if (!AtItsName()) error = Place();
        return token_;
    }
    unsigned char random[kTokenLength / 2];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        error = platform::sys::Win32ErrorFromErrno(errno);
        return token_;
    }
    token_ = Hex(random, sizeof random);
    if ((error = Place()) != ERROR_SUCCESS) token_.clear();
    return token_;
}

bool ClaimOwner::AtItsName() const
{
    struct stat here {}, held {};
    return fd_ >= 0 && ::lstat((Folder() + "/" + token_).c_str(), &here) == 0 && ::fstat(fd_, &held) == 0 &&
           here.st_dev == held.st_dev && here.st_ino == held.st_ino;
}

DWORD ClaimOwner::Place()
{
    const std::string folder = Folder();
    struct stat info {};
    const bool made = ::mkdir(folder.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) return platform::sys::Win32ErrorFromErrno(errno);
    // A link put in its place would lead the owners' files anywhere.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return ERROR_ACCESS_DENIED;
    // A folder made anew lasts only once the folder holding it is synced:
    // else a power cut takes it back with every owner's file in it.
    if (made)
        if (const DWORD synced = platform::sys::SyncDirectoryOf(folder)) return synced;
    // Locked and written under a name no one looks at, then put in place:
    // an owner's file is never seen unlocked, or not naming itself, while
    // its owner runs. On disk before a mark names it, so that it proves its
    // owner's end after a crash too.
    // Owners make their files, and clear the unnamed ones, one at a time.
    const platform::sys::ExclusiveFileLock one(folder + "/lock");
    if (one.Error() != ERROR_SUCCESS) return one.Error();
    RemoveUnnamed(folder);
    const std::string path = folder + "/" + token_, making = path + ".new";
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return platform::sys::Win32ErrorFromErrno(errno);
    const std::string identity = IdentityOf(fd);
    const std::string who = std::to_string(::getpid()) + " " + StartTime() + Naming(token_, identity);
    errno = 0;
    // Under a whole-file lock too, which is what programs that know only
    // that kind test (a dead writer's leftovers are cleared by it).
    // The rename is asked of the file seam as a move, and lasts (its folder
    // synced) before the file counts as placed: a sync that fails takes
    // the name back and fails the step.
    DWORD error = ERROR_SUCCESS;
    if (!Lock(fd, F_WRLCK) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || identity.empty() ||
        ::write(fd, who.data(), who.size()) != static_cast<ssize_t>(who.size()) || ::fsync(fd) != 0)
        error = errno != 0 ? platform::sys::Win32ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
    if (!error) error = platform::sys::MoveIntoPlace(making, path);
    if (error) {
        ::unlink(making.c_str());
        ::close(fd);
        return error;
    }
    // Wherever it went, the file held before no longer names itself; one
    // that cannot be emptied stays open, and so locked, for the process's
    // life: unlocked, it would prove an end.
    if (fd_ >= 0 && ::ftruncate(fd_, 0) == 0) ::close(fd_);
    fd_ = fd;
    Hold(true);
    return ERROR_SUCCESS;
}

bool ClaimOwner::Running(const std::string& token)
{
    if (!IsToken(token)) return false;
    const int fd = OpenEnded(Folder(), token);
    if (fd < 0) return true;
    ::close(fd);
    return false;
}

void ClaimOwner::RemoveEnded(const std::function<bool(const std::string&)>& named)
{
    const std::string folder = Folder();
    std::vector<std::string> tokens;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (IsToken(entry->d_name)) tokens.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    for (const std::string& token : tokens) {
        if (named(token)) continue;
        const int fd = OpenEnded(folder, token);
        if (fd < 0) continue;
        // Removed while locked: no owner can take the name meanwhile.
        ::unlink((folder + "/" + token).c_str());
        ::close(fd);
    }
}
