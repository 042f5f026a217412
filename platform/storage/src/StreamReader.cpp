/*
 * Reads a stream in order by mapping its position onto the byte runs that hold it in the file.
 * ReadEntry builds on Read to tell a whole record from a clean end or a cut one. After Close,
 * reads answer E_HANDLE and the size and position answer 0.
 */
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
    detail::ReaderNode& node = *node_;
    // The inner min keeps the unsigned subtraction from wrapping: position 120 in a 100-byte
    // stream leaves 0 bytes.
    const std::uint64_t wanted = std::min<std::uint64_t>(node.sizeBytes - std::min(node.position, node.sizeBytes), sizeBytes);
    // The run holding the position: the last one starting at or before it.
    auto run = std::upper_bound(node.runs.begin(), node.runs.end(), node.position,
                                [](std::uint64_t at, const detail::ByteRun& r) { return at < r.streamAt; });
    auto* out = static_cast<std::uint8_t*>(data);
    for (std::uint64_t done = 0; done < wanted; ++run) {
        // With runs at 0 and 512 and position 600, the search stops past the second run, so the
        // one before it is read from 88.
        const detail::ByteRun& r = *std::prev(run);
        const std::uint64_t into = node.position + done - r.streamAt;
        const std::uint64_t bytes = std::min(r.bytes - into, wanted - done);
        if (const HRESULT hr = node.file->ReadAt(r.fileAt + into, out + done, static_cast<std::size_t>(bytes)); FAILED(hr)) return hr;
        done += bytes;
    }
    // Reached only when every run was read; a failure leaves the position unmoved.
    node.position += wanted;
    readBytes = static_cast<std::size_t>(wanted);
    return S_OK;
}

HRESULT StreamReader::ReadEntry(void* data, std::size_t sizeBytes, EntryRead& outcome)
{
    std::size_t readBytes = 0;
    const HRESULT hr = Read(data, sizeBytes, readBytes);
    outcome = readBytes == sizeBytes ? EntryRead::Whole : readBytes == 0 ? EntryRead::End : EntryRead::Cut;
    // Without this, a failed zero-byte request would count as Whole, since 0 equals 0.
    if (FAILED(hr)) outcome = EntryRead::End;
    return hr;
}

std::uint64_t StreamReader::SizeBytes() const
{
    return node_ ? node_->sizeBytes : 0;
}

std::uint64_t StreamReader::Position() const
{
    return node_ ? node_->position : 0;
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
