#pragma once
// The rich text a grid cell can hold: a small subset of RTF, read into lines
// of runs. Understood: groups, \rtf1 and \ansi (accepted), the font table
// (\fonttbl with \fN, \fcharsetN and face names; the character set is kept
// and changes nothing, since the texts are UTF-8), the colour table
// (\colortbl with \redN, \greenN, \blueN), \fN, \fsN (half points), \b and
// \b0, \plain, \ql, \qc, \qr, \line (also \par), \cfN and the escapes \\, \{,
// \} and \'hh. Anything else is left out: unknown control words, ignorable
// destinations ({\* ...}), a truncated escape, a brace too many; a size
// outside 1 to 144 points keeps the size before it. Reading never fails.
#include "platform/grid/CellStyle.h"

#include "platform/gdi/GdiTypes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::grid {

// A stretch of text in one look.
struct RichTextRun {
    std::string text;   // UTF-8
    bool bold = false;
    int fontIndex = -1; // \f; -1: the cell's face
    int halfPoints = 0; // \fs; 0: the cell's size
    int colorIndex = 0; // \cf; 0 or an index the table lacks: the cell's text colour
    bool operator==(const RichTextRun&) const = default;
};

struct RichTextFont {
    std::string face;
    int charset = 0; // kept as written; texts are UTF-8 whatever it says
};

class RichText {
public:
    static RichText Parse(std::string_view source);

    // Lines as \line broke them; never empty (an empty text is one empty line).
    const std::vector<std::vector<RichTextRun>>& Lines() const { return lines_; }
    // The alignment in effect where the last text was written (left without text).
    CellAlign Alignment() const { return align_; }
    // The face of font `index`; empty when the table has none.
    std::string FaceOf(int index) const;
    // Colour `index` of the table; none for index 0, an automatic entry or
    // an index the table lacks.
    std::optional<COLORREF> ColorOf(int index) const;
    const std::map<int, RichTextFont>& Fonts() const { return fonts_; }
    // The texts only, lines joined by "\n".
    std::string PlainText() const;

private:
    std::vector<std::vector<RichTextRun>> lines_{1};
    CellAlign align_ = CellAlign::Left;
    std::map<int, RichTextFont> fonts_;
    std::vector<std::optional<COLORREF>> colors_;

    friend class RichTextReader;
};

// Text put into rich text as written: backslashes and braces escaped.
std::string EscapeRichText(std::string_view text);

} // namespace platform::grid
