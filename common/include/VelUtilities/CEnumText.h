#pragma once
// Texts of enumeration values, loaded once from VelUtilities' satellite
// string table and kept for the life of the library (a later language change
// does not reload them). One object per lookup operation.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CEnumText {
public:
    // Empties the buffer, then copies the text of `value` (string `stringId`
    // of the satellite) into it, cut to size - 1 bytes on a character
    // boundary, and returns the number of bytes copied. No id (a value outside
    // the table) gives 0. A text missing from the satellite gives an empty
    // text and is asked again the next time.
    int GetText(std::int32_t value, std::optional<std::uint32_t> stringId, char* buffer, int size);

    // Longest text kept, in characters.
    static constexpr int kMaxChars = 99;

private:
    std::map<std::int32_t, std::string> cache_;
};

// Copies `text` into `buffer` (cut to size - 1 bytes on a character boundary,
// always terminated when size > 0); returns the number of bytes copied.
int CopyTextToBuffer(const std::string& text, char* buffer, int size);
// `text` cut to at most `maxChars` UTF-8 characters.
std::string CutToChars(const std::string& text, int maxChars);
