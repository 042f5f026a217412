/*
 * Trims spaces, parses hexadecimal text and pads decimal numbers on the left to a given width.
 */
#include "drivers/serial/TextFns.h"

#include "drivers/serial/DriverExceptions.h"

namespace beacon::serialdrv {

std::string TrimLeadingSpaces(const std::string& text)
{
    // Only the space character counts; tabs and line ends stay.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string TrimTrailingSpaces(const std::string& text)
{
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

uint32_t HexToInt(const std::string& text)
{
    const std::string digits = TrimTrailingSpaces(TrimLeadingSpaces(text));
    const std::string prefix = "Could not convert string as Hex to a number, ";
    // Eight digits fill the 32 bits exactly, so value cannot overflow below. Spaces around them
    // are already gone and do not count.
    if (digits.size() > 8) throw EConvertError(prefix + "it is too long");
    if (digits.empty()) throw EConvertError(prefix + "no chars");
    uint32_t value = 0;
    for (const char c : digits) {
        uint32_t d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            throw EConvertError(prefix + "Invalid Chars");
        }
        // Each digit moves the earlier ones up a nibble: "1A" goes from 1 to 0x1A, which is 26.
        value = (value << 4) | d;
    }
    return value;
}

// Keeps the low 16 bits: "12345" gives 0x2345.
uint16_t HexToWord(const std::string& text) { return static_cast<uint16_t>(HexToInt(text) & 0xFFFFu); }

std::string IntToStrWidth(int64_t value, int width)
{
    std::string text = std::to_string(value);
    // Text already as wide as width or wider is returned whole, never cut.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

std::string IntToStrZero(int64_t value, int width)
{
    std::string text = IntToStrWidth(value, width);
    // Only the leading padding is replaced: 42 in width 5 goes from three spaces and 42 to 00042.
    for (char& c : text) {
        if (c != ' ') break;
        c = '0';
    }
    return text;
}

} // namespace beacon::serialdrv
