/*
 * Builds the frames MeterConnection sends and supplies the hex and checksum functions it tests
 * received frames with. A frame is STX, two hex digits of length, the line between two TABs, two
 * hex digits of checksum, and ETX or EOT.
 */
#include "drivers/framedtext/FrameCodec.h"

namespace beacon::framedtext {
namespace {

int hexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

uint8_t frameChecksum(std::string_view tabbedPayload)
{
    // Both TABs are part of the sum. For an empty line they cancel each other and the start value
    // remains, sent as "6E".
    uint8_t sum = 0x6E;
    for (char c : tabbedPayload) sum ^= static_cast<uint8_t>(c);
    return sum;
}

std::string hexByte(uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

std::optional<uint8_t> parseHexByte(const uint8_t* d)
{
    const int hi = hexDigit(d[0]), lo = hexDigit(d[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<uint8_t>(hi * 16 + lo);
}

std::optional<std::string> buildFrame(std::string_view line, bool last)
{
    if (line.size() > kMaxFramePayload) return std::nullopt;
    std::string tabbed;
    tabbed.reserve(line.size() + 2);
    tabbed += static_cast<char>(TAB);
    tabbed += line;
    tabbed += static_cast<char>(TAB);
    std::string frame(1, static_cast<char>(STX));
    // The length includes the two TABs, so the line "abc" is announced as "05".
    frame += hexByte(static_cast<uint8_t>(tabbed.size()));
    frame += tabbed;
    frame += hexByte(frameChecksum(tabbed));
    // ETX promises a further frame, EOT ends the data.
    frame += static_cast<char>(last ? EOT : ETX);
    return frame;
}

} // namespace beacon::framedtext
