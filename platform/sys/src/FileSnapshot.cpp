#include "platform/sys/FileSnapshot.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <pthread.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/sys/DataRuns.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/UserFolders.h"

namespace platform::sys {

namespace {

constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
// A file written while it is copied is copied again, a few times at most.
constexpr int kAttempts = 3;

// The copies on disk this process holds, by device and inode: no one can
// seal such a copy, so it is known as unchanging by being one of ours.
using CopyId = std::pair<dev_t, ino_t>;
struct CopiesOnDisk {
    std::mutex lock;
    std::set<CopyId> ids;
};
CopiesOnDisk& Copies()
{
    static NeverDestroyed<CopiesOnDisk> copies;
    return copies.get();
}

// Where the copy is written: an unlinked temporary that no folder lists, in
// the installation's folder or the system's folders for large temporaries;
// in memory only where none of them takes one.
struct Target {
    int fd = -1;
    bool inMemory = false;
};

Target MakeTarget()
{
    for (const std::string& folder : {InstallationRoot(), std::string("/var/tmp"), std::string("/tmp")}) {
        if (folder.empty()) continue;
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return {fd, false};
    }
    return {::memfd_create("beacon-snapshot", MFD_CLOEXEC | MFD_ALLOW_SEALING), true};
}

// A lease's break is told by a signal to the thread that holds it, carrying
// the lease's descriptor: the handler gives the lease up at once, so the
// writer waits for no piece of the copy, and the copy, asking the lease
// before each piece it reads, stops as refused. The signal is SIGURG: it is
// ignored by default, so a notice that meets no handler of ours harms no
// one, and it is never queued past one, so a full queue of real-time
// signals never turns a notice into a SIGIO that would end the process.
// Its handler is installed once per process where no one else handles it,
// and kept; a lease's break is told only while the handler is still ours.
// The handler calls fcntl alone, which is safe in a handler, and keeps
// errno; it acts only on a lease break's notice (POLL_MSG), and F_UNLCK
// leaves a descriptor that holds no lease any longer as it is.
extern "C" void GiveUpBrokenLease(int, siginfo_t* info, void*)
{
    if (info == nullptr || info->si_code != POLL_MSG) return;
    const int saved = errno;
    ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
    errno = saved;
}

constexpr int kLeaseBreakSignal = SIGURG;

// Whether this thread hears a lease's break: the handler is ours (installed
// here the first time, where no one else handles the signal) and this
// thread does not block the signal.
bool BreakHeard()
{
    static const bool installed = [] {
        struct sigaction current {};
        if (::sigaction(kLeaseBreakSignal, nullptr, &current) != 0) return false;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return false;
        struct sigaction ours {};
        ours.sa_sigaction = GiveUpBrokenLease;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        return ::sigaction(kLeaseBreakSignal, &ours, nullptr) == 0;
    }();
    struct sigaction current {};
    sigset_t blocked;
    return installed && ::sigaction(kLeaseBreakSignal, nullptr, &current) == 0 &&
           (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == GiveUpBrokenLease &&
           ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0 && !sigismember(&blocked, kLeaseBreakSignal);
}

// A read lease on the file open as `fd`, held while it is copied: the
// kernel grants it only while no one holds the file open for writing (a
// descriptor, or a shared writable mapping kept after its descriptor was
// closed), and while it is held, an open for writing or a cut waits for it
// to be given up. So no writer of this machine, whatever its means, changed
// the file while the lease stayed whole. Taken on a descriptor of its own,
// whose break is told to this thread (above); where this thread blocks the
// signal, or the program handles it itself, no one is told and the copy
// finds the break by asking before each piece.
class ReadLease {
public:
    explicit ReadLease(int fd)
        : fd_(::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (fd_ < 0) return;
        const bool heard = BreakHeard();
        if (::fcntl(fd_, F_SETSIG, kLeaseBreakSignal) == 0 && ::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0) {
            // Taking the lease made the process its owner; its break is told
            // to this thread alone, or to no one.
            const f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(::gettid())};
            if (!heard || ::fcntl(fd_, F_SETOWN_EX, &owner) != 0) ::fcntl(fd_, F_SETOWN, 0);
            held_ = true;
        } else {
            inUse_ = errno == EAGAIN;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ReadLease()
    {
        if (fd_ < 0) return;
        // Given up before the descriptor is closed: a notice of its break
        // still on its way reaches this thread on the way back from this
        // call, while the descriptor still holds nothing, never a descriptor
        // that reuses its number.
        GiveUp();
        ::close(fd_);
    }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    // Some process holds the file open for writing.
    bool InUse() const { return inUse_; }
    // The lease was had and no one has asked to write since.
    bool Whole() const { return held_ && ::fcntl(fd_, F_GETLEASE) == F_RDLCK; }
    // The lease was had and someone asked to write since. Where none could
    // be had for other reasons (a file system that grants none, another
    // user's file), the comparison of the copy with the file tells a change.
    bool Broken() const { return held_ && !Whole(); }
    // Lets a writer waiting for the lease in (again and again harmless).
    void GiveUp()
    {
        if (held_) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    }

private:
    int fd_ = -1;
    bool held_ = false;
    bool inUse_ = false;
};

// One of the two files a copy reads, named for the file-fault seam; no
// piece is read once the lease on the file is broken.
struct Side {
    int fd;
    std::string name;
    const ReadLease* lease = nullptr;
};

std::string NameOf(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : link;
}

// Reads up to `want` bytes of `side` at `at` into `into`: the count read
// (0 at the file's end), or -errno.
ssize_t ReadPiece(const Side& side, char* into, std::size_t want, off_t at)
{
    if (side.lease != nullptr && side.lease->Broken()) return -EAGAIN;
    if (const DWORD injected = InjectedFileFault(FileOperation::Read, side.name)) return -ErrnoFromWin32Error(injected);
    for (;;) {
        const ssize_t got = ::pread(side.fd, into, want, at);
        if (got >= 0) return got;
        if (errno != EINTR) return -errno;
    }
}

// Copies bytes [from, to) of `source` to the same offsets of `target`.
// Pieces of zeros are left unwritten (the target was sized with holes), so
// a file of zeros on a file system that reports no holes costs the time to
// read it, never memory or disk. `written` counts the bytes written, which
// may not pass `most` (EFBIG).
int CopyRange(const Side& source, int target, off_t from, off_t to, std::vector<char>& piece, off_t& written,
              off_t most)
{
    while (from < to) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, static_cast<off_t>(piece.size())));
        const ssize_t got = ReadPiece(source, piece.data(), want, from);
        if (got < 0) return static_cast<int>(-got);
        if (got == 0) return EAGAIN; // cut while copied
        if (!IsAllZero(piece.data(), static_cast<std::size_t>(got))) {
            if (written + got > most) return EFBIG;
            for (ssize_t put = 0; put < got;) {
                const ssize_t wrote = ::pwrite(target, piece.data() + put, static_cast<std::size_t>(got - put), from + put);
                if (wrote < 0) {
                    if (errno == EINTR) continue;
                    return errno;
                }
                put += wrote;
            }
            written += got;
        }
        from += got;
    }
    return 0;
}

// Whether `copy` holds only zeros over [from, to): read only where it
// holds data there, which a faithful copy of a hole of the file does not
// (but for the edges of a block its file system allots whole).
int ZerosIn(const Side& copy, off_t from, off_t to, std::vector<char>& piece)
{
    return ForEachDataRun(copy.fd, from, to, [&](off_t at, off_t end) {
        while (at < end) {
            const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - at, static_cast<off_t>(piece.size())));
            const ssize_t got = ReadPiece(copy, piece.data(), want, at);
            if (got < 0) return static_cast<int>(-got);
            if (got == 0 || !IsAllZero(piece.data(), static_cast<std::size_t>(got))) return EAGAIN;
            at += got;
        }
        return 0;
    });
}

