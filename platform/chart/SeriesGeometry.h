#pragma once
// Where a series' points stand on the device, shared by painting and hit
// testing so a click finds exactly what was drawn.
#include "platform/chart/ChartScale.h"
#include "platform/chart/SeriesData.h"
#include "platform/chart/SeriesStyle.h"

#include <optional>

namespace platform::chart {

// The point's X: its own X value, else its index.
double PointX(const SeriesData& data, int series, int point);
// The marker square of a visible point; empty for a hidden one.
std::optional<platform::gdi::CRect> MarkerBox(const ChartScale& scale, const SeriesData& data, int series, int point,
                                              const SeriesStyle& style, int dpi);
// The bar of a visible point (right/bottom exclusive); empty for a hidden one.
std::optional<platform::gdi::CRect> BarBox(const ChartScale& scale, const SeriesData& data, int series, int point,
                                           double barStep);
// Whether the style puts markers on the points.
bool DrawsMarkers(const SeriesStyle& style);

} // namespace platform::chart
