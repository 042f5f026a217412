/*
 * Checks a compound file through a descriptor that the caller opened and keeps. The cheap check
 * looks only at the file's size and leading signature; the full one runs it first, then has a
 * CompoundDirectory read and check the tables, and discards that directory.
 */
#include "platform/storage/CompoundFileCheck.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "CompoundDirectory.h"
#include "ReaderFile.h"
#include "platform/storage/StorageErrors.h"

namespace platform::storage {

namespace {

// Every compound file starts with this signature in a 512-byte header.
constexpr unsigned char c_signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr off_t c_headerBytes = 512;

} // namespace

HRESULT CheckCompoundHeader(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return StgErrorFromErrno(errno, IoDirection::Read);
    if (st.st_size < c_headerBytes) return STG_E_INVALIDHEADER;
    unsigned char signature[sizeof c_signature] = {};
    ssize_t got = -1;
    // Reading by position leaves the descriptor's file offset where it was.
    do got = ::pread(fd, signature, sizeof signature, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) return StgErrorFromErrno(errno, IoDirection::Read);
    // A short read, as when the file shrinks after fstat, counts as a bad header and not as a read
    // error.
    if (got != sizeof signature || std::memcmp(signature, c_signature, sizeof signature) != 0) return STG_E_INVALIDHEADER;
    return S_OK;
}

HRESULT CheckCompoundFile(int fd)
{
    if (const HRESULT hr = CheckCompoundHeader(fd); FAILED(hr)) return hr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return StgErrorFromErrno(errno, IoDirection::Read);
    return detail::DamageWhenMemoryRunsOut([&] {
        detail::CompoundDirectory directory;
        return directory.Read(fd, static_cast<std::uint64_t>(st.st_size));
    });
}

} // namespace platform::storage
