#pragma once
// A file opened for reading in pieces: its size is known before anything is
// read, so that a file larger than its format allows is refused without
// being read whole, and a memo file is read only where a record points.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::legacydb {

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens `path`; false when it is not a regular file that can be read
    // (a pipe in its place is refused without waiting for a writer).
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // Reads `count` bytes at `offset` into `to`; false when the file ends
    // before them or cannot be read.
    bool Read(std::uint64_t offset, std::size_t count, unsigned char* to) const;
    // The same into `bytes` (replacing what it held).
    bool Read(std::uint64_t offset, std::size_t count, std::string& bytes) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace platform::legacydb
