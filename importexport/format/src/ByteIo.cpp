#include "VelKjfFormat/ByteIo.h"

#include "VelKjfFormat/FormatError.h"

#include <algorithm>

namespace VelKjfFormat {

bool MemorySink::Write(std::span<const std::uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
}

std::size_t MemorySource::Read(std::span<std::uint8_t> buffer)
{
    std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
}

void WriteAll(ByteSink& sink, std::span<const std::uint8_t> bytes)
{
    if (!sink.Write(bytes))
        throw FormatError(E_IMX_WRITE, "an exchange file stream could not be written");
}

std::size_t ReadUpTo(ByteSource& source, std::span<std::uint8_t> buffer)
{
    // A source may hand out fewer bytes than asked before its end; keep asking
    // until it gives none.
    std::size_t total = 0;
    while (total < buffer.size()) {
        std::size_t count = source.Read(buffer.subspan(total));
        if (count == 0)
            break;
        total += count;
    }
    return total;
}

} // namespace VelKjfFormat
