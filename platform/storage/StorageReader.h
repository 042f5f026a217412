#pragma once
// A storage of an open compound file (the root or a child): finds its
// elements by name without regard to case ("patient" finds "Patient",
// "müller" finds "MÜLLER"), lists them, and opens them. A handle.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"
#include "platform/storage/StreamReader.h"

namespace platform::storage {

class StorageReader {
public:
    StorageReader() = default;

    // A missing element, or one of the other kind: STG_E_FILENOTFOUND; a
    // name no element can have: STG_E_INVALIDNAME; an element the file cannot
    // give, or too little memory to open it: STG_E_DOCFILECORRUPT.
    HRESULT OpenStorage(std::string_view name, StorageReader& storage) const;
    HRESULT OpenStream(std::string_view name, StreamReader& stream) const;

    // Every element in the order of the directory's tree, with its kind and
    // size. Out of memory: STG_E_DOCFILECORRUPT, like damage.
    HRESULT Enumerate(std::vector<ElementStat>& elements) const;
    HRESULT Stat(ElementStat& stat) const;

    // Drops this handle; the file stays open while other handles hold it.
    void Close();
    bool IsOpen() const { return node_ != nullptr; }

private:
    friend class CompoundFileReader;
    HRESULT OpenChild(std::string_view name, ElementKind kind, std::shared_ptr<detail::ReaderNode>& child) const;

    std::shared_ptr<detail::ReaderNode> node_;
};

} // namespace platform::storage
