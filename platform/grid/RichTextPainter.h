#pragma once
// Measures and draws a cell's rich text on any device context: lines from the
// rectangle's top, each run in its face, size, weight and colour, the lines
// aligned as the text says, everything clipped to the rectangle.
#include "platform/grid/RichText.h"
#include "platform/grid/RichTextFonts.h"

#include "platform/gdi/GdiObjects.h"

#include <vector>

namespace platform::gdi {
class CDC;
}

namespace platform::grid {

class RichTextPainter {
public:
    // `base` is the cell's font (face, height and weight of runs that name
    // none); point sizes become logical units at `logPixelsY` per inch.
    RichTextPainter(const RichText& text, const gdi::LOGFONT& base, int logPixelsY, RichTextFonts& fonts);

    // The widest line's width and the lines' heights summed.
    gdi::SIZE Measure(gdi::CDC& dc);
    // Draws the text in `rect`; runs without a colour of their own, and all
    // runs when `monochrome`, take `textColor`.
    void Draw(gdi::CDC& dc, const gdi::RECT& rect, COLORREF textColor, bool monochrome);

private:
    struct Line {
        int width = 0;
        int ascent = 0;
        int descent = 0;
        std::vector<int> runWidths; // each run's, as measured for the line's width
    };
    gdi::HFONT FontOf(const RichTextRun& run);
    std::vector<Line> Layout(gdi::CDC& dc);

    const RichText& text_;
    gdi::LOGFONT base_;
    int logPixelsY_;
    RichTextFonts& fonts_;
};

} // namespace platform::grid
