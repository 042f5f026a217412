#pragma once
// One unchanging copy of a file's bytes, for readers that must see the file
// as it was at one moment: another process may overwrite the file in place
// (as "cp other.kjf file.kjf" does) or put another file in its place while
// it is being read, and a reader that went back to the file would mix the
// bytes of two files. The copy lies on disk, in an unlinked temporary of the
// installation's folder (else /var/tmp or /tmp) that no folder lists and
// that cannot be linked into one, read-only and held only through a
// read-only descriptor once copied, so its memory does not grow with the
// file; it can be opened again by its path like a file of its own for as
// long as the snapshot lives (and is known then as unchanging, IsSealed).
// Only the file's data are copied: its holes, and pieces of zeros on a file
// system that reports no holes (ramfs, NFSv3), stay holes of the copy, so
// the copy costs what the file holds, not what its size says; a file of
// zeros on such a share costs the time to read it through a fixed piece,
// never memory or disk. The copy is one state of the file whatever its
// writer's means: a file that some process holds open for writing (a
// shared writable mapping too, even after its descriptor was closed) is in
// use and not copied; while it is copied, a read lease tells of every
// writer of this machine that opens it, and the copy then gives the file up
// at once and is refused as in use (the writer waits for no piece of the
// copy); and the copy is compared with the file after it is taken. The
// break of a lease is told to the copying thread by SIGURG, whose handler
// is installed once where the program has none of its own, and kept (where
// it has, the copy finds the break before its next piece). Where no
// lease can be had (a share that grants none, another
// user's file) or the lease does not see the writer (another machine's, on
// a share; a mapping of an overlay's file whose descriptor was closed),
// that comparison and the file's status are the only guards. Where no
// folder takes a temporary, the copy lies in memory sealed against every
// change, and a file holding more data than kMostBytesInMemory is refused.
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform::sys {

class FileSnapshot {
public:
    FileSnapshot() = default;
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // Copies the regular file at `path` (links followed; a pipe is never
    // waited for). 0 or the errno: ENOENT, EACCES, ..., EISDIR / EINVAL for
    // what is no regular file, EAGAIN when the file is in use (some process
    // holds it open for writing) or kept changing while it was copied
    // (written to, grown or cut) or was opened for writing while it was
    // copied, so no one state of it was seen,
    // EFBIG for a copy in memory that would pass kMostBytesInMemory, ENOSPC
    // when the disk is full.
    int Take(const std::string& path);
    // The same from an open descriptor of a regular file, read by offset.
    int TakeFrom(int fd);

    bool IsTaken() const { return fd_ >= 0; }
    // The sealed copy's descriptor, read by offset; and a path that opens it
    // again (within this process) while the snapshot lives.
    int Descriptor() const { return fd_; }
    std::string Path() const;
    // What the file's status said before and after the copy (they were equal).
    const struct stat& Status() const { return status_; }

    // The most data a copy held in memory may hold.
    static constexpr off_t kMostBytesInMemory = off_t{64} << 20;
    // What one read of the file or of the copy takes at most. A copy reads
    // the file's data twice (to copy, to compare) and the copy's once.
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 18;

    // Whether two statuses are of one file, unchanged between them (as far
    // as the file system's clock tells).
    static bool SameState(const struct stat& a, const struct stat& b);

    // Whether `fd` is a copy no one can change (a snapshot's): read in place.
    static bool IsSealed(int fd);

private:
    void Drop();

    int fd_ = -1;
    struct stat status_ {};
};

} // namespace platform::sys
