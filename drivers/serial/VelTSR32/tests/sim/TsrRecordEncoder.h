#pragma once
// The simulated Tessera's side of the record format: builds the eight bytes
// the meter stores from named fields, written apart from the driver's
// decoder so that a slip in one does not hide in the other.

#include <array>
#include <cstdint>

namespace beacon::tessera::sim {

struct StoredRecord {
    int year = 2004; // 1996..2059
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int kind = 0;
    int bin = 1;
    uint32_t own = 0; // the kind's own fields in bits 8..31
};

// The bytes in the order the meter sends them, the check byte last.
inline std::array<uint8_t, 8> EncodeRecord(const StoredRecord& r)
{
    std::array<uint8_t, 8> b{};
    b[0] = static_cast<uint8_t>((r.year - 1996) << 2 | (r.month >> 2 & 0x3));
    b[1] = static_cast<uint8_t>((r.month & 0x3) << 6 | (r.day & 0x1F) << 1 | (r.hour >> 4 & 0x1));
    b[2] = static_cast<uint8_t>((r.hour & 0xF) << 4 | (r.minute >> 2 & 0xF));
    b[3] = static_cast<uint8_t>((r.minute & 0x3) << 6 | (r.kind & 0x3F));
    const uint32_t low = (r.kind <= 11 ? static_cast<uint32_t>(r.bin & 0xF) << 28 : 0) | (r.own & 0x0FFFFF00u) |
                         (r.kind <= 11 ? 0 : (r.own & 0xF0000000u));
    b[4] = static_cast<uint8_t>(low >> 24);
    b[5] = static_cast<uint8_t>(low >> 16);
    b[6] = static_cast<uint8_t>(low >> 8);
    unsigned sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += b[static_cast<size_t>(i)];
    b[7] = static_cast<uint8_t>(256 - sum % 256);
    return b;
}

// The meter's 64-bit number of the bytes (first byte most significant).
inline uint64_t RecordWord(const std::array<uint8_t, 8>& b)
{
    uint64_t w = 0;
    for (const uint8_t x : b)
        w = w << 8 | x;
    return w;
}

} // namespace beacon::tessera::sim
