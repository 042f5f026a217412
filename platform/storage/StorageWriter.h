#pragma once
// A storage being written into a compound file (the root or a child): it
// creates child storages and streams by name. A handle; copies refer to the
// same storage.
//
// Names are UTF-8, 1 to 31 UTF-16 units, without a zero character, '/', '\',
// ':' or '!'
// (STG_E_INVALIDNAME otherwise). Within one storage names are unique without
// regard to case; the file is written once, so a name already there is
// refused with STG_E_FILEALREADYEXISTS rather than replaced.
#include <memory>
#include <string_view>

#include "platform/com/HResult.h"
#include "platform/storage/StreamWriter.h"

namespace platform::storage {

class StorageWriter {
public:
    StorageWriter() = default;

    HRESULT CreateStorage(std::string_view name, StorageWriter& storage);
    HRESULT CreateStream(std::string_view name, StreamWriter& stream);

    // Ends the storage with everything below it; closing again is harmless.
    HRESULT Close();

    bool IsOpen() const;

private:
    friend class CompoundFileWriter;
    HRESULT CreateChild(std::string_view name, bool isStorage, detail::WriterNode*& child);

    std::shared_ptr<detail::WriterFile> file_;
    detail::WriterNode* node_ = nullptr;
};

} // namespace platform::storage
