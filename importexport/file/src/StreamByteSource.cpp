/*
 * Hands out a stream's bytes from a 64 KiB block that is refilled only once it is used up, and
 * counts them for Position().
 */
#include "VelKjfFile/StreamByteSource.h"

#include <algorithm>
#include <utility>

#include "VelKjfFile/FileErrors.h"
#include "platform/storage/StorageErrors.h"

namespace VelKjfFile {

StreamByteSource::StreamByteSource(platform::storage::StreamReader& stream, std::string name)
    : stream_(stream), name_(std::move(name))
{
}

std::size_t StreamByteSource::Read(std::span<std::uint8_t> buffer)
{
    if (blockUsed_ == block_.size()) {
        constexpr std::size_t kBlockBytes = 64 * 1024;
        block_.resize(kBlockBytes);
        std::size_t readBytes = 0;
        const HRESULT hr = stream_.Read(block_.data(), block_.size(), readBytes);
        // Cut to what was read, and emptied on failure, so a later call cannot hand out filler
        // bytes as data.
        block_.resize(SUCCEEDED(hr) ? readBytes : 0);
        blockUsed_ = 0;
        if (FAILED(hr))
            throw FormatError(E_IMX_FORMAT, "exchange file stream \"" + name_ + "\" could not be read: " +
                                                platform::storage::StgErrorText(hr));
    }
    // A read does not cross a block: with 10 bytes left and 88 wanted it returns 10, and the
    // caller has to ask again for the other 78. For a non-empty buffer, 0 means the stream has
    // ended.
    const std::size_t count = std::min(buffer.size(), block_.size() - blockUsed_);
    std::copy_n(block_.begin() + static_cast<std::ptrdiff_t>(blockUsed_), count, buffer.begin());
    blockUsed_ += count;
    position_ += count;
    return count;
}

} // namespace VelKjfFile
