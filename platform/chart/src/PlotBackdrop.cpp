/*
 * Paints what lies behind a chart's series, clipped to the plot. Later steps cover earlier ones:
 * white ground, stripes, X grid, Y grid, constant lines and finally the black axis lines. Every
 * position comes from the ChartScale, and LineAcross draws grid, constant and axis lines alike.
 */
#include "platform/chart/PlotBackdrop.h"

#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace platform::chart {

using platform::gdi::CDC;
using platform::gdi::CPen;
using platform::gdi::CRect;

namespace {

// A line across the whole plot at `value` of `axis`, end pixel included.
void LineAcross(CDC& dc, const ChartScale& scale, AxisIndex axis, double value, int style, int width,
                COLORREF color)
{
    const CRect& plot = scale.Plot();
    // A width that scaled down to 0 still draws one pixel.
    CPen pen(style, std::max(width, 1), color);
    const auto old = dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
    if (axis == AxisIndex::Y) {
        const int py = scale.YToPixel(value);
        dc.MoveTo(plot.left, py);
        // LineTo leaves out its end pixel, so aiming at the exclusive right edge paints up to the
        // last column inside the plot.
        dc.LineTo(plot.right, py);
    } else {
        const int px = scale.XToPixel(value);
        dc.MoveTo(px, plot.top);
        dc.LineTo(px, plot.bottom);
    }
    dc.SelectObject(old);
}

// The stripe spans the whole plot across its axis. `from` and `to` may come in either order, and
// parts beyond the plot are cut by the caller's clip.
void PaintStripe(CDC& dc, const ChartScale& scale, const Stripe& stripe)
{
    const CRect& plot = scale.Plot();
    CRect band = plot;
    if (stripe.axis == AxisIndex::Y) {
        const int a = scale.YToPixel(stripe.from);
        const int b = scale.YToPixel(stripe.to);
        band.top = std::min(a, b);
        // The far edge is exclusive, so one is added to include the end value's row: pixels 40 and
        // 60 give a band from 40 to 61, 21 rows.
        band.bottom = std::max(a, b) + 1;
    } else {
        const int a = scale.XToPixel(stripe.from);
        const int b = scale.XToPixel(stripe.to);
        band.left = std::min(a, b);
        band.right = std::max(a, b) + 1;
    }
    dc.FillSolidRect(band, stripe.color);
}

// Major grid lines solid, minor ones dotted, both in the axis' grid colour.
void PaintGrid(CDC& dc, const ChartScale& scale, const ChartAxis& axis, int width)
{
    // Minor lines go first so that major lines cover them where they meet. They do not depend on
    // Grid(): an axis can show minor lines alone.
    if (axis.MinorGrid())
        for (const double tick : axis.MinorTickValues())
            LineAcross(dc, scale, axis.Index(), tick, platform::gdi::PS_DOT, width, axis.GridColor());
    if (!axis.Grid()) return;
    for (const double tick : axis.TickValues())
        LineAcross(dc, scale, axis.Index(), tick, platform::gdi::PS_SOLID, width, axis.GridColor());
}

} // namespace

void PaintPlotBackdrop(CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y,
                       const std::vector<Stripe>& stripes, const std::vector<ConstantLine>& lines)
{
    const CRect& plot = scale.Plot();
    if (plot.IsRectEmpty()) return;
    const int dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    const int hairline = ScaleScreenPixels(1, dpi);

    const int saved = dc.SaveDC();
    dc.IntersectClipRect(plot);
    // Restores the clip and the selected objects on every way out, including the ChartError that
    // the scale throws for a stripe or line value that is not finite.
    struct Restore {
        CDC& dc;
        int saved;
        ~Restore() { dc.RestoreDC(saved); }
    } restore{dc, saved};

    dc.FillSolidRect(plot, platform::gdi::RGB(255, 255, 255));
    for (const Stripe& stripe : stripes) PaintStripe(dc, scale, stripe);
    PaintGrid(dc, scale, x, hairline);
    PaintGrid(dc, scale, y, hairline);
    for (const ConstantLine& line : lines)
        LineAcross(dc, scale, line.axis, line.value, line.dotted ? platform::gdi::PS_DOT : platform::gdi::PS_SOLID,
                   ScaleScreenPixels(line.widthScreenPixels, dpi), line.color);
    const COLORREF black = platform::gdi::RGB(0, 0, 0);
    // A line at the Y minimum runs along the plot's bottom row, and one at the X minimum down its
    // left column. Drawn last, they stay visible over stripes and grid.
    LineAcross(dc, scale, AxisIndex::Y, y.DrawnRange().min, platform::gdi::PS_SOLID, hairline, black);
    LineAcross(dc, scale, AxisIndex::X, x.DrawnRange().min, platform::gdi::PS_SOLID, hairline, black);
}

} // namespace platform::chart
