/*
 * Converts between UTF-8 and UTF-16 and measures or cuts UTF-8 without splitting a character.
 * Malformed input does not stop a conversion: U+FFFD takes its place.
 */
#include "platform/sys/Utf.h"

namespace platform::sys {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
} // namespace

// Needs i < text.size() and moves i past at least one byte, so loops over it end. A byte that
// fails to continue a sequence is not consumed: E2 41 gives U+FFFD, then 'A'.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80) return c;
    // C0 and C1 are refused because they could only start overlong forms of ASCII.
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0 || c >= 0xF5) return kReplacement;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Well-formed bytes can still carry a forbidden value: E0 80 80 is an overlong 0, ED A0 80 is
    // the surrogate D800.
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

std::size_t Utf8Length(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text) n += IsUtf8ContinuationByte(c) ? 0 : 1;
    return n;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxChars)
{
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < text.size() && chars < maxChars; ++chars) {
        ++pos;
        while (pos < text.size() && IsUtf8ContinuationByte(text[pos])) ++pos;
    }
    return text.substr(0, pos);
}

// Backs up while the first byte left out is a continuation byte: "a" followed by C3 A9, cut at 2,
// gives "a".
std::string_view Utf8PrefixWithinBytes(std::string_view text, std::size_t maxBytes)
{
    if (maxBytes >= text.size()) return text;
    while (maxBytes > 0 && IsUtf8ContinuationByte(text[maxBytes])) --maxBytes;
    return text.substr(0, maxBytes);
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = DecodeUtf8(text, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Only a high surrogate directly followed by a low one forms a pair; any other surrogate
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = kReplacement;
        AppendUtf8(out, cp);
    }
    return out;
}

// Writes cp unchecked, so callers replace surrogates first. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace platform::sys
