#pragma once
// The codec's seam to whatever holds a stream's bytes: a compound-file stream
// in the product, an in-memory buffer in tests and benchmarks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace VelKjfFormat {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends all of bytes; false when they could not all be written.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to buffer.size() bytes and returns how many arrived; fewer than
    // asked only at the end of the stream.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
};

class MemorySink : public ByteSink {
public:
    MemorySink() = default;
    // Room for expectedBytes up front, so a large stream is not copied as it grows.
    explicit MemorySink(std::size_t expectedBytes) { bytes_.reserve(expectedBytes); }
    bool Write(std::span<const std::uint8_t> bytes) override;
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads a buffer the caller keeps alive.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Writes bytes whole, throwing E_IMX_WRITE when the sink refuses them.
void WriteAll(ByteSink& sink, std::span<const std::uint8_t> bytes);

// Reads exactly buffer.size() bytes; returns how many arrived (less only at the end).
std::size_t ReadUpTo(ByteSource& source, std::span<std::uint8_t> buffer);

} // namespace VelKjfFormat
