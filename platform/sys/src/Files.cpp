#include "platform/sys/Files.h"

#include "platform/sys/FileFaults.h"
#include "platform/sys/FileModes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::sys {

namespace {

DWORD LastError() { return Win32ErrorFromErrno(errno); }

// A write refused by a file system mounted read-only is the medium's write
// protection; any other error maps as usual.
DWORD WriteError(int err) { return err == EROFS ? ERROR_WRITE_PROTECT : Win32ErrorFromErrno(err); }

// Closes a descriptor at the end of a scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports a failed close (a late write error on NFS and the like).
    int release()
    {
        int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

DWORD WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return ERROR_SUCCESS;
}

std::string TempNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

// Creates a new temporary file beside `path`. A name already taken (a file a
// crashed process with the same id left behind) is passed over for the next.
int CreateTempBeside(const std::string& path, std::string& temp)
{
    for (int tries = 0;; ++tries) {
        temp = TempNameBeside(path);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST || tries == 1000) return fd;
    }
}

// Reads `fd` to its end through one fixed buffer, handing each piece to
// `take(data, size)`, which returns ERROR_SUCCESS to go on; a file of any
// size costs the same memory here.
template <class Take>
DWORD ReadChunks(int fd, Take&& take)
{
    char buffer[c_copyChunkBytes];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        if (n == 0) return ERROR_SUCCESS;
        if (DWORD err = take(buffer, static_cast<size_t>(n))) return err;
    }
}

} // namespace

DWORD CheckFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return ERROR_SUCCESS;
    if (errno == ENOTDIR) return ERROR_FILE_NOT_FOUND;
    return LastError();
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirectoryOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

DWORD SyncDirectoryOf(const std::string& path)
{
    const std::string folder = DirectoryOf(path);
    if (DWORD fault = InjectedFileFault(FileOperation::SyncFolder, folder)) return fault;
    Fd dfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.get() < 0) return LastError();
    if (::fsync(dfd.get()) != 0) return LastError();
    return ERROR_SUCCESS;
}

