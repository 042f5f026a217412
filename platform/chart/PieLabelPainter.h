#pragma once
// The labels of a pie's slices: slice p takes the X axis' label slot p, and
// its text stands outside the disc beyond the slice's middle. Empty and
// hidden slices get no label.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/SeriesData.h"
#include "platform/gdi/CDC.h"

namespace platform::chart {

// The part of `area` left for the disc once the labels have their room,
// measured with the font selected into `dc`.
platform::gdi::CRect PieAreaInside(platform::gdi::CDC& dc, const platform::gdi::RECT& area, const SeriesData& data,
                                   int series, const ChartAxis& x);
// Paints the labels around the disc painted into `pieArea`.
void PaintPieLabels(platform::gdi::CDC& dc, const platform::gdi::RECT& pieArea, const SeriesData& data, int series,
                    const ChartAxis& x);

} // namespace platform::chart
