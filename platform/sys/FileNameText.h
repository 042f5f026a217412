#pragma once
// File names are bytes, not text: a name that is not UTF-8 (written under
// another encoding, or cut inside a character) still names its file and
// must reach it. Across the COM boundary, where names travel as UTF-16,
// each byte that does not belong to a well-formed UTF-8 character stands as
// the lone surrogate U+DC00 + byte (U+DC80..U+DCFF), which no well-formed
// text holds; the way back turns it into that byte again. Well-formed names
// convert as Utf8ToUtf16 and Utf16ToUtf8 convert them.
#include <string>
#include <string_view>

namespace platform::sys {

std::u16string FileNameToUtf16(std::string_view name);
std::string FileNameFromUtf16(std::u16string_view text);

} // namespace platform::sys
