#pragma once
// Framing of the framed-text protocol: STX, two hex digits of the length,
// TAB, payload, TAB, two hex digits of the checksum, then ETX (more follows)
// or EOT (last). The length counts the bytes from the first TAB to the second
// inclusive; the checksum is 0x6E XOR every one of those bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace beacon::framedtext {

inline constexpr uint8_t STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, TAB = 0x09, CR = 0x0D, NAK = 0x15, CAN = 0x18;

// The longest payload one frame can carry (its length plus two fits two hex digits).
inline constexpr size_t kMaxFramePayload = 0xFF - 2;

uint8_t frameChecksum(std::string_view tabbedPayload);
// Builds the frame of one line; nullopt when the line is too long for a frame.
std::optional<std::string> buildFrame(std::string_view line, bool last);
// The value of two hex digits (either case); nullopt when they are not hex.
std::optional<uint8_t> parseHexByte(const uint8_t* twoDigits);
std::string hexByte(uint8_t value);

} // namespace beacon::framedtext
