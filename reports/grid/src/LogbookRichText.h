#pragma once
// The pieces of the logbook's rich-text cells: the font table naming the
// report grid's scheme font, the font switch with its size, the colour table
// (1 black, 2 red) and the escaping that keeps an inserted text from
// changing a cell's markup. Texts are UTF-8 as they are.
#include <cstdint>
#include <string>
#include <string_view>

namespace logbook_rtf {

// The face, character set and size a cell's text is written in.
struct CellFont {
    std::string face;
    std::uint8_t charSet = 0;
    double points = 0;
};

// The report grid's scheme font (font 5).
CellFont SchemeCellFont();
// "\f0\fs<twice the points, truncated> ".
std::string FontSpec(const CellFont& font);
// "{\fonttbl \f0\fswiss\prq2\fcharset<set> <face>;}".
std::string FontTable(const CellFont& font);
// Black as colour 1, red as colour 2.
inline constexpr std::string_view kColorTable = "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}";
// The opening every cell starts with.
inline constexpr std::string_view kDocumentStart = "{\\rtf1\\ansi ";
// `text` with each backslash and brace escaped, so it shows as written.
std::string Escape(std::string_view text);
// A day cell: the day's abbreviated name (bold when `bold`) and on a second
// line `secondLine`, closed.
std::string DayCell(const CellFont& font, std::string_view dayName, std::string_view secondLine, bool bold);

} // namespace logbook_rtf
