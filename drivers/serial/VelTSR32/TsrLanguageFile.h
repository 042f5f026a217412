#pragma once
// The meter's language texts: the data file VelTSRLG.dat (VelTSRLG1.dat for
// the model variant) beside the driver, its seven sections, the texts of the
// chosen languages cut from them, and the frames that carry a text to the
// meter.
//
// File layout (offsets 0-based, numbers big-endian): seven 7-byte entries
// (language number, A the section's offset, B its tagged table's offset, C
// the table's length plus 6); section k starts at A with 6 skipped bytes and
// runs to the byte before the next section's A, that byte left out (the last
// one to the end of the data read, its last byte left out); its table holds
// 11-byte rows, kept only when their first byte's number is a chosen
// language.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace beacon::tessera {

inline constexpr size_t kLanguageFileLimit = 32767; // bytes read at most
inline constexpr char kTesseraDriverKey[] = "SOFTWARE\\Corvane\\VELCOM32\\Glimra Tessera";

struct LanguageSection {
    uint8_t language = 0;
    uint16_t start = 0;     // A
    uint16_t table = 0;     // B
    uint16_t tableSize = 0; // C: the table's bytes plus 6
    bool selected = false;  // its language number occurs in the selection
    std::string text;
};
using LanguageSections = std::array<LanguageSection, 7>;

// The file named by "Driver" of the meter's key: in that value's folder, or
// in the installation's Bin/ for a bare file name. No key or no value is
// 5/501 "No language file information found.".
std::string LanguageFilePath(bool modelVariant);

// The first 32767 bytes at most; a file that cannot be opened or read is the
// run time's input/output error (1/-1).
std::string ReadLanguageFile(const std::string& path);

// The sections and their texts for the selection (language digits). A
// header that does not fit the data (sections out of order or past the end,
// a table outside its section) is a range error (1/8): nothing is cut from
// a damaged file.
LanguageSections ParseLanguageFile(std::string_view data, std::string_view selection);

// One text as frames of at most 255 bytes, ETX between them and EOT after
// the last. A text whose last chunk is full gets an empty EOT frame after it,
// so the meter always sees the end; an empty text is one empty frame.
std::vector<std::string> LanguageFrames(std::string_view text);

} // namespace beacon::tessera
