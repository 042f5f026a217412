#pragma once
// A libgsf output over a file descriptor, writing at the offsets libgsf asks
// for through a small write-back buffer (the container's tables arrive four
// bytes at a time). The first failure of the medium is kept as an STG_E code
// and fails every later write at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gsf/gsf-output.h>

#include "platform/com/HResult.h"

namespace platform::storage::detail {

class FdSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}

    bool Write(std::uint64_t offset, const void* data, std::size_t sizeBytes);
    bool Flush();
    HRESULT Error() const { return error_; }

private:
    bool WriteThrough(std::uint64_t offset, const std::uint8_t* data, std::size_t sizeBytes);

    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferOffset_ = 0;
    HRESULT error_ = S_OK;
};

// A new output (one reference, the caller's) writing through `sink`, which
// must outlive it. Closing the output flushes the sink.
GsfOutput* NewFdOutput(FdSink* sink);

} // namespace platform::storage::detail
