/*
 * Parses each reply into the next free block of a fixed table and hands blocks back as text, raw
 * bytes or a 64-bit number. FillData starts a reply and AppendDataBuffer continues it; both end in
 * FillDataBuffer, which also notes in moreFrames_ whether the download loops go on.
 */
#include "drivers/serial/VelTSR32/TsrBlockTable.h"

#include <algorithm>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"

namespace beacon::tessera {

using serialdrv::ERangeError;
using serialdrv::kRangeErrorText;

TsrBlockTable::TsrBlockTable() : blocks_(kBlocks), savedBlocks_(kBlocks) {}

void TsrBlockTable::FillData(std::string_view reply)
{
    if (reply.size() > kReplyBytes)
        throw ERangeError(kRangeErrorText);
    ClearBlocks();
    FillDataBuffer(reply);
}

void TsrBlockTable::AppendDataBuffer(std::string_view reply)
{
    if (reply.size() > kReplyBytes)
        throw ERangeError(kRangeErrorText);
    FillDataBuffer(reply);
}

void TsrBlockTable::ClearBlocks()
{
    for (Block& b : blocks_) {
        // Wiping 50 bytes is enough because readers go by the length, which hides whatever older
        // data lies behind.
        std::fill_n(b.data.begin(), 50, uint8_t{0});
        b.length = 0;
    }
    blockCount_ = 0;
}

void TsrBlockTable::FillDataBuffer(std::string_view reply)
{
    const ParsedFrame frame = ParseFrame(reply);
    statusHigh_ = statusLow_ = 0;
    if (frame.length == 0) {
        // An empty reply; after frames of the same reply it only ends the
        // reply, and the blocks they filled stay.
        if (blockCount_ == 0) {
            blockCount_ = 1;
            blocks_[0].length = 0;
        }
        moreFrames_ = false;
        return;
    }
    // Checked before anything is stored, so a bad frame changes nothing.
    if (blockCount_ >= kBlocks || (ReversedStore && frame.length > 8))
        throw ERangeError(kRangeErrorText);
    if (StatusCapture)
        for (int i = 0; i < frame.length && statusHigh_ == 0 && statusLow_ == 0; ++i) {
            statusHigh_ = frame.data[i];
            statusLow_ = i + 1 < frame.length ? frame.data[i + 1] : 0;
        }
    Block& block = blocks_[static_cast<size_t>(blockCount_)];
    ++blockCount_;
    for (int i = 0; i < frame.length; ++i) {
        // Of eight bytes, the first goes to index 7 and the last to index 0. A ninth would give a
        // negative index, hence the limit of 8 above.
        const size_t to = ReversedStore ? static_cast<size_t>(7 - i) : static_cast<size_t>(i);
        block.data[to] = frame.data[i];
    }
    block.length = frame.length;
    moreFrames_ = frame.more;
}

const TsrBlockTable::Block& TsrBlockTable::At(int n) const
{
    if (n < 1 || n > kBlocks)
        throw ERangeError(kRangeErrorText);
    return blocks_[static_cast<size_t>(n - 1)];
}

std::string TsrBlockTable::GetBlock(int n) const
{
    const Block& b = At(n);
    return std::string(reinterpret_cast<const char*>(b.data.data()), b.length);
}

std::array<uint8_t, 8> TsrBlockTable::GetRecordBytes(int n) const
{
    const Block& b = At(n);
    if (b.length < 8)
        throw ERangeError(kRangeErrorText);
    std::array<uint8_t, 8> bytes{};
    std::copy_n(b.data.begin(), 8, bytes.begin());
    return bytes;
}

uint64_t TsrBlockTable::GetRecordWord(int n) const
{
    const std::array<uint8_t, 8> bytes = GetRecordBytes(n);
    uint64_t word = 0;
    // Index 7 becomes the top byte, so with reversed storage the first byte received is the most
    // significant: 01 00 00 00 00 00 00 02 reads as 0x0100000000000002.
    for (int i = 7; i >= 0; --i)
        word = word << 8 | bytes[static_cast<size_t>(i)];
    return word;
}

void TsrBlockTable::SaveBlocks()
{
    for (size_t i = 0; i < blocks_.size(); ++i) {
        // Eight bytes per block are kept, which covers the records of a reversed download but not
        // longer text replies.
        std::copy_n(blocks_[i].data.begin(), 8, savedBlocks_[i].data.begin());
        savedBlocks_[i].length = blocks_[i].length;
    }
    savedCount_ = blockCount_;
    saved_ = true;
}

void TsrBlockTable::RestoreBlocks()
{
    // ForgetSaved clears only the flag and leaves the copy in place, so a caller has to ask
    // Saved() before restoring.
    for (size_t i = 0; i < blocks_.size(); ++i) {
        std::copy_n(savedBlocks_[i].data.begin(), 8, blocks_[i].data.begin());
        blocks_[i].length = savedBlocks_[i].length;
    }
    blockCount_ = savedCount_;
}

} // namespace beacon::tessera
