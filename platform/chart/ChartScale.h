#pragma once
// The mapping between axis values and device pixels over a chart's plot
// rectangle. The minimum of each axis lands on the first pixel of the plot
// (left, or bottom for Y) and the maximum on the last one, so a line at the
// maximum stays inside the right/bottom-exclusive rectangle.
#include "platform/chart/ChartAxis.h"
#include "platform/gdi/GdiTypes.h"

namespace platform::chart {

using platform::gdi::POINT;
using platform::gdi::RECT;

struct ValuePoint {
    double x = 0.0;
    double y = 0.0;
};

class ChartScale {
public:
    ChartScale(const RECT& plot, AxisRange x, AxisRange y);
    // From the axes' drawn ranges (a degenerate axis maps as 0 to 1).
    ChartScale(const RECT& plot, const ChartAxis& x, const ChartAxis& y);

    const platform::gdi::CRect& Plot() const { return m_plot; }
    // Throws ChartError for a value that is not a finite number: hidden
    // points are never placed.
    POINT ValueToPixel(double x, double y) const;
    int XToPixel(double x) const;
    int YToPixel(double y) const;
    ValuePoint PixelToValue(POINT pixel) const;

private:
    platform::gdi::CRect m_plot;
    AxisRange m_x;
    AxisRange m_y;
};

// A size given in screen pixels (96 per inch) as pixels of a device with
// `dpi` pixels per inch, rounded to the nearest; so a chart drawn on a 600 dpi
// page keeps the proportions it has on screen.
int ScaleScreenPixels(int screenPixels, int dpi);

} // namespace platform::chart
