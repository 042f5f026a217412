#pragma once
// Hexadecimal and padded decimal texts of the serial framework.

#include <cstdint>
#include <string>

namespace beacon::serialdrv {

std::string TrimLeadingSpaces(const std::string& text);
std::string TrimTrailingSpaces(const std::string& text);
// Up to 8 hex digits, blanks around them ignored; anything else is a conversion error.
uint32_t HexToInt(const std::string& text);
uint16_t HexToWord(const std::string& text);
// Right-aligned in width characters, padded with blanks (never cut).
std::string IntToStrWidth(int64_t value, int width);
// The same padded with zeros: 5 in width 2 gives "05".
std::string IntToStrZero(int64_t value, int width);

} // namespace beacon::serialdrv
