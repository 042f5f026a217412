#pragma once
// One unchanging copy of a file's bytes, for readers that must see the file
// as it was at one moment: another process may overwrite the file in place
// (as "cp other.kjf file.kjf" does) or put another file in its place while
// it is being read, and a reader that went back to the file would mix the
// bytes of two files. The copy lies in memory sealed against every change,
// holes of a sparse file left out, and can be opened again by its path
// like a file of its own for as long as the snapshot lives.
#include <string>
#include <sys/stat.h>

namespace platform::sys {

class FileSnapshot {
public:
    FileSnapshot() = default;
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // Copies the regular file at `path` (links followed; a pipe is never
    // waited for). 0 or the errno: ENOENT, EACCES, ..., EISDIR / EINVAL for
    // what is no regular file, EAGAIN when the file kept changing while it
    // was copied (written to, grown or cut) so no one state of it was seen.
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

    // Whether `fd` is a copy no one can change (a snapshot's): read in place.
    static bool IsSealed(int fd);

private:
    void Drop();

    int fd_ = -1;
    struct stat status_ {};
};

} // namespace platform::sys
