/*
 * Writes the texts around a plot: slot labels or tick values under it, tick values at its left,
 * and the axis titles. PaintAxisLabels measures one line height, sets the text state and passes
 * positions on to the X and Y helpers, which place each text through the ChartScale. LabelGap and
 * XLabelLines give the same spacing and line count without drawing. No font is selected here, so
 * the caller's must be in the context first.
 */
#include "platform/chart/AxisLabelPainter.h"

#include "platform/chart/AxisTickPainter.h"
#include "platform/gdi/GdiConstants.h"

#include <charconv>
#include <cmath>

namespace platform::chart {

using platform::gdi::CDC;
using platform::gdi::CRect;

namespace {
// Room between the plot's edge and its texts, in screen pixels.
constexpr int kLabelGap = 3;
// Half the width a label may take either side of its slot; DrawText centres in it.
constexpr int kHalfLabelRoom = 2000;
// DT_NOPREFIX keeps an ampersand in a label as written instead of underlining the character after
// it.
constexpr unsigned kLineFormat = platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOPREFIX;

// An X axis without labels writes its tick values, as a Y axis does.
void PaintXValues(CDC& dc, const ChartScale& scale, const ChartAxis& x, int gap, int lineHeight)
{
    for (const double tick : x.TickValues()) {
        const int centre = scale.XToPixel(tick);
        const int top = scale.Plot().bottom + gap;
        CRect box(centre - kHalfLabelRoom, top, centre + kHalfLabelRoom, top + lineHeight);
        dc.DrawText(FormatTickValue(tick, x.Decimals()), box, kLineFormat | platform::gdi::DT_CENTER | platform::gdi::DT_TOP);
    }
}

void PaintXLabels(CDC& dc, const ChartScale& scale, const ChartAxis& x, int gap, int lineHeight)
{
    if (x.LabelSlots() == 0) {
        PaintXValues(dc, scale, x, gap, lineHeight);
        return;
    }
    const AxisRange range = x.DrawnRange();
    // Relative to the span, so rounding in SlotValue does not drop a label at either end; a range
    // of 0 to 50 allows 5e-8.
    const double tolerance = (range.max - range.min) * 1e-9;
    for (int slot = 0; slot < x.LabelSlots(); ++slot) {
        const std::optional<double> value = x.SlotValue(slot);
        // A slot has no value when the axis step is unusable. On a centred axis with minimum 0 and
        // step 1, slot 0 falls at -0.5 and is skipped here.
        if (!value || *value < range.min - tolerance || *value > range.max + tolerance) continue;
        const int centre = scale.XToPixel(*value);
        int top = scale.Plot().bottom + gap;
        // An empty label yields no lines, so its slot stays blank.
        for (const std::string& line : x.LabelLines(slot)) {
            CRect box(centre - kHalfLabelRoom, top, centre + kHalfLabelRoom, top + lineHeight);
            dc.DrawText(line, box, kLineFormat | platform::gdi::DT_CENTER | platform::gdi::DT_TOP);
            top += lineHeight;
        }
    }
}

void PaintYValues(CDC& dc, const ChartScale& scale, const ChartAxis& y, int gap, int lineHeight)
{
    for (const double tick : y.TickValues()) {
        const int middle = scale.YToPixel(tick);
        // Centres the line on the tick: a height of 15 starts 7 pixels above it.
        const int top = middle - lineHeight / 2;
        // Only the right edge matters: the text is right-aligned to it and longer numbers grow
        // leftwards.
        CRect box(scale.Plot().left - gap - 2 * kHalfLabelRoom, top, scale.Plot().left - gap, top + lineHeight);
        dc.DrawText(FormatTickValue(tick, y.Decimals()), box, kLineFormat | platform::gdi::DT_RIGHT | platform::gdi::DT_TOP);
    }
}
} // namespace

std::string FormatTickValue(double value, int decimals)
{
    // With one decimal the limit is 0.05, so -0.04 is written "0.0".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0; // no "-0"
    char text[64];
    // to_chars ignores the locale, so the decimal mark written here is a point.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

void PaintAxisLabels(CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y)
{
    const int dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    const int gap = ScaleScreenPixels(kLabelGap, dpi);
    // Depends on the font selected at this moment, as does the layout of every line below.
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    const int saved = dc.SaveDC();
    dc.SetBkMode(platform::gdi::TRANSPARENT);
    dc.SetTextColor(platform::gdi::RGB(0, 0, 0));
    // The part of the ticks that sticks out is added to the gap, so the texts start beyond the
    // ticks.
    PaintXLabels(dc, scale, x, gap + TicksOutside(x, dpi), lineHeight);
    PaintYValues(dc, scale, y, gap + TicksOutside(y, dpi), lineHeight);
    dc.RestoreDC(saved);
}

int LabelGap(int dpi) { return ScaleScreenPixels(kLabelGap, dpi); }

// The tallest label decides: one "Mon\r\n12" among single-line labels gives 2. Slots outside the
// drawn range count too. Without slots the tick values need one line, or none if there are no
// ticks.
int XLabelLines(const ChartAxis& x)
{
    if (x.LabelSlots() == 0) return x.TickValues().empty() ? 0 : 1;
    std::size_t lines = 0;
    for (int slot = 0; slot < x.LabelSlots(); ++slot) lines = std::max(lines, x.LabelLines(slot).size());
    return static_cast<int>(lines);
}

void PaintAxisTitles(CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y, const platform::gdi::RECT& area)
{
    const int gap = LabelGap(dc.GetDeviceCaps(platform::gdi::LOGPIXELSX));
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    const int saved = dc.SaveDC();
    dc.SetBkMode(platform::gdi::TRANSPARENT);
    dc.SetTextColor(platform::gdi::RGB(0, 0, 0));
    const CRect& plot = scale.Plot();
    if (!x.Title().empty()) {
        // Hangs from the area's bottom edge, not from the labels, so the two stay apart only if
        // the plot leaves room for both.
        CRect box(plot.left, area.bottom - gap - lineHeight, plot.right, area.bottom - gap);
        dc.DrawText(x.Title(), box, kLineFormat | platform::gdi::DT_CENTER | platform::gdi::DT_TOP);
    }
    if (!y.Title().empty()) {
        // Above the plot's top value, from the chart's left edge.
        const int top = plot.top - lineHeight / 2 - gap - lineHeight;
        CRect box(area.left + gap, top, area.right - gap, top + lineHeight);
        dc.DrawText(y.Title(), box, kLineFormat | platform::gdi::DT_LEFT | platform::gdi::DT_TOP);
    }
    dc.RestoreDC(saved);
}

} // namespace platform::chart
