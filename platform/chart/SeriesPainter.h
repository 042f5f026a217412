#pragma once
// Paints one series of a chart's values into the plot: lines join visible
// points in order and break at a hidden one; markers sit centred on their
// points; a bar spans its initial value (or 0) to its value on the middle 60%
// of the interval from its X to X plus `barStep`, so a block's bar stands
// under the block's middle. Pie series are painted by PaintPie instead.
// A point without an X value stands at its index.
#include "platform/chart/ChartScale.h"
#include "platform/chart/SeriesData.h"
#include "platform/chart/SeriesStyle.h"
#include "platform/gdi/CDC.h"

namespace platform::chart {

void PaintSeries(platform::gdi::CDC& dc, const ChartScale& scale, const SeriesData& data, int series,
                 const SeriesStyle& style, double barStep);

} // namespace platform::chart
