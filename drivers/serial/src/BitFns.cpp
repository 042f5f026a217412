/*
 * Reads, writes and tests bits and inclusive bit ranges in 32-bit words; BitFld binds one checked
 * range to a word it points to.
 */
#include "drivers/serial/BitFns.h"

#include "drivers/serial/DriverExceptions.h"

namespace beacon::serialdrv {
namespace {

uint32_t maskOf(int low, int high)
{
    const int width = high - low + 1;
    // Shifting a 32-bit value by 32 is undefined, so the full width gets its mask directly. Bits 4
    // to 6 give (1 << 3) - 1 = 7, moved up to 0x70.
    return (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << low;
}

} // namespace

BitFld::BitFld(uint32_t* word, int low, int high) : word_(word), low_(low), high_(high)
{
    // Checked once here, because SetBits and GetBits take their range as given.
    if (low < 0 || high > 31 || low > high) throw ERangeError(kRangeErrorText);
}

void BitFld::SetValue(uint32_t value) { SetBits(low_, high_, word_, value); }

uint32_t BitFld::GetValue() const { return GetBits(low_, high_, word_); }

bool IsBitSet(unsigned bit, uint64_t value) { return bit <= 63 && ((value >> bit) & 1u) != 0; }

// Bit 37 is bit 5 of words[1], so the array must reach that far.
void SetBit(unsigned bit, uint32_t* words) { words[bit / 32] |= 1u << (bit % 32); }

void ClearBit(unsigned bit, uint32_t* words) { words[bit / 32] &= ~(1u << (bit % 32)); }

int LowestSetBit(uint32_t value)
{
    // Without a set bit the loop below would have no end.
    if (value == 0) throw ERangeError("Value has no bit set");
    int bit = 0;
    while (((value >> bit) & 1u) == 0) ++bit;
    return bit;
}

bool AnyBitsSet(uint64_t a, uint64_t b) { return (a & b) != 0; }

void SetBits(int low, int high, uint32_t* word, uint32_t value)
{
    const uint32_t mask = maskOf(low, high);
    *word = (*word & ~mask) | ((value << low) & mask);
}

uint32_t GetBits(int low, int high, const uint32_t* word) { return (*word & maskOf(low, high)) >> low; }

} // namespace beacon::serialdrv
