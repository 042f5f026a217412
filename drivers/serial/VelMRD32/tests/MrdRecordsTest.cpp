// The Meridel's record layouts and checksum, checked against bytes worked
// out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelMRD32/MrdRecords.h"

namespace beacon::meridel {
namespace {

TEST(MrdRecordsTest, Checksum)
{
    // A null pointer is allowed with length 0: no byte is read and the seed comes back unchanged.
    EXPECT_EQ(Checksum(nullptr, 0), 0xD624);
    // 0xD624 ^ 0x01 = 0xD625, rotated right: 0xEB12.
    const uint8_t one[] = {0x01};
    EXPECT_EQ(Checksum(one, 1), 0xEB12);
    // The sum follows the data high byte first, and the length passed to VerifyChecksum counts the
    // two sum bytes too.
    const uint8_t withSum[] = {0x01, 0xEB, 0x12};
    EXPECT_TRUE(VerifyChecksum(withSum, 3));
    const uint8_t wrong[] = {0x01, 0x12, 0xEB};
    EXPECT_FALSE(VerifyChecksum(wrong, 3));
}

TEST(MrdRecordsTest, ShortRecords)
{
    // 14:05 on 20 March, value 1023, both flags: hour 14 = 0b01110, bits 0..2 = 6, bits 3..4 = 1.
    const uint16_t w1 = 0x3000 | 0x0800 | 0x0400 | 0x03FF;
    const uint16_t w2 = static_cast<uint16_t>(6 << 13 | 20 << 8 | 1 << 6 | 5);
    const DecodedResult r = DecodeShort(w1, w2);
    EXPECT_EQ(r.value, 1023);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 20);
    EXPECT_EQ(r.hour, 14);
    EXPECT_EQ(r.minute, 5);
    EXPECT_EQ(r.tempFlag, 1);
    EXPECT_EQ(r.timeSetFlag, 1);
    const auto words = EncodeShort(r);
    EXPECT_EQ(words[0], w1);
    EXPECT_EQ(words[1], w2);
    // Without the time-set flag the second word means nothing.
    const DecodedResult undated = DecodeShort(0x0123, 0xFFFF);
    // 0xFFFF would read as hour 31 and minute 63, so the zeros below show that the word was left
    // alone.
    EXPECT_EQ(undated.value, 0x123);
    EXPECT_EQ(undated.month, 0);
    EXPECT_EQ(undated.hour, 0);
    // Each row sets bit 10 of w1, without which the date is not read, and puts just one field out
    // of range. Hour 24 is split as 3 in bits 6..7 and 0 in bits 13..15: 3 * 8 + 0.
    const struct {
        const char* name;
        uint16_t w1, w2;
    } outOfRange[] = {
        {"Month13", 0xD400, 0x0100},
        {"Hour24", 0x1400, static_cast<uint16_t>(0 << 13 | 1 << 8 | 3 << 6)},
        {"Minute60", 0x1400, static_cast<uint16_t>(1 << 8 | 60)},
    };
    for (const auto& c : outOfRange) EXPECT_THROW(DecodeShort(c.w1, c.w2), serialdrv::ERangeError) << c.name;
}

TEST(MrdRecordsTest, LongRecord)
{
    // 2026-11-30 07:45, value 0x1B4, temperature flag, control 1, event.
    const uint8_t b[] = {static_cast<uint8_t>(26 << 3 | 11 >> 1),
                         static_cast<uint8_t>(1 << 7 | 30 << 2 | 1),
                         0x08 | 0x20,
                         7,
                         static_cast<uint8_t>(45 << 2 | 0x1),
                         0xB4};
    const DecodedResult r = DecodeLong(b);
    EXPECT_EQ(r.year, 2026);
    EXPECT_EQ(r.month, 11);
    EXPECT_EQ(r.day, 30);
    EXPECT_EQ(r.hour, 7);
    EXPECT_EQ(r.minute, 45);
    EXPECT_EQ(r.value, 0x1B4);
    // The mask 0xF3 clears bits 2 and 3 of b[1], the two low bits of the day: 0xF9 becomes 0xF1,
    // and the flag word is 0xF128.
    EXPECT_EQ(r.flagWord, (b[1] & 0xF3) << 8 | b[2]);
    // Bit 0x40 of b[2] marks a missing date, so the 0xFF date bytes must not be decoded. The value
    // still takes the two low bits of b[4]: 3 << 8 | 0x10 = 0x310.
    const uint8_t noDate[] = {0xFF, 0x01, 0x40, 0xFF, 0xFF, 0x10};
    const DecodedResult n = DecodeLong(noDate);
    EXPECT_EQ(n.year, 0);
    EXPECT_EQ(n.month, 0);
    EXPECT_EQ(n.value, 0x310);
    const uint8_t minute60[] = {26 << 3, 1 << 2, 0, 7, 60 << 2, 0};
    EXPECT_THROW(DecodeLong(minute60), serialdrv::ERangeError);
}

} // namespace
} // namespace beacon::meridel
