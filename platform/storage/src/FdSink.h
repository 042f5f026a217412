#pragma once
// Writes a file through its descriptor at the offsets asked for, through a
// small write-back buffer (the container's tables arrive in small pieces).
// The first failure of the medium is kept as an STG_E code and fails every
// later write at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/HResult.h"

namespace platform::storage::detail {

class FdSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}

    bool Write(std::uint64_t offset, const void* data, std::size_t sizeBytes);
    // Writes `sizeBytes` zero bytes at `offset`.
    bool WriteZeros(std::uint64_t offset, std::size_t sizeBytes);
    bool Flush();
    HRESULT Error() const { return error_; }

private:
    bool WriteThrough(std::uint64_t offset, const std::uint8_t* data, std::size_t sizeBytes);

    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferOffset_ = 0;
    HRESULT error_ = S_OK;
};

} // namespace platform::storage::detail
