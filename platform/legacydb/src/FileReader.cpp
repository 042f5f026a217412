#include "platform/legacydb/src/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/FileFaults.h"

namespace platform::legacydb {

FileReader::~FileReader()
{
    if (fd_ >= 0) ::close(fd_);
}

bool FileReader::Open(const std::string& path)
{
    if (fd_ >= 0) ::close(fd_);
    // The process's file fault may hold the read while a test acts meanwhile.
    platform::sys::InjectedFileFault(platform::sys::FileOperation::Read, path);
    // Without waiting: a pipe or device in place of a file would hold the
    // open until someone writes to it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = static_cast<std::uint64_t>(info.st_size);
        return true;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    return false;
}

bool FileReader::Read(std::uint64_t offset, std::size_t count, unsigned char* to) const
{
    if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, to + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool FileReader::Read(std::uint64_t offset, std::size_t count, std::string& bytes) const
{
    bytes.assign(count, '\0');
    if (Read(offset, count, reinterpret_cast<unsigned char*>(bytes.data()))) return true;
    bytes.clear();
    return false;
}

} // namespace platform::legacydb
