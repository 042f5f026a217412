#pragma once
// The simulated Tessera's own unlock rule (invented for the simulator only):
// a password command "P" with the serial number's byte sum, then "PK".

#include <cstdint>
#include <string>

namespace beacon::tessera::sim {

inline constexpr char kSimPasswordCode = 'P';
inline constexpr char kSimConfirm[] = "PK";

inline uint8_t SimPassword(const std::string& serialNumber)
{
    uint8_t sum = 0x5A;
    for (const char c : serialNumber)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    // Never a control byte, so it cannot end or start a command.
    return static_cast<uint8_t>(0x40 | (sum & 0x3F));
}

} // namespace beacon::tessera::sim
