#pragma once
// What the comparisons of this layer share: telling valid UTF-8 from bytes
// that are not, and one order for texts that cannot be compared as text.
#include <optional>
#include <string>
#include <string_view>

namespace platform::text::detail {

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool IsValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);

// When either text is not valid UTF-8, their order: valid texts first, then
// the others by their bytes. Empty when both are valid.
std::optional<int> CompareMalformed(std::string_view a, std::string_view b);

// `text` (valid UTF-8) as UTF-16, folded as `flags` (FoldFlags) say: width
// first (compatibility forms), then case.
std::u16string Folded(std::string_view text, unsigned flags);

// ICU failed where only missing data or exhausted memory can make it fail.
// Comparing any other way would break orders kept in indexes and sorted
// lists, so the process ends with a message instead.
[[noreturn]] void IcuFailed(const char* what);

} // namespace platform::text::detail
