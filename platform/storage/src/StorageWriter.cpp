/*
 * Adds storages and streams to a compound file being written, each handle pairing the shared
 * WriterFile with one node of its tree. Both creators go through one checked path and bind the
 * caller's handle only on success, so a failed call leaves that handle as it was. Closing the root
 * completes the file, after which creating through another handle answers STG_E_REVERTED.
 */
#include "platform/storage/StorageWriter.h"

#include <string>

#include "ElementNames.h"
#include "WriterFile.h"
#include "platform/storage/WriteFaults.h"

namespace platform::storage {

HRESULT StorageWriter::CreateChild(std::string_view name, bool isStorage, detail::WriterNode*& child)
{
    child = nullptr;
    if (!node_) return E_HANDLE;
    if (file_->Finished() || node_->closed) return STG_E_REVERTED;
    if (const HRESULT hr = detail::CheckElementName(name); FAILED(hr)) return hr;
    if (node_->foldedChildNames.contains(detail::FoldedElementName(name))) return STG_E_FILEALREADYEXISTS;
    // Below "1", "Logbook" becomes "1/Logbook"; below the root it stays "Logbook".
    const std::string path = node_->path.empty() ? std::string(name) : node_->path + "/" + std::string(name);
    const HRESULT injected = InjectedWriteFault(isStorage ? WriteStep::CreateStorage : WriteStep::CreateStream, path);
    if (FAILED(injected)) return injected;
    return file_->AddChild(node_, std::string(name), isStorage, child);
}

HRESULT StorageWriter::CreateStorage(std::string_view name, StorageWriter& storage)
{
    detail::WriterNode* child = nullptr;
    const HRESULT hr = CreateChild(name, true, child);
    if (SUCCEEDED(hr)) {
        storage.file_ = file_;
        storage.node_ = child;
    }
    return hr;
}

HRESULT StorageWriter::CreateStream(std::string_view name, StreamWriter& stream)
{
    detail::WriterNode* child = nullptr;
    const HRESULT hr = CreateChild(name, false, child);
    if (SUCCEEDED(hr)) {
        stream.file_ = file_;
        stream.node_ = child;
    }
    return hr;
}

HRESULT StorageWriter::Close()
{
    if (!node_) return E_HANDLE;
    // Releasing the root completes the file, as in direct mode.
    if (node_ == file_->Root()) return file_->Finish(true);
    if (file_->Finished() || node_->closed) return S_OK;
    // An injected failure returns before CloseNode, so the node stays open and a later Close, or
    // the root's, still closes it.
    if (const HRESULT injected = InjectedWriteFault(WriteStep::Release, node_->path); FAILED(injected)) return injected;
    return file_->CloseNode(node_);
}

bool StorageWriter::IsOpen() const
{
    return node_ && !file_->Finished() && !node_->closed;
}

} // namespace platform::storage
