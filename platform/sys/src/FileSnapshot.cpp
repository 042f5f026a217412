#include "platform/sys/FileSnapshot.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform::sys {

namespace {

constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
// A file written while it is copied is copied again, a few times at most.
constexpr int kAttempts = 3;
constexpr std::size_t kPieceBytes = 1 << 16;

bool SameState(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Copies bytes [from, to) of `source` to the same offsets of `target`: in
// the kernel where it can, else through `piece`.
int CopyRange(int source, int target, off_t from, off_t to, std::vector<char>& piece)
{
    if (::lseek(target, from, SEEK_SET) == from)
        while (from < to) {
            const ssize_t sent = ::sendfile(target, source, &from, static_cast<std::size_t>(to - from));
            if (sent > 0) continue;
            if (sent == 0) return EAGAIN; // cut while copied
            if (errno == EINTR) continue;
            if (errno != EINVAL && errno != ENOSYS) return errno;
            break;
        }
    while (from < to) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, static_cast<off_t>(piece.size())));
        const ssize_t got = ::pread(source, piece.data(), want, from);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return EAGAIN; // cut while copied
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = ::pwrite(target, piece.data() + put, static_cast<std::size_t>(got - put), from + put);
            if (wrote < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            put += wrote;
        }
        from += got;
    }
    return 0;
}

// Copies every stretch of data of `source` (`size` bytes) into `target`,
// which has that size already: holes stay holes.
int CopyData(int source, int target, off_t size)
{
    std::vector<char> piece(kPieceBytes);
    for (off_t at = 0; at < size;) {
        off_t data = ::lseek(source, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) return 0; // only a hole is left
            if (errno != EINVAL) return errno;
            data = at; // a file system that cannot tell holes: everything is data
        }
        if (data >= size) return 0;
        off_t hole = ::lseek(source, data, SEEK_HOLE);
        if (hole < 0 || hole > size) hole = size;
        if (const int error = CopyRange(source, target, data, hole, piece)) return error;
        at = hole;
    }
    return 0;
}

// Whether the file's status may hide a change made while it was copied:
// the kernel stamps writes with a coarse clock, so writes within one tick
// of the last one leave its times as they were. This asks the system's own
// clock, not the program's: it is about the file system's stamps.
bool ChangedLately(const struct stat& status)
{
    constexpr long kTickSlackNs = 1000000000; // far above any tick
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
    return ns(now) - ns(status.st_ctim) < kTickSlackNs;
}

// Whether `copy` holds what `source` holds now, over `size` bytes.
int CompareWhole(int source, int copy, off_t size, std::vector<char>& piece)
{
    std::vector<char> kept(piece.size());
    for (off_t at = 0; at < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(piece.size())));
        const ssize_t got = ::pread(source, piece.data(), want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EAGAIN;
        if (::pread(copy, kept.data(), static_cast<std::size_t>(got), at) != got) return errno ? errno : EIO;
        if (std::memcmp(piece.data(), kept.data(), static_cast<std::size_t>(got)) != 0) return EAGAIN;
        at += got;
    }
    return 0;
}

} // namespace

FileSnapshot::~FileSnapshot() { Drop(); }

void FileSnapshot::Drop()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int FileSnapshot::Take(const std::string& path)
{
    Drop();
    const int source = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) return errno;
    const int error = TakeFrom(source);
    ::close(source);
    return error;
}

int FileSnapshot::TakeFrom(int source)
{
    Drop();
    struct stat before {};
    if (::fstat(source, &before) != 0) return errno;
    if (S_ISDIR(before.st_mode)) return EISDIR;
    if (!S_ISREG(before.st_mode)) return EINVAL;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int copy = ::memfd_create("beacon-snapshot", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (copy < 0) return errno;
        int error = ::ftruncate(copy, before.st_size) == 0 ? CopyData(source, copy, before.st_size) : errno;
        struct stat after {};
        if (error == 0 && ::fstat(source, &after) != 0) error = errno;
        if (error == 0 && !SameState(before, after)) error = EAGAIN;
        // A file changed lately is read a second time: the copy is taken
        // only when the file still holds the same bytes and status.
        if (error == 0 && ChangedLately(after)) {
            std::vector<char> piece(kPieceBytes);
            error = CompareWhole(source, copy, after.st_size, piece);
            if (error == 0 && ::fstat(source, &after) != 0) error = errno;
            if (error == 0 && !SameState(before, after)) error = EAGAIN;
        }
        if (error == 0 && ::fcntl(copy, F_ADD_SEALS, kSeals) != 0) error = errno;
        if (error == 0) {
            fd_ = copy;
            status_ = before;
            return 0;
        }
        ::close(copy);
        if (error != EAGAIN) return error;
        if (::fstat(source, &before) != 0) return errno;
    }
    return EAGAIN;
}

std::string FileSnapshot::Path() const
{
    return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_);
}

bool FileSnapshot::IsSealed(int fd)
{
    const int seals = ::fcntl(fd, F_GET_SEALS);
    constexpr int kUnchanging = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    return seals >= 0 && (seals & kUnchanging) == kUnchanging;
}

} // namespace platform::sys
