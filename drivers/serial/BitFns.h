#pragma once
// Bit operations of the serial framework, and BitFld, a named range of bits
// inside a 32-bit word (the views over the port's control block and status).
// Bit numbers count from 0 at the least significant bit.

#include <cstdint>

namespace beacon::serialdrv {

class BitFld {
public:
    // low <= high, both 0..31; the word outlives the field.
    BitFld(uint32_t* word, int low, int high);
    virtual ~BitFld() = default;
    // Writes bit i of value into bit low+i for i = 0..high-low; other bits stay.
    virtual void SetValue(uint32_t value);
    // Bits low..high shifted down to bit 0.
    virtual uint32_t GetValue() const;

private:
    uint32_t* word_;
    int low_;
    int high_;
};

bool IsBitSet(unsigned bit, uint64_t value);
// Bit number bit counted across the words (word bit/32, bit bit mod 32).
void SetBit(unsigned bit, uint32_t* words);
void ClearBit(unsigned bit, uint32_t* words);
// Number of the lowest set bit; 0 raises the range error "Value has no bit set".
int LowestSetBit(uint32_t value);
bool AnyBitsSet(uint64_t a, uint64_t b);
void SetBits(int low, int high, uint32_t* word, uint32_t value);
uint32_t GetBits(int low, int high, const uint32_t* word);

} // namespace beacon::serialdrv
