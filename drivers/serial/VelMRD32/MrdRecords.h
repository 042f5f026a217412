#pragma once
// The stored results of the Glimra Meridel in their two memory layouts, the
// decoded form both share, and the checksum of its memory areas.

#include <array>
#include <cstddef>
#include <cstdint>

namespace beacon::meridel {

// One stored result, decoded. Kind 1 fills tempFlag and timeSetFlag, kind 2
// the flag word (b1 AND 0xF3 in the high byte, b2 in the low byte).
struct DecodedResult {
    int32_t value = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint16_t year = 0; // 0: to be inferred
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t tempFlag = 0;
    uint8_t timeSetFlag = 0;
    uint16_t flagWord = 0;
};

// Bits of the kind 2 flag word's low byte (b2).
inline constexpr uint16_t kLongBelowRange = 0x02;
inline constexpr uint16_t kLongAboveRange = 0x04;
inline constexpr uint16_t kLongControl1 = 0x08;
inline constexpr uint16_t kLongControl2 = 0x10;
inline constexpr uint16_t kLongEvent = 0x20;
inline constexpr uint16_t kLongNoDate = 0x40;
inline constexpr uint16_t kLongTempFlag = 0x0100; // b1 bit 0

// 0xD624, then per byte: XOR into the low byte, rotate right by one bit.
uint16_t Checksum(const uint8_t* bytes, size_t n);
// Whether the last two of n bytes (high byte first) hold the checksum of the others.
bool VerifyChecksum(const uint8_t* bytes, size_t n);

// Kind 1: two words. A month above 12, a day above 31, an hour above 23 or
// a minute above 59 is the range error.
DecodedResult DecodeShort(uint16_t w1, uint16_t w2);
// The inverse; without the time-set flag only value and temperature flag.
std::array<uint16_t, 2> EncodeShort(const DecodedResult& r);
// Kind 2: eight bytes, the checksum not included in the check.
DecodedResult DecodeLong(const uint8_t* b);

} // namespace beacon::meridel
