#include "ReaderFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/CompoundFileCheck.h"
#include "platform/storage/StorageErrors.h"
#include "platform/sys/FileSnapshot.h"
#include "platform/sys/Files.h"

namespace platform::storage::detail {

namespace {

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
        // The header and the tables first, in place, from the descriptor the
        // copy is then taken from: nothing of a file that is no sound compound
        // file is copied, however large it is.
        if (const HRESULT hr = CheckCompoundFile(lockFd_); FAILED(hr)) {
            // Looked at while it was written, it is in use rather than damaged.
            struct stat now {};
            const bool same = ::fstat(lockFd_, &now) == 0 && platform::sys::FileSnapshot::SameState(st, now);
            return same ? hr : STG_E_SHAREVIOLATION;
        }
        // A file written to all the while (EAGAIN) is in use: STG_E_SHAREVIOLATION.
        if (const int error = snapshot_.TakeFrom(lockFd_); error != 0) return ReadError(error);
        fd_ = snapshot_.Descriptor();
        st = snapshot_.Status();
    }
    // The file may have been overwritten after it was looked at.
    if (const HRESULT hr = CheckCompoundHeader(fd_); FAILED(hr)) return hr;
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
