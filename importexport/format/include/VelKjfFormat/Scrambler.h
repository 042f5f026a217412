#pragma once
// Scrambling of the "Patient" stream's six records: each record XORed with the
// keystream of a 16-bit shift register loaded with that record's seed. The same
// call scrambles and unscrambles.
#include <array>
#include <cstdint>
#include <span>

namespace VelKjfFormat {

// The seeds of records 1 to 6. Every writer and reader of the file uses these.
inline constexpr std::array<std::uint16_t, 6> kPatientRecordSeeds{0x5A3C, 0xC3A5, 0x1F2E, 0xB4D7, 0x6E91, 0x2B8F};

void Scramble(std::span<std::uint8_t> record, std::uint16_t seed);

} // namespace VelKjfFormat
