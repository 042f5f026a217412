/*
 * Decodes a stored 64-bit record. The constructor first adjusts the kind field or the check byte,
 * and every reader then works on that adjusted word.
 */
#include "drivers/serial/VelTSR32/TsrRecord.h"

namespace beacon::tessera {

namespace {

uint8_t ByteSum(uint64_t word)
{
    uint8_t sum = 0;
    for (int i = 0; i < 8; ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(word >> (8 * i)));
    return sum;
}

bool LeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

} // namespace

uint8_t RecordCheckByte(uint64_t word)
{
    // The low byte is masked out of the sum. If the other seven add up to 0xD0, the result is
    // 0x30, since 0xD0 + 0x30 = 0x100.
    return static_cast<uint8_t>(0 - ByteSum(word & ~uint64_t{0xFF}));
}

TsrRecord::TsrRecord(uint64_t storedWord) : word(storedWord)
{
    const uint8_t kind = Kind();
    constexpr uint64_t kKindMask = uint64_t{0x3F} << 32;
    if (kind == kDorvel || kind > kSqWaveBolus) {
        // Clearing kind 8 in a record that summed to 0 leaves a sum of 248, so CheckOk turns
        // false.
        word &= ~kKindMask;
    } else if (kind >= kControl1 && kind <= kControl3) {
        word &= ~(uint64_t{1} << 18);
        // Computed after bit 18 is cleared, as the check byte must cover the word as it is kept.
        word = (word & ~uint64_t{0xFF}) | RecordCheckByte(word);
    }
}

int TsrRecord::Month() const
{
    const int m = static_cast<int>(Bits(word, 54, 57));
    return m == 0 ? 1 : m;
}

int TsrRecord::Day() const
{
    const int d = static_cast<int>(Bits(word, 49, 53));
    return d == 0 ? 1 : d;
}

bool TsrRecord::CheckOk() const
{
    return ByteSum(word) == 0;
}

bool TsrRecord::ValidMoment() const
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int m = Month();
    // Month() can give up to 15, so this test has to come before kDays is indexed.
    if (m > 12 || Hour() > 23 || Minute() > 59)
        return false;
    const int last = m == 2 && LeapYear(Year()) ? 29 : kDays[m - 1];
    return Day() <= last;
}

} // namespace beacon::tessera
