/*
 * Passes the codec's bytes straight to the stream and keeps the latest result, since the returned
 * bool cannot say why a write failed.
 */
#include "VelKjfFile/StreamByteSink.h"

#include <utility>

namespace VelKjfFile {

StreamByteSink::StreamByteSink(platform::storage::StreamWriter& stream, std::string name)
    : stream_(stream), name_(std::move(name))
{
}

bool StreamByteSink::Write(std::span<const std::uint8_t> bytes)
{
    lastResult_ = stream_.Write(bytes.data(), bytes.size());
    return SUCCEEDED(lastResult_);
}

} // namespace VelKjfFile
