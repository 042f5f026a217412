#pragma once
// Paints what lies behind a chart's series, clipped to the plot rectangle and
// in this order: white back, stripes, grid lines (dotted at the minor ticks,
// solid at the major ones), constant
// lines, then the black X and Y axis lines along the bottom and left edges.
// Widths given in screen pixels grow with the device's resolution.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartScale.h"
#include "platform/chart/ConstantLine.h"
#include "platform/chart/Stripe.h"
#include "platform/gdi/CDC.h"

#include <vector>

namespace platform::chart {

// Throws ChartError for a stripe or line at a value that is not a finite
// number; what was painted before it stays.
void PaintPlotBackdrop(platform::gdi::CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y,
                       const std::vector<Stripe>& stripes, const std::vector<ConstantLine>& lines);

} // namespace platform::chart
