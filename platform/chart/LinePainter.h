#pragma once
// A series drawn as lines: a polyline through its shown points in the
// series' colour and width, broken at hidden points; with a border, an
// outlined line (the border colour around it underneath). Dense series are
// drawn from a few points per pixel column.
#include "platform/chart/ChartScale.h"
#include "platform/chart/SeriesData.h"
#include "platform/chart/SeriesStyle.h"
#include "platform/gdi/CDC.h"

namespace platform::chart {

void PaintLines(platform::gdi::CDC& dc, const ChartScale& scale, const SeriesData& data, int series,
                const SeriesStyle& style);

} // namespace platform::chart
