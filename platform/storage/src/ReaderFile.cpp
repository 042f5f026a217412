#include "ReaderFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/StorageErrors.h"
#include "platform/sys/FileSnapshot.h"
#include "platform/sys/Files.h"

namespace platform::storage::detail {

namespace {

// Every compound file starts with this signature in a 512-byte header.
constexpr unsigned char c_signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr off_t c_headerBytes = 512;

HRESULT ReadError(int err) { return StgErrorFromErrno(err, IoDirection::Read); }

} // namespace

ReaderFile::~ReaderFile()
{
    if (lockFd_ >= 0) ::close(lockFd_);
}

HRESULT ReaderFile::Open(const std::string& path, Sharing sharing)
{
    // Non-blocking, so a pipe at the path cannot hold the open up.
    lockFd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (lockFd_ < 0) {
        if (errno == ENOENT && !platform::sys::DirectoryExists(platform::sys::DirectoryOf(path))) return STG_E_PATHNOTFOUND;
        return ReadError(errno);
    }
    struct stat st {};
    if (::fstat(lockFd_, &st) != 0) return ReadError(errno);
    if (!S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
    if (::flock(lockFd_, (sharing == Sharing::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return ReadError(errno);
    // The lock keeps our own writers out, not a process that overwrites the
    // file in place: everything is read from one copy of the bytes as they
    // were now, so the directory and the streams are of one file.
    fd_ = lockFd_;
    if (!platform::sys::FileSnapshot::IsSealed(lockFd_)) {
        // A file written to all the while (EAGAIN) is in use: STG_E_SHAREVIOLATION.
        if (const int error = snapshot_.TakeFrom(lockFd_); error != 0) return ReadError(error);
        fd_ = snapshot_.Descriptor();
        st = snapshot_.Status();
    }

    unsigned char signature[sizeof c_signature] = {};
    const ssize_t got = ::pread(fd_, signature, sizeof signature, 0);
    if (got < 0) return ReadError(errno);
    if (st.st_size < c_headerBytes || std::memcmp(signature, c_signature, sizeof signature) != 0) {
        return STG_E_INVALIDHEADER;
    }
    return directory_.Read(fd_, static_cast<std::uint64_t>(st.st_size));
}

HRESULT ReaderFile::ReadAt(std::uint64_t offset, void* out, std::size_t count) const
{
    auto* to = static_cast<std::uint8_t*>(out);
    while (count > 0) {
        const ssize_t got = ::pread(fd_, to, count, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            return ReadError(errno);
        }
        if (got == 0) return STG_E_DOCFILECORRUPT;
        to += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return S_OK;
}

HRESULT MakeNode(const std::shared_ptr<ReaderFile>& file, std::string name, std::uint32_t entry, std::shared_ptr<ReaderNode>& node)
{
    const CompoundDirectory& directory = file->Directory();
    auto made = std::make_shared<ReaderNode>();
    made->kind = directory.Entry(entry).kind;
    if (made->kind == ElementKind::Storage) {
        auto children = std::make_shared<ChildIndex>();
        children->Build(directory, entry);
        made->children = std::move(children);
    } else {
        made->runs = directory.StreamRuns(entry);
        made->sizeBytes = directory.Entry(entry).sizeBytes;
    }
    made->file = file;
    made->name = std::move(name);
    made->entry = entry;
    node = std::move(made);
    return S_OK;
}

} // namespace platform::storage::detail
