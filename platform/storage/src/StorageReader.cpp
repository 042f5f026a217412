/*
 * Opens and lists the elements of one storage, held as a shared ReaderNode. OpenStorage and
 * OpenStream both go through OpenChild, which checks the name, looks it up in the node's child
 * index and makes a new node that the caller's reader receives on success. Enumerate answers from
 * the child index and the file's directory. Close drops the node, after which the calls that need
 * it answer E_HANDLE.
 */
#include "platform/storage/StorageReader.h"

#include <string>
#include <vector>

#include "ElementNames.h"
#include "platform/storage/ReadFaults.h"
#include "ReaderFile.h"

namespace platform::storage {

HRESULT StorageReader::OpenChild(std::string_view name, ElementKind kind, std::shared_ptr<detail::ReaderNode>& child) const
{
    if (!node_) return E_HANDLE;
    if (const HRESULT hr = detail::CheckElementName(name); FAILED(hr)) return hr;
    if (const HRESULT hr = InjectedOpenFault(kind, std::string(name)); FAILED(hr)) return hr;
    const detail::ChildIndex& children = *node_->children;
    const int index = children.Find(name);
    if (index < 0) return STG_E_FILENOTFOUND;
    const auto at = static_cast<std::size_t>(index);
    // An element of the other kind counts as absent, so a stream's name given to OpenStorage
    // answers STG_E_FILENOTFOUND.
    if (node_->file->Directory().Entry(children.Entry(at)).kind != kind) return STG_E_FILENOTFOUND;
    return detail::DamageWhenMemoryRunsOut(
        [&] { return detail::MakeNode(node_->file, children.Name(at), children.Entry(at), child); });
}

HRESULT StorageReader::OpenStorage(std::string_view name, StorageReader& storage) const
{
    std::shared_ptr<detail::ReaderNode> child;
    const HRESULT hr = OpenChild(name, ElementKind::Storage, child);
    // Set only now, so a failed open leaves the given reader as it was, and that reader may be
    // this very object.
    if (SUCCEEDED(hr)) storage.node_ = std::move(child);
    return hr;
}

HRESULT StorageReader::OpenStream(std::string_view name, StreamReader& stream) const
{
    std::shared_ptr<detail::ReaderNode> child;
    const HRESULT hr = OpenChild(name, ElementKind::Stream, child);
    if (SUCCEEDED(hr)) stream.node_ = std::move(child);
    return hr;
}

HRESULT StorageReader::Enumerate(std::vector<ElementStat>& elements) const
{
    // Cleared before the handle check, so a closed reader does not leave an earlier listing
    // behind.
    elements.clear();
    if (!node_) return E_HANDLE;
    // The directory, checked when the file was opened, gives every element's
    // kind and size without opening it.
    const detail::ChildIndex& children = *node_->children;
    const detail::CompoundDirectory& directory = node_->file->Directory();
    const HRESULT hr = detail::DamageWhenMemoryRunsOut([&] {
        elements.reserve(children.Size());
        for (std::size_t i = 0; i < children.Size(); ++i) {
            const detail::DirectoryEntry& entry = directory.Entry(children.Entry(i));
            elements.push_back({children.Name(i), entry.kind, entry.kind == ElementKind::Stream ? entry.sizeBytes : 0});
        }
        return S_OK;
    });
    if (FAILED(hr)) elements.clear();
    return hr;
}

HRESULT StorageReader::Stat(ElementStat& stat) const
{
    if (!node_) return E_HANDLE;
    stat.name = node_->name;
    stat.kind = ElementKind::Storage;
    stat.sizeBytes = 0;
    return S_OK;
}

void StorageReader::Close()
{
    // Children opened from here hold the ReaderFile themselves and stay usable.
    node_.reset();
}

} // namespace platform::storage
