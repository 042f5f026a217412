#include "platform/storage/CompoundFileReader.h"

#include "ReaderFile.h"

namespace platform::storage {

HRESULT CompoundFileReader::Open(const std::string& path, Sharing sharing)
{
    root_.Close();
    auto file = std::make_shared<detail::ReaderFile>();
    detail::GsfRef<GsfInput> root;
    if (const HRESULT hr = file->Open(path, sharing, root); FAILED(hr)) return hr;
    // "Root Entry" is the directory's name for the root.
    return detail::MakeNode(file, std::move(root), "Root Entry", ElementKind::Storage, detail::CompoundDirectory::c_rootEntry,
                            root_.node_);
}

} // namespace platform::storage
