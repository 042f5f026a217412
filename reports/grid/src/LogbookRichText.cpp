/*
 * Builds cell markup from one font description: SchemeCellFont reads it, FontTable declares it as
 * font 0, and FontSpec switches to it. DayCell joins these pieces into a finished document.
 */
#include "reports/grid/src/LogbookRichText.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/grid/RichText.h"

#include <cstdio>

namespace logbook_rtf {

CellFont SchemeCellFont()
{
    CellFont font;
    char face[64] = {};
    COrvScheme::GetFontInf(font.charSet, font.points, face, sizeof face, COrvScheme::FNT_REPORT_GRID);
    font.face = face;
    return font;
}

std::string FontSpec(const CellFont& font)
{
    char text[48];
    // RTF sizes are in half-points: 8.25 points give 16.5, cut to 16. The trailing space ends the
    // control word, so text can follow directly.
    std::snprintf(text, sizeof text, "\\f0\\fs%u ", static_cast<unsigned>(font.points * 2));
    return text;
}

std::string FontTable(const CellFont& font)
{
    return "{\\fonttbl \\f0\\fswiss\\prq2\\fcharset" + std::to_string(font.charSet) + " " + Escape(font.face) + ";}";
}

std::string Escape(std::string_view text) { return platform::grid::EscapeRichText(text); }

std::string DayCell(const CellFont& font, std::string_view dayName, std::string_view secondLine, bool bold)
{
    const std::string spec = FontSpec(font);
    std::string cell(kDocumentStart);
    cell += FontTable(font);
    cell += bold ? "\\ql\\b" : "\\ql";
    // \plain ends the bold but also resets font and size, so the font switch is repeated for the
    // second line. The last brace closes the one opened by kDocumentStart.
    cell += spec + Escape(dayName) + "\\line \\plain" + spec + Escape(secondLine) + "}";
    return cell;
}

} // namespace logbook_rtf
