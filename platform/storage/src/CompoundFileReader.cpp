/*
 * Opens a compound file for reading by making a shared ReaderFile and building the root node on
 * it. The root is closed beforehand and again on failure, so a failed Open leaves it closed.
 */
#include "platform/storage/CompoundFileReader.h"

#include "ReaderFile.h"

namespace platform::storage {

HRESULT CompoundFileReader::Open(const std::string& path, Sharing sharing)
{
    root_.Close();
    const HRESULT hr = detail::DamageWhenMemoryRunsOut([&] {
        auto file = std::make_shared<detail::ReaderFile>();
        if (const HRESULT opened = file->Open(path, sharing); FAILED(opened)) return opened;
        // "Root Entry" is the directory's name for the root.
        return detail::MakeNode(file, "Root Entry", detail::CompoundDirectory::c_rootEntry, root_.node_);
    });
    if (FAILED(hr)) root_.Close();
    return hr;
}

} // namespace platform::storage
