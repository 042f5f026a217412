#pragma once
// A stream of an open compound file, read from its start. A handle; copies
// share the read position.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"

namespace platform::storage {

namespace detail {
struct ReaderNode;
} // namespace detail

class StreamReader {
public:
    StreamReader() = default;

    // Reads up to `sizeBytes` at the current position. At the end of the
    // stream fewer bytes come (down to none) and the result is still S_OK,
    // so `readBytes` tells where the stream ended. A stream whose bytes the
    // file cannot give: STG_E_DOCFILECORRUPT (damaged file) or
    // STG_E_READFAULT (the medium failed), with nothing read.
    HRESULT Read(void* data, std::size_t sizeBytes, std::size_t& readBytes);

    // Reads one entry of `sizeBytes` and says whether it came whole, the
    // stream had ended before it, or it ended inside it (the part read stays
    // in `data`).
    HRESULT ReadEntry(void* data, std::size_t sizeBytes, EntryRead& outcome);

    std::uint64_t SizeBytes() const;
    std::uint64_t Position() const;
    HRESULT Stat(ElementStat& stat) const;

    // Drops this handle; the file stays open while other handles hold it.
    void Close();
    bool IsOpen() const { return node_ != nullptr; }

private:
    friend class StorageReader;
    std::shared_ptr<detail::ReaderNode> node_;
};

} // namespace platform::storage
