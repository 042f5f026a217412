#include "platform/storage/StreamReader.h"

#include <algorithm>

#include "ReaderFile.h"

namespace platform::storage {

HRESULT StreamReader::Read(void* data, std::size_t sizeBytes, std::size_t& readBytes)
{
    readBytes = 0;
    if (!node_) return E_HANDLE;
    if (sizeBytes == 0) return S_OK;
    if (!data) return STG_E_INVALIDPOINTER;
    GsfInput* input = node_->input.get();
    const gsf_off_t remaining = gsf_input_remaining(input);
    const std::size_t wanted = static_cast<std::size_t>(std::min<gsf_off_t>(remaining, static_cast<gsf_off_t>(sizeBytes)));
    if (wanted == 0) return S_OK;
    if (!gsf_input_read(input, wanted, static_cast<guint8*>(data))) return node_->file->ReadFailure();
    readBytes = wanted;
    return S_OK;
}

HRESULT StreamReader::ReadEntry(void* data, std::size_t sizeBytes, EntryRead& outcome)
{
    std::size_t readBytes = 0;
    const HRESULT hr = Read(data, sizeBytes, readBytes);
    outcome = readBytes == sizeBytes ? EntryRead::Whole : readBytes == 0 ? EntryRead::End : EntryRead::Cut;
    if (FAILED(hr)) outcome = EntryRead::End;
    return hr;
}

std::uint64_t StreamReader::SizeBytes() const
{
    return node_ ? static_cast<std::uint64_t>(gsf_input_size(node_->input.get())) : 0;
}

std::uint64_t StreamReader::Position() const
{
    return node_ ? static_cast<std::uint64_t>(gsf_input_tell(node_->input.get())) : 0;
}

HRESULT StreamReader::Stat(ElementStat& stat) const
{
    if (!node_) return E_HANDLE;
    stat.name = node_->name;
    stat.kind = ElementKind::Stream;
    stat.sizeBytes = SizeBytes();
    return S_OK;
}

void StreamReader::Close()
{
    node_.reset();
}

} // namespace platform::storage
