// Windows-1252 <-> UTF-8 for the exchange file's texts.
#include "VelKjfFormat/AnsiText.h"

#include "platform/sys/Windows1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace VelKjfFormat {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

char AnsiOf(char32_t codePoint)
{
    const int byte = platform::sys::Windows1252ByteOf(codePoint);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// Decodes one character at text[pos], advancing pos; a malformed sequence
// yields kInvalid and advances by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    auto lead = static_cast<std::uint8_t>(text[pos++]);
    if (lead < 0x80)
        return lead;
    std::size_t extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
    if (extra == 0 || lead > 0xF4 || pos + extra > text.size())
        return kInvalid;
    char32_t value = lead & (0x3F >> extra);
    for (std::size_t i = 0; i < extra; ++i) {
        auto next = static_cast<std::uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return kInvalid;
        value = (value << 6) | (next & 0x3F);
    }
    constexpr std::array<char32_t, 4> kSmallest{0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kInvalid;
    pos += extra;
    return value;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Utf8ToAnsi(std::string_view utf8, std::size_t maxChars)
{
    // Leading ASCII, most texts whole, is the same in both.
    std::size_t ascii = 0;
    while (ascii < utf8.size() && ascii < maxChars && static_cast<std::uint8_t>(utf8[ascii]) < 0x80) ++ascii;
    std::string ansi(utf8.substr(0, ascii));
    for (std::size_t pos = ascii; pos < utf8.size() && ansi.size() < maxChars;) {
        char32_t c = NextCodePoint(utf8, pos);
        ansi += c == kInvalid ? '?' : AnsiOf(c);
    }
    return ansi;
}

std::string AnsiToUtf8(std::string_view ansi)
{
    std::string utf8;
    utf8.reserve(ansi.size());
    for (char byte : ansi)
        AppendUtf8(utf8, platform::sys::Windows1252ToCodePoint(static_cast<std::uint8_t>(byte)));
    return utf8;
}

void PutAnsiText(std::span<std::uint8_t> field, std::string_view utf8)
{
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    if (field.empty())
        return;
    // The file's text ends at its first zero; what follows it in the field stays zero.
    utf8 = utf8.substr(0, utf8.find('\0'));
    std::string ansi = Utf8ToAnsi(utf8, field.size() - 1);
    std::copy(ansi.begin(), ansi.end(), field.begin());
}

std::string GetAnsiText(std::span<const std::uint8_t> field)
{
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(field.data()),
                                       static_cast<std::size_t>(end - field.begin())));
}

} // namespace VelKjfFormat