DWORD PutInPlace(const std::string& temp, const std::string& path)
{
    // Exchanged rather than renamed over, so that the old file stays under
    // the temporary name until the new name is made last: a failed sync can
    // then put it back.
    // A folder is never exchanged: a rename over it fails as it should.
    struct stat there {};
    const bool folder = ::lstat(path.c_str(), &there) == 0 && S_ISDIR(there.st_mode);
    const bool exchanged = !folder && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
    bool replaced = false; // the old file is gone for good
    if (!exchanged) {
        if (!folder && errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return LastError();
        // Nothing there to keep, or a file system that cannot exchange names.
        replaced = folder || errno != ENOENT;
        if (::rename(temp.c_str(), path.c_str()) != 0) return LastError();
    }
    if (const DWORD synced = SyncDirectoryOf(path)) {
        // Back as it was: the old file in its place, or none; the new one
        // under the temporary name again.
        if (exchanged)
            ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        else if (!replaced)
            ::rename(path.c_str(), temp.c_str());
        return synced;
    }
    // The old file, now under the temporary name.
    if (exchanged) ::unlink(temp.c_str());
    return ERROR_SUCCESS;
}

DWORD MoveIntoPlace(const std::string& temp, const std::string& path)
{
    if (DWORD fault = InjectedFileFault(FileOperation::Move, temp, path)) return fault;
    return PutInPlace(temp, path);
}

DWORD ReadWholeFile(const std::string& path, std::string& data)
{
    data.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return LastError();
    return ReadChunks(fd.get(), [&](const char* chunk, size_t size) {
        data.append(chunk, size);
        return ERROR_SUCCESS;
    });
}

namespace {

// Writes a file atomically: `fill(fd, temp)` writes the content into a
// temporary file `temp` beside `path`, which is then synced and renamed over
// `path`. On any failure the temporary file is removed and `path` is left as
// it was. With `faultable`, the file seam is asked (FileOperation::Write)
// after the temporary's creation and before its flush and its rename (which
// names `path` as the target), as `fill` asks it before each piece.
// The temporary is `named` when given (made anew: a name taken fails).
template <class Fill>
DWORD WriteAtomically(const std::string& path, bool faultable, Fill&& fill, const std::string& named = {})
{
    std::string temp = named;
    Fd fd(named.empty() ? CreateTempBeside(path, temp)
                        : ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.get() < 0) return LastError();
    DWORD err = faultable ? InjectedFileFault(FileOperation::Write, temp) : ERROR_SUCCESS;
    if (err == ERROR_SUCCESS) err = fill(fd.get(), temp);
    if (err == ERROR_SUCCESS && faultable) err = InjectedFileFault(FileOperation::Write, temp);
    if (err == ERROR_SUCCESS && ::fsync(fd.get()) != 0) err = LastError();
    if (fd.release() != 0 && err == ERROR_SUCCESS) err = LastError();
    if (err == ERROR_SUCCESS && faultable) err = InjectedFileFault(FileOperation::Write, temp, path);
    if (err == ERROR_SUCCESS) err = PutInPlace(temp, path);
    if (err != ERROR_SUCCESS) {
        ::unlink(temp.c_str());
        return err;
    }
    return ERROR_SUCCESS;
}

} // namespace

DWORD WriteFileAtomically(const std::string& path, const std::string& data)
{
    return WriteFileAtomicallyThrough(path, {}, data);
}

DWORD WriteFileAtomicallyThrough(const std::string& path, const std::string& temp, const std::string& data)
{
    return WriteAtomically(
        path, true,
        [&](int fd, const std::string& written) {
            // In pieces, each asked of the file seam: a fault at a later piece
            // leaves the temporary written short, as a disk that fills does.
            for (std::size_t at = 0; at < data.size(); at += c_copyChunkBytes) {
                if (DWORD fault = InjectedFileFault(FileOperation::Write, written)) return fault;
                if (DWORD err = WriteAll(fd, data.data() + at, std::min(c_copyChunkBytes, data.size() - at)))
                    return err;
            }
            return DWORD{ERROR_SUCCESS};
        },
        temp);
}

DWORD AppendToFile(const std::string& path, const std::string& data)
{
    bool made = false;
    int opened = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT) {
        opened = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = opened >= 0;
    }
    Fd fd(opened);
    if (fd.get() < 0) return LastError();
    if (DWORD fault = InjectedFileFault(FileOperation::Write, path)) return fault;
    if (DWORD err = WriteAll(fd.get(), data.data(), data.size())) return err;
    if (DWORD fault = InjectedFileFault(FileOperation::Write, path)) return fault;
    if (::fsync(fd.get()) != 0) return LastError();
    if (fd.release() != 0) return LastError();
    return made ? SyncDirectoryOf(path) : ERROR_SUCCESS;
}

namespace {

DWORD CopyWithoutFault(const std::string& from, const std::string& to, bool failIfExists)
{
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return LastError();
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (failIfExists && ::access(to.c_str(), F_OK) == 0) return ERROR_FILE_EXISTS;
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return LastError();
    // Streamed piece by piece: a backup of a large file never holds it in memory.
    const DWORD err = WriteAtomically(to, false, [&](int out, const std::string&) {
        return ReadChunks(in.get(), [&](const char* chunk, size_t size) { return WriteAll(out, chunk, size); });
    });
    if (err != ERROR_SUCCESS) return err;
    ::chmod(to.c_str(), st.st_mode & 07777);
    return ERROR_SUCCESS;
}

} // namespace

DWORD CopyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    if (DWORD fault = InjectedFileFault(FileOperation::Copy, from, to)) return fault;
    return CopyWithoutFault(from, to, failIfExists);
}

namespace {

// The process's umask, read without changing it (umask() would, for a
// moment, for every thread); the usual 022 where the kernel does not say.
mode_t CurrentUmask()
{
    std::string status;
    if (ReadWholeFile("/proc/self/status", status) == ERROR_SUCCESS) {
        std::size_t at = status.find("\nUmask:");
        if (at != std::string::npos) {
            at = status.find_first_not_of(" \t", at + 7);
            unsigned mask = 0;
            const char* begin = status.data() + (at == std::string::npos ? status.size() : at);
            if (std::from_chars(begin, status.data() + status.size(), mask, 8).ec == std::errc())
                return static_cast<mode_t>(mask & 0777);
        }
    }
    return 022;
}

} // namespace

bool FileSystemKeepsNone(int err) { return err == EPERM || err == ENOSYS || err == EOPNOTSUPP; }

