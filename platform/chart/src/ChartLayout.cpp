#include "platform/chart/ChartLayout.h"

#include "platform/chart/AxisLabelPainter.h"
#include "platform/chart/AxisTickPainter.h"
#include "platform/gdi/GdiConstants.h"

#include <algorithm>

namespace platform::chart {

using platform::gdi::CRect;

namespace {
int WidestYValue(platform::gdi::CDC& dc, const ChartAxis& y)
{
    int widest = 0;
    for (const double tick : y.TickValues())
        widest = std::max(widest, dc.GetTextExtent(FormatTickValue(tick, y.Decimals())).cx);
    return widest;
}
} // namespace

PlotLayout LayOutPlot(platform::gdi::CDC& dc, const platform::gdi::RECT& area, const ChartAxis& x, const ChartAxis& y)
{
    const int dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    const int gap = LabelGap(dpi);
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    const CRect outer(area);

    CRect plot = outer;
    // Half a line above the plot for the top value's text, a line for the Y title.
    plot.top += gap + lineHeight / 2 + (y.Title().empty() ? 0 : lineHeight + gap);
    plot.left += gap + WidestYValue(dc, y) + gap + TicksOutside(y, dpi);
    plot.bottom -= gap + TicksOutside(x, dpi) + XLabelLines(x) * lineHeight + gap +
                   (x.Title().empty() ? 0 : lineHeight + gap);
    // Half an X value's text may stand right of the last tick.
    plot.right -= std::max(gap, lineHeight);

    PlotLayout layout;
    if (!plot.IsRectEmpty()) {
        layout.plot = plot;
        layout.xLabelBand = CRect(plot.left, plot.bottom, plot.right, outer.bottom);
    }
    return layout;
}

} // namespace platform::chart
