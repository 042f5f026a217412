#pragma once
// UTF-8 <-> UTF-16 conversion for the COM boundary (BSTR is UTF-16). Invalid
// sequences become U+FFFD, so conversion never fails.
#include <string>
#include <string_view>

namespace platform::sys {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Character limits count characters, not bytes: the number of characters of
// UTF-8 text (a byte that continues a character does not count), and its
// longest start of at most `maxChars` characters, never ending inside one.
std::size_t Utf8Length(std::string_view text);
std::string_view Utf8Prefix(std::string_view text, std::size_t maxChars);
// The longest start of UTF-8 text of at most `maxBytes` bytes that does not
// end inside a character (for fixed-size buffers).
std::string_view Utf8PrefixWithinBytes(std::string_view text, std::size_t maxBytes);
// Decodes the character at text[i] and moves i past it; a malformed
// sequence gives U+FFFD and moves i past the bytes that were looked at.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);
// Appends code point `cp` to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// True for a byte that continues a character rather than starting one.
constexpr bool IsUtf8ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace platform::sys
