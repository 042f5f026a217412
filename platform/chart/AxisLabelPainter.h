#pragma once
// Paints the axes' texts outside the plot in the font the caller selected, black on a
// transparent back: the X axis' label slots below the plot (each line of a
// label centred on its slot, one under another), and the Y axis' tick values
// with its number of decimals right-aligned left of the plot, centred on
// their ticks. Slots that fall outside the X range are not drawn; an X axis
// without labels writes its tick values. Texts stand clear of tick marks
// that reach out of the plot.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartScale.h"
#include "platform/gdi/CDC.h"

namespace platform::chart {

void PaintAxisLabels(platform::gdi::CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y);

// The axis titles inside the chart's `area`: the X axis' centred under the
// plot at the area's bottom, the Y axis' above the plot's top value at the
// area's left.
void PaintAxisTitles(platform::gdi::CDC& dc, const ChartScale& scale, const ChartAxis& x, const ChartAxis& y,
                     const platform::gdi::RECT& area);

// The room between the plot and its texts, in device pixels.
int LabelGap(int dpi);
// How many text lines the X axis writes under the plot.
int XLabelLines(const ChartAxis& x);

// The Y axis' text of a tick value, with a point as decimal separator.
std::string FormatTickValue(double value, int decimals);

} // namespace platform::chart