namespace {

// The mode bits of a file owned by `owner` and `group` that let in nobody
// whom `like` shut out, so that it may take `like`'s rights without
// widening them: all of them where the owner and the group are `like`'s.
// Otherwise an account may fall in a class of the file from more than one
// of `like`'s, and the class gets only what each of those had: the members
// of another group were `like`'s others or of `like`'s group, and those of
// `like`'s group not in it fall among the others, as `like`'s owner may
// (the superuser passes over modes, and counts for no one). The owner's
// own bits are its caller's to give.
mode_t ModeLetting(const struct stat& like, uid_t owner, gid_t group)
{
    const mode_t ownerHad = (like.st_mode >> 6) & 7, groupHad = (like.st_mode >> 3) & 7, othersHad = like.st_mode & 7;
    const mode_t formerOwner = like.st_uid == owner || like.st_uid == 0 ? 7 : ownerHad;
    const bool sameGroup = group == like.st_gid;
    const mode_t groupGets = (sameGroup ? groupHad : groupHad & othersHad) & formerOwner;
    const mode_t othersGet = (sameGroup ? othersHad : groupHad & othersHad) & formerOwner;
    return S_IRWXU | groupGets << 3 | othersGet;
}

// Gives `path`, whose status is `st`, the owner and the group of `like`,
// each where this user may (only the superuser gives a file away; a user
// gives only a group of its own), and reads into `st` what the file then
// has: a file system that keeps no owners may say done and change nothing,
// a folder that passes its group on has given its own.
DWORD GiveOwnerOf(const std::string& path, struct stat& st, const struct stat& like)
{
    if (st.st_uid == like.st_uid && st.st_gid == like.st_gid) return ERROR_SUCCESS;
    const uid_t owner = st.st_uid == like.st_uid ? static_cast<uid_t>(-1) : like.st_uid;
    if (::chown(path.c_str(), owner, like.st_gid) != 0) {
        if (!FileSystemKeepsNone(errno)) return LastError();
        // Not this user's to give away: the group alone, where it may.
        if (owner != static_cast<uid_t>(-1) && ::chown(path.c_str(), static_cast<uid_t>(-1), like.st_gid) != 0 &&
            !FileSystemKeepsNone(errno))
            return LastError();
    }
    return ::stat(path.c_str(), &st) == 0 ? ERROR_SUCCESS : LastError();
}

// Gives `path` `mode`. With `like`, it takes `like`'s owner and group where
// this user may give them, and of `mode`'s bits for its group and the
// others only those that let in nobody whom `like` shut out (ModeLetting).
DWORD GiveMode(const std::string& path, mode_t mode, const struct stat* like)
{
    DWORD error = InjectedFileFault(FileOperation::SetMode, path);
    struct stat st {};
    if (!error && like) {
        if (::stat(path.c_str(), &st) != 0) return LastError();
        if (DWORD err = GiveOwnerOf(path, st, *like)) return err;
        mode &= ModeLetting(*like, st.st_uid, st.st_gid);
    }
    if (!error && ::chmod(path.c_str(), mode) != 0) {
        if (!FileSystemKeepsNone(errno)) return LastError();
        error = LastError();
    }
    if (!error) return ERROR_SUCCESS;
    // A file system that keeps no modes refuses the change (as a fault of
    // the seam does): what the mode is for is asked instead, that the file is not
    // marked read-only (a write bit for someone, as the database broker
    // wants) and that this process can write it.
    if (::stat(path.c_str(), &st) != 0) return LastError();
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return ERROR_ACCESS_DENIED;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    return fd.get() >= 0 ? ERROR_SUCCESS : WriteError(errno);
}

} // namespace

DWORD SetNewFileMode(const std::string& path) { return GiveMode(path, 0644 & ~CurrentUmask(), nullptr); }

DWORD SetReplacingFileMode(const std::string& path, const std::string& replaced)
{
    struct stat like {};
    if (::stat(replaced.c_str(), &like) != 0) return SetNewFileMode(path);
    return GiveMode(path, (like.st_mode & 0777) | S_IRUSR | S_IWUSR, &like);
}

