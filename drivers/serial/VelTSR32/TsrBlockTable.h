#pragma once
// The connection's table of received frames: 1000 blocks numbered from 1,
// each up to 512 data bytes with its length, filled one frame per block. A
// bulk download stores each 8-byte record reversed so that it reads as one
// little-endian number; the saved copy keeps a download for the rest of the
// connection.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace beacon::tessera {

class TsrBlockTable {
public:
    static constexpr int kBlocks = 1000;
    static constexpr size_t kBlockBytes = 512;
    static constexpr size_t kReplyBytes = 512;

    TsrBlockTable();

    // A new reply: the table is cleared and the frame lands in block 1.
    void FillData(std::string_view reply);
    // The next frame of a multi-frame reply, into the next block.
    void AppendDataBuffer(std::string_view reply);
    void ClearBlocks();

    // The data bytes of block n (1..1000, else the range error).
    std::string GetBlock(int n) const;
    // The first eight bytes of block n as stored; a shorter block is the range error.
    std::array<uint8_t, 8> GetRecordBytes(int n) const;
    // Block n's record as the meter's 64-bit number (stored reversed).
    uint64_t GetRecordWord(int n) const;

    // The saved copy also keeps the block count, so the builders never read
    // past what the saved download filled.
    void SaveBlocks();
    void RestoreBlocks();
    bool Saved() const { return saved_; }
    void ForgetSaved() { saved_ = false; }

    int BlockCount() const { return blockCount_; }
    bool MoreFrames() const { return moreFrames_; }
    void SetMoreFrames(bool more) { moreFrames_ = more; }
    bool ReversedStore = false;
    // While set, every parsed frame's first two data bytes become the status.
    bool StatusCapture = false;
    uint16_t StatusWord() const { return static_cast<uint16_t>(statusHigh_ << 8 | statusLow_); }

private:
    struct Block {
        std::array<uint8_t, kBlockBytes> data{};
        uint32_t length = 0;
    };
    struct SavedBlock {
        std::array<uint8_t, 8> data{};
        uint32_t length = 0;
    };
    void FillDataBuffer(std::string_view reply);
    const Block& At(int n) const;

    std::vector<Block> blocks_;
    std::vector<SavedBlock> savedBlocks_;
    int blockCount_ = 0;
    int savedCount_ = 0;
    bool moreFrames_ = false;
    bool saved_ = false;
    uint8_t statusHigh_ = 0;
    uint8_t statusLow_ = 0;
};

} // namespace beacon::tessera
