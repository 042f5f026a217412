#pragma once
// Where a chart's plot lies inside the rectangle it is painted into: room is
// left for the Y axis' values and title on the left and above, the X axis'
// labels, numbers and title below, and tick marks reaching out of the plot.
#include "platform/chart/ChartAxis.h"
#include "platform/gdi/CDC.h"

namespace platform::chart {

struct PlotLayout {
    platform::gdi::CRect plot;
    platform::gdi::CRect xLabelBand; // under the plot, down to the area's bottom
};

// Measures with the font selected into `dc`. The plot is empty when the area
// leaves no room for it.
PlotLayout LayOutPlot(platform::gdi::CDC& dc, const platform::gdi::RECT& area, const ChartAxis& x, const ChartAxis& y);

} // namespace platform::chart
