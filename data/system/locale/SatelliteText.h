#pragma once
// Texts of the module's satellite bundle by string identifier, as the area
// objects load them: into a buffer of a fixed number of characters, so a
// longer text is cut to one character less than the buffer holds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace OrviaData {

// The string-table text of an identifier (UTF-8), nothing when the table lacks it.
using TextLookup = std::function<std::optional<std::string>(std::uint32_t id)>;

// The text of `id` cut to `bufferChars` - 1 characters; nothing when the
// lookup is empty or has no such text.
std::optional<std::string> LoadText(const TextLookup& texts, std::uint32_t id, std::size_t bufferChars);

} // namespace OrviaData
