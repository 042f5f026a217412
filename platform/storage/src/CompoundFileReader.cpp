#include "platform/storage/CompoundFileReader.h"

#include "ReaderFile.h"

namespace platform::storage {

HRESULT CompoundFileReader::Open(const std::string& path, Sharing sharing)
{
    root_.Close();
    auto file = std::make_shared<detail::ReaderFile>();
    detail::GsfRef<GsfInput> root;
    const HRESULT hr = file->Open(path, sharing, root);
    if (FAILED(hr)) return hr;
    auto node = std::make_shared<detail::ReaderNode>();
    node->file = std::move(file);
    node->input = std::move(root);
    node->name = "Root Entry"; // the directory's name for the root
    node->kind = ElementKind::Storage;
    root_.node_ = std::move(node);
    return S_OK;
}

} // namespace platform::storage
