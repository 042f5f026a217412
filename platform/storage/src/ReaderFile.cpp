#include "ReaderFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-stdio.h>

#include "StackedCall.h"
#include "platform/storage/StorageErrors.h"
#include "platform/sys/Files.h"

namespace platform::storage::detail {

namespace {

// Every compound file starts with this signature in a 512-byte header.
constexpr unsigned char c_signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr off_t c_headerBytes = 512;

// libgsf needs a few hundred bytes of stack per level of the directory's
// tree; these leave room to spare. A tree deeper than the most stack allowed
// would need a directory of over 100 MB.
constexpr std::size_t c_levelsOnAnyStack = 1024;
constexpr std::size_t c_stackBytesPerLevel = 1024;
constexpr std::size_t c_baseStackBytes = std::size_t{1} << 20;
constexpr std::size_t c_mostStackBytes = std::size_t{1} << 30;

HRESULT ReadError(int err) { return StgErrorFromErrno(err, IoDirection::Read); }

} // namespace

ElementKind KindOf(GsfInput* input)
{
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0 ? ElementKind::Storage : ElementKind::Stream;
}

ReaderFile::~ReaderFile()
{
    source_.reset();
    if (fd_ >= 0) ::close(fd_);
}

HRESULT ReaderFile::Open(const std::string& path, Sharing sharing, GsfRef<GsfInput>& root)
{
    EnsureGsf();
    // Non-blocking, so a pipe at the path cannot hold the open up.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ENOENT && !platform::sys::DirectoryExists(platform::sys::DirectoryOf(path))) return STG_E_PATHNOTFOUND;
        return ReadError(errno);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return ReadError(errno);
    if (!S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
    if (::flock(fd_, (sharing == Sharing::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return ReadError(errno);

    unsigned char signature[sizeof c_signature] = {};
    const ssize_t got = ::pread(fd_, signature, sizeof signature, 0);
    if (got < 0) return ReadError(errno);
    if (st.st_size < c_headerBytes || std::memcmp(signature, c_signature, sizeof signature) != 0) {
        return STG_E_INVALIDHEADER;
    }

    // libgsf reads through its own FILE over a duplicate of the locked
    // descriptor; close-on-exec, or a started program would keep the lock.
    const int readFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (readFd < 0) return ReadError(errno);
    FILE* stream = ::fdopen(readFd, "rb");
    if (!stream) {
        const int err = errno;
        ::close(readFd);
        return ReadError(err);
    }
    source_ = GsfRef<GsfInput>(gsf_input_stdio_new_FILE(path.c_str(), stream, FALSE));
    if (!source_) {
        std::fclose(stream);
        return STG_E_READFAULT;
    }
    // The directory is checked before libgsf reads it, so that libgsf never
    // sees a damaged one.
    if (const HRESULT hr = directory_.Read(fd_, static_cast<std::uint64_t>(st.st_size)); FAILED(hr)) return hr;
    GsfInfile* infile = nullptr;
    const auto readTree = [&] {
        GError* error = nullptr;
        infile = gsf_infile_msole_new(source_.get(), &error);
        if (error) g_error_free(error);
    };
    // libgsf reads the directory's tree recursively, a call per level, and a
    // storage of many elements is a deep tree (writers, libgsf among them,
    // link a storage's elements in a chain): a file of tens of thousands of
    // patients would overflow the caller's stack. A deep tree is read on a
    // thread whose stack fits its depth.
    const std::size_t depth = directory_.Depth();
    if (depth <= c_levelsOnAnyStack) {
        readTree();
    } else {
        if (depth > c_mostStackBytes / c_stackBytesPerLevel) return STG_E_INSUFFICIENTMEMORY;
        if (const HRESULT hr = RunWithStack(c_baseStackBytes + depth * c_stackBytesPerLevel, readTree); FAILED(hr)) return hr;
    }
    if (!infile) return ReadFailure();
    root = GsfRef<GsfInput>(GSF_INPUT(infile));
    return S_OK;
}

HRESULT MakeNode(const std::shared_ptr<ReaderFile>& file, GsfRef<GsfInput> input, std::string name, ElementKind kind,
                 std::uint32_t entry, std::shared_ptr<ReaderNode>& node)
{
    if (KindOf(input.get()) != kind || file->Directory().Entry(entry).kind != kind) return STG_E_DOCFILECORRUPT;
    auto made = std::make_shared<ReaderNode>();
    if (kind == ElementKind::Storage) {
        auto children = std::make_shared<ChildIndex>();
        if (const HRESULT hr = children->Build(GSF_INFILE(input.get()), file->Directory(), entry); FAILED(hr)) return hr;
        made->children = std::move(children);
    }
    made->file = file;
    made->input = std::move(input);
    made->name = std::move(name);
    made->kind = kind;
    made->entry = entry;
    node = std::move(made);
    return S_OK;
}

HRESULT ReaderFile::ReadFailure() const
{
    unsigned char byte = 0;
    if (::pread(fd_, &byte, 1, 0) < 0) return ReadError(errno);
    return STG_E_DOCFILECORRUPT;
}

} // namespace platform::storage::detail
