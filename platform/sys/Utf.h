#pragma once
// UTF-8 <-> UTF-16 conversion for the COM boundary (BSTR is UTF-16). Invalid
// sequences become U+FFFD, so conversion never fails.
#include <string>
#include <string_view>

namespace platform::sys {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace platform::sys
