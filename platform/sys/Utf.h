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

} // namespace platform::sys
