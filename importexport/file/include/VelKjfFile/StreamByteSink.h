#pragma once
// The codec's byte sink over a stream being written into a compound file.
#include <string>

#include "VelKjfFormat/ByteIo.h"
#include "platform/storage/StreamWriter.h"

namespace VelKjfFile {

class StreamByteSink : public VelKjfFormat::ByteSink {
public:
    // The stream stays the caller's; `name` goes into failure texts.
    StreamByteSink(platform::storage::StreamWriter& stream, std::string name);

    // False when the stream refused the bytes; LastResult() then says why.
    bool Write(std::span<const std::uint8_t> bytes) override;
    HRESULT LastResult() const { return lastResult_; }
    const std::string& Name() const { return name_; }

private:
    platform::storage::StreamWriter& stream_;
    std::string name_;
    HRESULT lastResult_ = S_OK;
};

} // namespace VelKjfFile
