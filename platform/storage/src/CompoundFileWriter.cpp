/*
 * Owns one file being written and the root handle that shares it. Create finishes an earlier file
 * first; Close and Abandon keep file_, so IsOpen also asks whether the file has finished.
 */
#include "platform/storage/CompoundFileWriter.h"

#include "WriterFile.h"
#include "platform/storage/WriteFaults.h"

namespace platform::storage {

CompoundFileWriter::CompoundFileWriter() = default;

CompoundFileWriter::~CompoundFileWriter()
{
    if (file_) file_->Finish(true);
}

HRESULT CompoundFileWriter::Create(const std::string& path)
{
    if (file_) file_->Finish(true);
    file_.reset();
    root_ = StorageWriter();
    if (const HRESULT injected = InjectedWriteFault(WriteStep::CreateFile, path); FAILED(injected)) return injected;
    // Held locally until Start succeeds, so after a failed Create file_ is empty and Close returns
    // E_HANDLE.
    auto file = std::make_shared<detail::WriterFile>();
    const HRESULT hr = file->Start(path);
    if (FAILED(hr)) return hr;
    file_ = std::move(file);
    root_.file_ = file_;
    root_.node_ = file_->Root();
    return S_OK;
}

StorageWriter& CompoundFileWriter::Root()
{
    return root_;
}

HRESULT CompoundFileWriter::Close()
{
    return file_ ? file_->Finish(true) : E_HANDLE;
}

void CompoundFileWriter::Abandon()
{
    if (file_) file_->Finish(false);
}

bool CompoundFileWriter::IsOpen() const
{
    return file_ && !file_->Finished();
}

} // namespace platform::storage
