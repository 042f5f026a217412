#include "VelKjfFormat/Scrambler.h"

#include <bit>

namespace VelKjfFormat {
namespace {

// Tap bits 15, 13, 12 and 10: the polynomial x^16 + x^14 + x^13 + x^11 + 1,
// whose register runs through all 65535 non-zero states before it repeats.
constexpr std::uint16_t kTaps = (1U << 15) | (1U << 13) | (1U << 12) | (1U << 10);

} // namespace

void Scramble(std::span<std::uint8_t> record, std::uint16_t seed)
{
    std::uint16_t reg = seed;
    for (auto& byte : record) {
        auto feedback = static_cast<std::uint16_t>(std::popcount(static_cast<unsigned>(reg & kTaps)) & 1);
        reg = static_cast<std::uint16_t>((reg << 1) | feedback);
        byte = static_cast<std::uint8_t>(byte ^ (reg & 0xFF));
    }
}

} // namespace VelKjfFormat
