#pragma once
// Builds a synthetic language file: seven sections, each with its 6 skipped
// bytes, a text before and after its tagged table, the table's 11-byte rows
// and the one trailing byte the driver leaves out. What each section should
// give for a selection is known from its parts.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace beacon::tessera::testing {

struct SectionParts {
    uint8_t language = 0;
    std::string before; // text before the tagged table
    std::vector<std::string> rows; // 11 bytes each, the first the row's language
    std::string after;  // text after the table
};

inline std::string Row(uint8_t language, char fill)
{
    return std::string(1, static_cast<char>(language)) + std::string(10, fill);
}

struct LanguageFileBuilder {
    std::array<SectionParts, 7> sections;

    LanguageFileBuilder()
    {
        for (uint8_t k = 0; k < 7; ++k)
            sections[k].language = static_cast<uint8_t>(k + 1);
    }

    std::string build() const
    {
        std::string header, body;
        const size_t base = 49;
        for (const SectionParts& s : sections) {
            const size_t a = base + body.size();
            const size_t b = a + 6 + s.before.size();
            const size_t c = s.rows.size() * 11 + 6;
            header += static_cast<char>(s.language);
            for (const size_t v : {a, b, c}) {
                header += static_cast<char>(v >> 8);
                header += static_cast<char>(v & 0xFF);
            }
            body += "HEAD" + std::string(1, static_cast<char>('0' + s.language)) + "!";
            body += s.before;
            for (const std::string& row : s.rows)
                body += row;
            body += s.after;
            body += '~'; // the byte the driver leaves out
        }
        return header + body;
    }

    // The text the driver cuts from section k (0-based) for the selection.
    std::string expected(size_t k, const std::string& selection) const
    {
        const SectionParts& s = sections[k];
        std::string text = s.before;
        for (const std::string& row : s.rows)
            if (selection.find(std::to_string(static_cast<uint8_t>(row[0]))) != std::string::npos)
                text += row;
        return text + s.after;
    }
};

} // namespace beacon::tessera::testing
