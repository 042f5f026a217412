/*
 * Draws the tick marks along the plot's bottom and left edges and tells how far they stick out, so
 * labels can keep clear of them. Major and minor ticks share one routine that differs only in
 * values, style and length. PaintAxisTicks selects the pen that all strokes use and puts the old
 * one back.
 */
#include "platform/chart/AxisTickPainter.h"

#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace platform::chart {

using platform::gdi::CDC;

namespace {

bool ReachesOut(TickStyle style) { return style == TickStyle::Outside || style == TickStyle::Cross; }
bool ReachesIn(TickStyle style) { return style == TickStyle::Inside || style == TickStyle::Cross; }

void PaintTicks(CDC& dc, const ChartScale& scale, AxisIndex axis, const std::vector<double>& values, TickStyle style,
                int length)
{
    // Half of a one-pixel tick is 0, so such minor ticks are left out.
    if (style == TickStyle::None || length <= 0) return;
    const int out = ReachesOut(style) ? length : 0;
    const int in = ReachesIn(style) ? length : 0;
    const auto& plot = scale.Plot();
    for (const double value : values) {
        if (axis == AxisIndex::X) {
            const int px = scale.XToPixel(value);
            // The plot's bottom is exclusive; its last row is one above.
            const int edge = plot.bottom - 1;
            dc.MoveTo(px, edge - in);
            // LineTo leaves out its end pixel, hence the extra 1: with out 4 and in 0 the stroke
            // covers edge to edge + 4.
            dc.LineTo(px, edge + out + 1);
        } else {
            const int py = scale.YToPixel(value);
            dc.MoveTo(plot.left - out, py);
            dc.LineTo(plot.left + in + 1, py);
        }
    }
}

void PaintAxis(CDC& dc, const ChartScale& scale, const ChartAxis& axis, int length)
{
    PaintTicks(dc, scale, axis.Index(), axis.MinorTickValues(), axis.GetMinorTickStyle(), length / 2);
    PaintTicks(dc, scale, axis.Index(), axis.TickValues(), axis.GetTickStyle(), length);
}

} // namespace

// Must use the same lengths as PaintAxis, or labels would overlap the ticks. The longer of the two
// kinds counts.
int TicksOutside(const ChartAxis& axis, int dpi)
{
    const int length = ScaleScreenPixels(kTickScreenPixels, dpi);
    int out = 0;
    if (ReachesOut(axis.GetTickStyle())) out = length;
    if (ReachesOut(axis.GetMinorTickStyle())) out = std::max(out, length / 2);
    return out;
}

void PaintAxisTicks(CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y)
{
    if (scale.Plot().IsRectEmpty()) return;
    const int dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    platform::gdi::CPen pen(platform::gdi::PS_SOLID, ScaleScreenPixels(1, dpi), platform::gdi::RGB(0, 0, 0));
    const auto old = dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
    const int length = ScaleScreenPixels(kTickScreenPixels, dpi);
    PaintAxis(dc, scale, x, length);
    PaintAxis(dc, scale, y, length);
    // The pen must leave the context before its destructor runs at the end of this function.
    dc.SelectObject(old);
}

} // namespace platform::chart
