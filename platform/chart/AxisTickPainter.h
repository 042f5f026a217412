#pragma once
// Tick marks along the plot's left (Y) and bottom (X) edges: major ticks by
// the axis' tick style, minor ticks half as long by its minor tick style,
// outside the plot, inside it or across its edge.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartScale.h"
#include "platform/gdi/CDC.h"

namespace platform::chart {

// The length of a major tick mark, in screen pixels.
inline constexpr int kTickScreenPixels = 4;

void PaintAxisTicks(platform::gdi::CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y);

// How far the axis' tick marks reach out of the plot, in device pixels.
int TicksOutside(const ChartAxis& axis, int dpi);

} // namespace platform::chart
