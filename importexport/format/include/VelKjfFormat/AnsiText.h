#pragma once
// Texts of the file: zero-terminated Windows-1252 character arrays.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace VelKjfFormat {

// Converts UTF-8 to Windows-1252, keeping at most maxChars characters; a
// character the code page lacks (or a malformed UTF-8 byte) becomes '?'.
std::string Utf8ToAnsi(std::string_view utf8, std::size_t maxChars);

// Converts Windows-1252 to UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

// Fills field with the text, cut to field.size()-1 characters, then zeros.
void PutAnsiText(std::span<std::uint8_t> field, std::string_view utf8);

// Reads the text up to its terminator (or the field's end when it has none).
std::string GetAnsiText(std::span<const std::uint8_t> field);

} // namespace VelKjfFormat
