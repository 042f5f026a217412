#pragma once
// The codec's byte source over a stream of an open compound file.
//
// The source ends only where the stream ends: a stream whose bytes the file
// cannot give throws FormatError E_IMX_FORMAT instead of ending early, so a
// damaged file is never read as a shorter one.
//
// The stream is read in large blocks: entries are small, and each read of
// the container costs far more than copying an entry.
#include <string>
#include <vector>

#include "VelKjfFormat/ByteIo.h"
#include "platform/storage/StreamReader.h"

namespace VelKjfFile {

class StreamByteSource : public VelKjfFormat::ByteSource {
public:
    // The stream stays the caller's; `name` goes into failure texts.
    StreamByteSource(platform::storage::StreamReader& stream, std::string name);

    std::size_t Read(std::span<std::uint8_t> buffer) override;

    // Bytes handed out so far.
    std::uint64_t Position() const { return position_; }
    const std::string& Name() const { return name_; }

private:
    platform::storage::StreamReader& stream_;
    std::string name_;
    std::vector<std::uint8_t> block_;
    std::size_t blockUsed_ = 0; // bytes of block_ already handed out
    std::uint64_t position_ = 0;
};

} // namespace VelKjfFile
