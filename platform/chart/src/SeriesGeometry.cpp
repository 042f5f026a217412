/*
 * Works out the pixel boxes of single data points, for markers and for bars, and gives none for a
 * point without a value. A point without an X of its own stands at its index.
 */
#include "platform/chart/SeriesGeometry.h"

#include <algorithm>

namespace platform::chart {

using platform::gdi::CRect;

double PointX(const SeriesData& data, int series, int point)
{
    return data.XValue(series, point).value_or(static_cast<double>(point));
}

std::optional<CRect> MarkerBox(const ChartScale& scale, const SeriesData& data, int series, int point,
                               const SeriesStyle& style, int dpi)
{
    const std::optional<double> y = data.Value(series, point);
    if (!y) return std::nullopt;
    // The box reaches this far to both sides of the centre pixel, so its side is odd: size 2 at 96
    // dpi gives 5 pixels. Sizes below 1 count as 1.
    const int half = ScaleScreenPixels(std::max(style.markerSize, 1), dpi);
    const POINT c = scale.ValueToPixel(PointX(data, series, point), *y);
    return CRect(c.x - half, c.y - half, c.x + half + 1, c.y + half + 1);
}

std::optional<CRect> BarBox(const ChartScale& scale, const SeriesData& data, int series, int point, double barStep)
{
    const std::optional<double> y = data.Value(series, point);
    if (!y) return std::nullopt;
    const double x = PointX(data, series, point);
    // Each bar owns one step from its X, wherever the next point stands: a
    // block without readings between two bars leaves its gap empty.
    const double width = barStep;
    // A bar fills the middle 60% of its step: X 0 with step 2 covers 0.4 to 1.6.
    const int left = scale.XToPixel(x + 0.2 * width);
    const int right = scale.XToPixel(x + 0.8 * width);
    const int top = scale.YToPixel(*y);
    const int bottom = scale.YToPixel(data.InitialValue(series, point).value_or(0.0));
    // Sorting the edges keeps the box upright when the value lies below its initial value.
    return CRect(std::min(left, right), std::min(top, bottom), std::max(left, right) + 1, std::max(top, bottom) + 1);
}

bool DrawsMarkers(const SeriesStyle& style)
{
    return style.marker != MarkerShape::None && style.gallery != Gallery::Bars;
}

} // namespace platform::chart
