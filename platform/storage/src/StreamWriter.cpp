/*
 * Appends bytes to one stream of a compound file through the WriterFile its handles share. Adding
 * another element to the file closes the open stream, after which Write answers STG_E_REVERTED.
 */
#include "platform/storage/StreamWriter.h"

#include "WriterFile.h"
#include "platform/storage/WriteFaults.h"

namespace platform::storage {

HRESULT StreamWriter::Write(const void* data, std::size_t sizeBytes)
{
    if (!node_) return E_HANDLE;
    if (file_->Finished() || node_->closed) return STG_E_REVERTED;
    if (FAILED(file_->MediumError())) return file_->MediumError();
    // An empty write succeeds before the fault hook and the pointer check, so null data is
    // accepted here.
    if (sizeBytes == 0) return S_OK;
    if (const HRESULT injected = InjectedWriteFault(WriteStep::Write, node_->path); FAILED(injected)) return injected;
    if (!data) return STG_E_INVALIDPOINTER;
    return file_->WriteStream(node_, static_cast<const std::uint8_t*>(data), sizeBytes);
}

HRESULT StreamWriter::Close()
{
    if (!node_) return E_HANDLE;
    if (file_->Finished() || node_->closed) return S_OK;
    if (const HRESULT injected = InjectedWriteFault(WriteStep::Release, node_->path); FAILED(injected)) return injected;
    return file_->CloseNode(node_);
}

bool StreamWriter::IsOpen() const
{
    return node_ && !file_->Finished() && !node_->closed;
}

std::uint64_t StreamWriter::SizeBytes() const
{
    // A finished file answers 0, while a stream closed earlier keeps its size until then.
    if (!node_ || file_->Finished()) return 0;
    return node_->sizeBytes;
}

} // namespace platform::storage
