#pragma once
// UTF-8 text as a sequence of characters: the edit element and the edit mask
// count positions in characters, so no edit ever splits one.
#include <string>
#include <string_view>

namespace pel {

// The characters of UTF-8 text; a byte that starts no valid sequence counts as one character.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
inline std::string EncodeUtf8(char32_t c) { return EncodeUtf8(std::u32string_view(&c, 1)); }

} // namespace pel
