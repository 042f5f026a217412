#pragma once
// The labels of a pie's slices: slice p takes the X axis' label slot p, and
// its text stands outside the disc beyond the slice's middle. Labels of
// small neighbouring slices would cover each other there: they move apart
// up or down along their side of the disc. Empty and hidden slices get no
// label.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/SeriesData.h"
#include "platform/gdi/CDC.h"

#include <vector>

namespace platform::chart {

// Where a slice's label stands: the box its text takes.
struct PieLabelPlace {
    int point = 0;
    platform::gdi::CRect box;
};

// The part of `area` left for the disc once the labels have their room,
// measured with the font selected into `dc`.
platform::gdi::CRect PieAreaInside(platform::gdi::CDC& dc, const platform::gdi::RECT& area, const SeriesData& data,
                                   int series, const ChartAxis& x);
// The labels' places around the disc painted into `pieArea`: each touches
// the ray through its slice's middle from outside; then, side by side of the
// disc, they move apart until no two overlap, within `bounds` as far as
// they fit.
std::vector<PieLabelPlace> PlacePieLabels(platform::gdi::CDC& dc, const platform::gdi::RECT& pieArea,
                                          const platform::gdi::RECT& bounds, const SeriesData& data, int series,
                                          const ChartAxis& x);
// Paints the labels at their places.
void PaintPieLabels(platform::gdi::CDC& dc, const platform::gdi::RECT& pieArea, const platform::gdi::RECT& bounds,
                    const SeriesData& data, int series, const ChartAxis& x);

} // namespace platform::chart
