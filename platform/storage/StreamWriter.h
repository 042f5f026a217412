#pragma once
// A stream being written into a compound file: bytes appended in order.
// A handle; copies refer to the same stream. Only one stream of a file is
// written at a time: creating another element closes the stream open before.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/com/HResult.h"

namespace platform::storage {

namespace detail {
class WriterFile;
struct WriterNode;
} // namespace detail

class StreamWriter {
public:
    StreamWriter() = default;

    // Appends the bytes. After a failure of the medium every later write
    // fails with the same code (STG_E_MEDIUMFULL, STG_E_WRITEFAULT, ...);
    // a closed stream gives STG_E_REVERTED, an empty handle E_HANDLE.
    HRESULT Write(const void* data, std::size_t sizeBytes);

    // Ends the stream; closing again is harmless.
    HRESULT Close();

    bool IsOpen() const;
    std::uint64_t SizeBytes() const;

private:
    friend class StorageWriter;
    std::shared_ptr<detail::WriterFile> file_;
    detail::WriterNode* node_ = nullptr;
};

} // namespace platform::storage
