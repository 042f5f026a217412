// The block table: frames into blocks, reversed records, the limits checked
// before anything is stored, and the saved copy.
#include <gtest/gtest.h>

#include <string>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrBlockTable.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"

namespace beacon::tessera {
namespace {

using serialdrv::ERangeError;

// Feeds encoded frames to the block table and checks what it then holds. FillData starts a reply
// over and AppendDataBuffer adds the next frame to it, with MoreFrames telling whether another is
// due; blocks are numbered from 1. ReversedStore and StatusCapture act on frames that arrive after
// they are set. A refused frame throws ERangeError and leaves the block count as it was.
const std::string kRecord = "\x01\x02\x03\x04\x05\x06\x07\x08";

TEST(TsrBlockTableTest, FramesFillBlocksInOrder)
{
    TsrBlockTable table;
    // The ACK in front of the frame is skipped and does not reach block 1.
    table.FillData(std::string(1, static_cast<char>(ACK)) + EncodeFrame("abc", false));
    EXPECT_TRUE(table.MoreFrames());
    table.AppendDataBuffer(EncodeFrame("de", true));
    EXPECT_FALSE(table.MoreFrames());
    EXPECT_EQ(table.BlockCount(), 2);
    EXPECT_EQ(table.GetBlock(1), "abc");
    EXPECT_EQ(table.GetBlock(2), "de");
    EXPECT_EQ(table.GetBlock(3), "");
    EXPECT_THROW(table.GetBlock(0), ERangeError);
    EXPECT_THROW(table.GetBlock(1001), ERangeError);
    EXPECT_THROW(table.GetRecordBytes(1), ERangeError);
    // A new reply starts the table again; an empty frame ends a reply.
    table.FillData(EncodeFrame("", false));
    // Alone, an empty frame counts as one block; after data frames, as in the next test, it adds
    // none.
    EXPECT_EQ(table.BlockCount(), 1);
    EXPECT_EQ(table.GetBlock(1), "");
    EXPECT_FALSE(table.MoreFrames());
}

TEST(TsrBlockTableTest, AnEmptyLastFrameKeepsTheFramesBeforeIt)
{
    TsrBlockTable table;
    table.FillData(EncodeFrame("seg1", false));
    table.AppendDataBuffer(EncodeFrame("seg2", false));
    table.AppendDataBuffer(EncodeFrame("", false));
    EXPECT_FALSE(table.MoreFrames());
    EXPECT_EQ(table.BlockCount(), 2);
    EXPECT_EQ(table.GetBlock(1), "seg1");
    EXPECT_EQ(table.GetBlock(2), "seg2");
}

TEST(TsrBlockTableTest, ReversedStoreReadsTheMetersNumber)
{
    TsrBlockTable table;
    table.ReversedStore = true;
    table.FillData(EncodeFrame(kRecord, true));
    EXPECT_EQ(table.GetBlock(1), "\x08\x07\x06\x05\x04\x03\x02\x01");
    // The high byte arrives first: 01 to 08 is stored as 08 to 01 and reads as the number
    // 0x0102030405060708.
    EXPECT_EQ(table.GetRecordWord(1), 0x0102030405060708u);
}

TEST(TsrBlockTableTest, LimitsChangeNothing)
{
    TsrBlockTable table;
    table.ReversedStore = true;
    table.FillData(EncodeFrame(kRecord, false));
    // Nine data bytes are one more than a record holds.
    EXPECT_THROW(table.AppendDataBuffer(EncodeFrame("123456789", false)), ERangeError);
    EXPECT_THROW(table.AppendDataBuffer(std::string(513, 'x')), ERangeError);
    EXPECT_EQ(table.BlockCount(), 1);
    EXPECT_TRUE(table.MoreFrames());
    for (int n = 2; n <= TsrBlockTable::kBlocks; ++n)
        table.AppendDataBuffer(EncodeFrame(kRecord, false));
    // The table is full by now, so even a frame marked as the last is refused.
    EXPECT_THROW(table.AppendDataBuffer(EncodeFrame(kRecord, true)), ERangeError);
    EXPECT_EQ(table.BlockCount(), TsrBlockTable::kBlocks);
}

TEST(TsrBlockTableTest, StatusCaptureTakesTheFirstTwoDataBytes)
{
    TsrBlockTable table;
    table.FillData(EncodeFrame("\x21\xC1", true));
    EXPECT_EQ(table.StatusWord(), 0);
    table.StatusCapture = true;
    table.FillData(EncodeFrame("\x21\xC1", true));
    EXPECT_EQ(table.StatusWord(), 0x21C1);
    // The length is given because the literal alone would end at its zero byte.
    table.FillData(EncodeFrame(std::string("\x00\xC1", 2), true));
    EXPECT_EQ(table.StatusWord(), 0x00C1);
}

TEST(TsrBlockTableTest, SavedCopyComesBackWithItsCount)
{
    TsrBlockTable table;
    table.ReversedStore = true;
    table.FillData(EncodeFrame(kRecord, false));
    table.AppendDataBuffer(EncodeFrame("ABCDEFGH", true));
    table.SaveBlocks();
    EXPECT_TRUE(table.Saved());
    // Neither the changed flag nor the shorter reply may reach the saved copy: block 2 comes back
    // as HGFEDCBA, reversed as it was when saved.
    table.ReversedStore = false;
    table.FillData(EncodeFrame("12", true));
    table.RestoreBlocks();
    EXPECT_EQ(table.BlockCount(), 2);
    EXPECT_EQ(table.GetRecordWord(1), 0x0102030405060708u);
    EXPECT_EQ(table.GetBlock(2), "HGFEDCBA");
}

} // namespace
} // namespace beacon::tessera
