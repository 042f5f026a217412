#pragma once
// Paints the axes' texts outside the plot in the font the caller selected, black on a
// transparent back: the X axis' label slots below the plot (each line of a
// label centred on its slot, one under another), and the Y axis' tick values
// with its number of decimals right-aligned left of the plot, centred on
// their ticks. Slots that fall outside the X range are not drawn.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartScale.h"
#include "platform/gdi/CDC.h"

namespace platform::chart {

void PaintAxisLabels(platform::gdi::CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y);

// The Y axis' text of a tick value, with a point as decimal separator.
std::string FormatTickValue(double value, int decimals);

} // namespace platform::chart
