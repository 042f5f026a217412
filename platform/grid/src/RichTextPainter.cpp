/*
 * Lays rich text out line by line and measures or draws it on a device context. Measure and Draw
 * both start from Layout, which selects each run's font to get run widths and line heights; Draw
 * then places the runs of a line on a shared baseline. Fonts come from the cache handed to the
 * constructor.
 */
#include "platform/grid/RichTextPainter.h"

#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cstring>

namespace platform::grid {

RichTextPainter::RichTextPainter(const RichText& text, const gdi::LOGFONT& base, int logPixelsY,
                                 RichTextFonts& fonts)
    : text_(text), base_(base), logPixelsY_(std::max(1, logPixelsY)), fonts_(fonts)
{
}

// The base font fills in what a run leaves open: face, size or weight.
gdi::HFONT RichTextPainter::FontOf(const RichTextRun& run)
{
    gdi::LOGFONT font = base_;
    const std::string face = text_.FaceOf(run.fontIndex);
    if (!face.empty()) {
        // Cut on a character boundary so the name stays valid UTF-8.
        std::size_t length = std::min(face.size(), static_cast<std::size_t>(gdi::LF_FACESIZE - 1));
        while (length > 0 && length < face.size() && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80)
            --length;
        // Clearing the field first leaves zeros behind the copied name, so it is terminated even
        // at full length.
        std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
        std::memcpy(font.lfFaceName, face.data(), length);
    }
    // Half points times pixels per inch over 144, rounded: 24 at 96 pixels gives (2304 + 72) / 144
    // = 16, so -16. The negative sign asks for character height, without internal leading.
    if (run.halfPoints > 0) font.lfHeight = -((run.halfPoints * logPixelsY_ + 72) / 144);
    if (run.bold) font.lfWeight = gdi::FW_BOLD;
    return fonts_.Get(font);
}

std::vector<RichTextPainter::Line> RichTextPainter::Layout(gdi::CDC& dc)
{
    std::vector<Line> lines;
    const gdi::HFONT old = dc.GetCurrentFont();
    gdi::TEXTMETRIC metrics;
    dc.SelectObject(fonts_.Get(base_));
    dc.GetTextMetrics(metrics);
    const int baseAscent = metrics.tmAscent, baseDescent = metrics.tmDescent;
    for (const auto& runs : text_.Lines()) {
        Line line;
        for (const RichTextRun& run : runs) {
            dc.SelectObject(FontOf(run));
            dc.GetTextMetrics(metrics);
            line.runWidths.push_back(dc.GetTextExtent(run.text).cx);
            line.width += line.runWidths.back();
            // Ascent and descent are maximised apart, since runs of different sizes share one
            // baseline and the two extremes may come from different runs.
            line.ascent = std::max(line.ascent, metrics.tmAscent);
            line.descent = std::max(line.descent, metrics.tmDescent);
        }
        // An empty line is as tall as a line of the cell's font.
        if (runs.empty()) {
            line.ascent = baseAscent;
            line.descent = baseDescent;
        }
        lines.push_back(line);
    }
    dc.SelectObject(old);
    return lines;
}

gdi::SIZE RichTextPainter::Measure(gdi::CDC& dc)
{
    gdi::SIZE size;
    for (const Line& line : Layout(dc)) {
        size.cx = std::max(size.cx, line.width);
        size.cy += line.ascent + line.descent;
    }
    return size;
}

void RichTextPainter::Draw(gdi::CDC& dc, const gdi::RECT& rect, COLORREF textColor, bool monochrome)
{
    const std::vector<Line> lines = Layout(dc);
    // RestoreDC goes back to this state, undoing the clip, modes, colour and font set below.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(rect);
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_BASELINE);
    int top = rect.top;
    for (std::size_t i = 0; i < lines.size() && top < rect.bottom; ++i) {
        const Line& line = lines[i];
        int x = rect.left;
        // In a rectangle 100 pixels wide, a line of 40 starts 60 pixels in when right-aligned and
        // 30 when centred.
        if (text_.Alignment() == CellAlign::Right) x = rect.right - line.width;
        if (text_.Alignment() == CellAlign::Center) x = rect.left + (rect.right - rect.left - line.width) / 2;
        const int baseline = top + line.ascent;
        const std::vector<RichTextRun>& runs = text_.Lines()[i];
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const RichTextRun& run = runs[r];
            dc.SelectObject(FontOf(run));
            const std::optional<COLORREF> color = monochrome ? std::nullopt : text_.ColorOf(run.colorIndex);
            dc.SetTextColor(color.value_or(textColor));
            dc.TextOut(x, baseline, run.text);
            x += line.runWidths[r];
        }
        top += line.ascent + line.descent;
    }
    dc.RestoreDC(saved);
}

} // namespace platform::grid
