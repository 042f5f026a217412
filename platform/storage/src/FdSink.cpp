/*
 * Collects small writes that follow one another and passes them to pwrite as one block. Write and
 * WriteZeros fill the buffer, and a full buffer or a jump to another offset causes a flush. Bytes
 * still held reach the descriptor only through Flush, so the owner must call it last and look at
 * its result.
 */
#include "FdSink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/storage/StorageErrors.h"

namespace platform::storage::detail {

namespace {

constexpr std::size_t c_bufferBytes = 64 * 1024;

} // namespace

bool FdSink::Write(std::uint64_t offset, const void* data, std::size_t sizeBytes)
{
    if (FAILED(error_)) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!buffer_.empty() && offset != bufferOffset_ + buffer_.size() && !Flush()) return false;
    // A block this large skips the buffer; the held bytes go first, so the file receives
    // everything in the order given.
    if (sizeBytes >= c_bufferBytes) return Flush() && WriteThrough(offset, bytes, sizeBytes);
    if (buffer_.empty()) bufferOffset_ = offset;
    buffer_.insert(buffer_.end(), bytes, bytes + sizeBytes);
    return buffer_.size() < c_bufferBytes || Flush();
}

bool FdSink::WriteZeros(std::uint64_t offset, std::size_t sizeBytes)
{
    static const std::uint8_t zeros[4096] = {};
    while (sizeBytes > 0) {
        const std::size_t n = std::min(sizeBytes, sizeof zeros);
        // 10000 zeros go in as pieces of 4096, 4096 and 1808, each joined to the buffer like any
        // other write.
        if (!Write(offset, zeros, n)) return false;
        offset += n;
        sizeBytes -= n;
    }
    return true;
}

bool FdSink::Flush()
{
    if (FAILED(error_)) return false;
    if (buffer_.empty()) return true;
    const bool ok = WriteThrough(bufferOffset_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool FdSink::WriteThrough(std::uint64_t offset, const std::uint8_t* data, std::size_t sizeBytes)
{
    while (sizeBytes > 0) {
        const ssize_t n = ::pwrite(fd_, data, sizeBytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing without an error is a full medium too.
            error_ = n < 0 ? StgErrorFromErrno(errno, IoDirection::Write) : STG_E_MEDIUMFULL;
            return false;
        }
        data += n;
        offset += static_cast<std::uint64_t>(n);
        sizeBytes -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform::storage::detail
