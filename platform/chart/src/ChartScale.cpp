/*
 * Maps axis values to device pixels and back along straight lines, and scales screen pixel sizes
 * to a device's resolution. Both constructors end in the one that normalizes the plot rectangle
 * and passes each range through DrawableRange, and all later conversions use these stored results.
 * X counts right from the plot's left edge, Y counts up from its bottom row.
 */
#include "platform/chart/ChartScale.h"

#include "platform/chart/ChartError.h"

#include <algorithm>
#include <cmath>

namespace platform::chart {

namespace {
// Far outside any device yet well inside int, so a value far off the axis
// still gives a drawable coordinate instead of an overflow.
constexpr double kPixelLimit = 1 << 24;

int MapToPixel(double value, AxisRange range, int firstPixel, int pixelCount, bool upward)
{
    // Clamping does not catch NaN, and rounding it to an integer would give no usable coordinate.
    if (!std::isfinite(value)) throw ChartError("chart value is not a finite number");
    // The range's ends fall on the first and last pixel, so there is one step fewer than pixels:
    // with 101 pixels for 0 to 10, value 2.5 lies 25 steps in.
    const int span = std::max(pixelCount - 1, 0);
    double offset = (value - range.min) * span / (range.max - range.min);
    offset = std::clamp(offset, -kPixelLimit, kPixelLimit);
    const int steps = static_cast<int>(std::lround(offset));
    return upward ? firstPixel - steps : firstPixel + steps;
}

double MapToValue(int pixel, AxisRange range, int firstPixel, int pixelCount, bool upward)
{
    const int span = std::max(pixelCount - 1, 0);
    // A plot one pixel wide or less has no steps to divide by; its pixels all map to the minimum.
    if (span == 0) return range.min;
    const int steps = upward ? firstPixel - pixel : pixel - firstPixel;
    return range.min + static_cast<double>(steps) * (range.max - range.min) / span;
}
} // namespace

ChartScale::ChartScale(const RECT& plot, AxisRange x, AxisRange y) : m_plot(plot), m_x(DrawableRange(x)), m_y(DrawableRange(y))
{
    m_plot.NormalizeRect();
}

ChartScale::ChartScale(const RECT& plot, const ChartAxis& x, const ChartAxis& y)
    : ChartScale(plot, x.DrawnRange(), y.DrawnRange())
{
}

int ChartScale::XToPixel(double x) const { return MapToPixel(x, m_x, m_plot.left, m_plot.Width(), false); }

// `bottom` is exclusive, so the last row is one above it: a plot from 0 to 100 puts the minimum at
// 99 and the maximum at 0.
int ChartScale::YToPixel(double y) const { return MapToPixel(y, m_y, m_plot.bottom - 1, m_plot.Height(), true); }

POINT ChartScale::ValueToPixel(double x, double y) const { return {XToPixel(x), YToPixel(y)}; }

ValuePoint ChartScale::PixelToValue(POINT pixel) const
{
    return {MapToValue(pixel.x, m_x, m_plot.left, m_plot.Width(), false),
            MapToValue(pixel.y, m_y, m_plot.bottom - 1, m_plot.Height(), true)};
}

// Sizes are given for 96 dpi: 1 pixel at 144 dpi is 1.5 and rounds to 2. At low resolutions the
// result can be 0, so callers that need a visible line raise it to 1.
int ScaleScreenPixels(int screenPixels, int dpi)
{
    if (dpi <= 0) throw ChartError("device resolution must be positive: " + std::to_string(dpi));
    return static_cast<int>(std::lround(static_cast<double>(screenPixels) * dpi / 96.0));
}

} // namespace platform::chart