// Whether `copy` holds what `file` holds, all `size` bytes of it: EAGAIN
// where they differ. One walk of the file's map of data and holes: where the
// file holds data, both are read and compared; where it has a hole, the copy
// must hold none but zeros, told by its own map, so a stretch that became a
// hole of the file since it was copied counts without the copy's data being
// read twice. Read through `piece` and `kept`, of the same size.
int CompareWithCopy(const Side& file, const Side& copy, off_t size, std::vector<char>& piece, std::vector<char>& kept)
{
    off_t proved = 0; // bytes [0, proved) are equal
    const int error = ForEachDataRun(file.fd, size, [&](off_t at, off_t to) {
        if (const int zeros = ZerosIn(copy, proved, at, piece)) return zeros;
        while (at < to) {
            const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - at, static_cast<off_t>(piece.size())));
            const ssize_t got = ReadPiece(file, piece.data(), want, at);
            if (got < 0) return static_cast<int>(-got);
            if (got == 0) return EAGAIN;
            if (ReadPiece(copy, kept.data(), static_cast<std::size_t>(got), at) != got) return EAGAIN;
            if (std::memcmp(piece.data(), kept.data(), static_cast<std::size_t>(got)) != 0) return EAGAIN;
            at += got;
        }
        proved = to;
        return 0;
    });
    return error != 0 ? error : ZerosIn(copy, proved, size, piece);
}

