#pragma once
// Code page 1252, the text set of the older program's tables and of the
// exchange file. Bytes 0x00-0x7F and 0xA0-0xFF are the code points of the
// same value; 0x80-0x9F carry the code page's own characters, and its five
// unassigned bytes there map to the C1 controls of their value, as Windows
// takes them, so every byte survives a round trip.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::sys {

namespace windows1252 {
inline constexpr std::array<char32_t, 32> kHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace windows1252

// The character a byte of code page 1252 stands for.
constexpr char32_t Windows1252ToCodePoint(std::uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? windows1252::kHigh[byte - 0x80] : byte;
}

// The byte that holds a character in code page 1252; -1 when it has none.
constexpr int Windows1252ByteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < windows1252::kHigh.size(); ++i)
        if (windows1252::kHigh[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace platform::sys