DWORD SetReadableBesideMode(const std::string& path, const std::string& beside)
{
    struct stat like {};
    if (::stat(beside.c_str(), &like) != 0) return errno == ENOENT ? ERROR_SUCCESS : LastError();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return LastError();
    if (DWORD err = GiveOwnerOf(path, st, like)) return err;
    const mode_t mode =
        (S_IRUSR | S_IWUSR | (like.st_mode & (S_IRGRP | S_IROTH))) & ModeLetting(like, st.st_uid, st.st_gid);
    if (::chmod(path.c_str(), mode) != 0 && !FileSystemKeepsNone(errno)) return LastError();
    return ERROR_SUCCESS;
}

DWORD MoveFile(const std::string& from, const std::string& to, bool replaceExisting)
{
    if (DWORD fault = InjectedFileFault(FileOperation::Move, from, to)) return fault;
    if (::access(from.c_str(), F_OK) != 0) return LastError();
    if (!replaceExisting && ::access(to.c_str(), F_OK) == 0) return ERROR_ALREADY_EXISTS;
    if (::rename(from.c_str(), to.c_str()) == 0) return ERROR_SUCCESS;
    if (errno != EXDEV) return LastError();
    // Across file systems: the copy and the delete are parts of this one
    // move, so a fault set for the move has been asked already.
    if (DWORD err = CopyWithoutFault(from, to, false)) return err;
    return ::unlink(from.c_str()) == 0 ? ERROR_SUCCESS : LastError();
}

DWORD DeleteFile(const std::string& path)
{
    if (DWORD fault = InjectedFileFault(FileOperation::Delete, path)) return fault;
    return ::unlink(path.c_str()) == 0 ? ERROR_SUCCESS : LastError();
}

DWORD CreateUniqueFile(const std::string& base, std::string& made)
{
    made.clear();
    // A bound, so that a folder full of such names ends in an error, not a hang.
    for (int n = 0; n < 1000; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd.get() >= 0) {
            made = name;
            return ERROR_SUCCESS;
        }
        if (errno != EEXIST) return LastError();
    }
    return ERROR_FILE_EXISTS;
}

DWORD CreateNewFile(const std::string& path)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0) return WriteError(errno);
    // Asked once the file is made, as the atomic write asks at its
    // temporary's creation: a fault takes it away again.
    if (DWORD fault = InjectedFileFault(FileOperation::Write, path)) {
        ::unlink(path.c_str());
        return fault;
    }
    return ERROR_SUCCESS;
}

DWORD CheckFolderWritable(const std::string& folder)
{
    if (DWORD fault = InjectedFileFault(FileOperation::Write, folder)) return fault;
    struct statvfs sv {};
    if (::statvfs(folder.c_str(), &sv) == 0 && (sv.f_flag & ST_RDONLY)) return ERROR_WRITE_PROTECT;
    return ::access(folder.c_str(), W_OK) == 0 ? ERROR_SUCCESS : WriteError(errno);
}

DWORD CreateDirectories(const std::string& path)
{
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    if (DirectoryExists(path)) return ERROR_SUCCESS;
    std::string parent = DirectoryOf(path);
    if (parent != path && parent != "." && parent != "/" && !DirectoryExists(parent)) {
        if (DWORD err = CreateDirectories(parent)) return err;
    }
    if (::mkdir(path.c_str(), 0755) != 0) {
        if (errno != EEXIST) return WriteError(errno);
    } else {
        // Made here: it lasts across a power cut once its parent is synced.
        // The trailing slash of a path is no folder of its own.
        std::string made = path;
        while (made.size() > 1 && made.back() == '/') made.pop_back();
        if (DWORD err = SyncDirectoryOf(made)) return err;
    }
    return DirectoryExists(path) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

DWORD GetFreeDiskSpace(const std::string& path, std::uint64_t& freeBytes)
{
    if (const std::optional<FreeDiskSpace> injected = InjectedFreeDiskSpace()) {
        if (injected->error == ERROR_SUCCESS) freeBytes = injected->freeBytes;
        return injected->error;
    }
    struct statvfs sv {};
    if (::statvfs(path.c_str(), &sv) != 0) return LastError();
    freeBytes = static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize;
    return ERROR_SUCCESS;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    const std::filesystem::path ra = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const std::filesystem::path rb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && ra == rb;
}

} // namespace platform::sys