// Makes the finished copy unchangeable: a copy in memory is sealed; one on
// disk is made read-only and kept through a read-only descriptor alone.
int Freeze(Target& target)
{
    if (target.inMemory) return ::fcntl(target.fd, F_ADD_SEALS, kSeals) == 0 ? 0 : errno;
    if (::fchmod(target.fd, 0400) != 0) return errno;
    const int readOnly = ::open(("/proc/self/fd/" + std::to_string(target.fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (readOnly >= 0) {
        ::close(target.fd);
        target.fd = readOnly;
    }
    struct stat status {};
    if (::fstat(target.fd, &status) != 0) return errno;
    CopiesOnDisk& copies = Copies();
    const std::lock_guard<std::mutex> hold(copies.lock);
    copies.ids.insert({status.st_dev, status.st_ino});
    return 0;
}

} // namespace

FileSnapshot::~FileSnapshot() { Drop(); }

void FileSnapshot::Drop()
{
    if (fd_ < 0) return;
    struct stat status {};
    if (::fstat(fd_, &status) == 0) {
        CopiesOnDisk& copies = Copies();
        const std::lock_guard<std::mutex> hold(copies.lock);
        copies.ids.erase({status.st_dev, status.st_ino});
    }
    ::close(fd_);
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
    std::vector<char> piece(FileSnapshot::kPieceBytes), kept(FileSnapshot::kPieceBytes);
    const std::string name = NameOf(source);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A file some process holds open for writing is in use: a writer
        // through a shared mapping changes no time, so no look at the file
        // tells whether it is being written.
        ReadLease lease(source);
        if (lease.InUse()) return EAGAIN;
        const Side file{source, name, &lease};
        if (::fstat(source, &before) != 0) return errno;
        Target copy = MakeTarget();
        if (copy.fd < 0) return errno;
        const off_t most = copy.inMemory ? kMostBytesInMemory : before.st_size;
        off_t written = 0;
        int error = ::ftruncate(copy.fd, before.st_size) == 0 ? 0 : errno;
        if (error == 0)
            error = ForEachDataRun(source, before.st_size, [&](off_t from, off_t to) {
                return CopyRange(file, copy.fd, from, to, piece, written, most);
            });
        // The copy is read against the file again, every time: where no
        // lease could be had, or for a writer the lease does not see (one of
        // another machine writing a share; on an overlay, a mapping whose
        // descriptor was closed), only this tells.
        if (error == 0) error = CompareWithCopy(file, {copy.fd, NameOf(copy.fd), &lease}, before.st_size, piece, kept);
        struct stat after {};
        if (error == 0 && ::fstat(source, &after) != 0) error = errno;
        if (error == 0 && !SameState(before, after)) error = EAGAIN;
        if (error == 0 && lease.Broken()) error = EAGAIN;
        if (error == 0) error = Freeze(copy);
        if (error == 0) {
            fd_ = copy.fd;
            status_ = before;
            return 0;
        }
        lease.GiveUp(); // before the copy's pages are let go
        ::close(copy.fd);
        if (error != EAGAIN) return error;
    }
    return EAGAIN;
}

bool FileSnapshot::SameState(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::string FileSnapshot::Path() const
{
    return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_);
}

bool FileSnapshot::IsSealed(int fd)
{
    const int seals = ::fcntl(fd, F_GET_SEALS);
    constexpr int kUnchanging = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    if (seals >= 0 && (seals & kUnchanging) == kUnchanging) return true;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    CopiesOnDisk& copies = Copies();
    const std::lock_guard<std::mutex> hold(copies.lock);
    return copies.ids.count({status.st_dev, status.st_ino}) != 0;
}

} // namespace platform::sys
