/*
 * Works out a pie's geometry: the largest centred square that holds its disc, and each slice as a
 * span of turns from 0 towards 1.
 */
#include "platform/chart/PieGeometry.h"

#include <algorithm>

namespace platform::chart {

using platform::gdi::CRect;

namespace {
// Hidden, zero and negative values all count as 0, so they neither add to the total nor get a
// slice.
double SliceValue(const SeriesData& data, int series, int point)
{
    const std::optional<double> value = data.Value(series, point);
    return value && *value > 0.0 ? *value : 0.0;
}
} // namespace

CRect PieDisc(const platform::gdi::RECT& area)
{
    const CRect box(area);
    const int side = std::max(std::min(box.Width(), box.Height()), 0);
    const int left = box.left + (box.Width() - side) / 2;
    const int top = box.top + (box.Height() - side) / 2;
    return CRect(left, top, left + side, top + side);
}

std::vector<PieSlice> PieSlices(const SeriesData& data, int series)
{
    double total = 0.0;
    for (int p = 0; p < data.PointCount(); ++p) total += SliceValue(data, series, p);
    std::vector<PieSlice> slices;
    // Without a positive value there is nothing to divide by, and the list stays empty.
    if (total <= 0.0) return slices;
    double start = 0.0;
    for (int p = 0; p < data.PointCount(); ++p) {
        const double value = SliceValue(data, series, p);
        if (value <= 0.0) continue;
        // Values 1, 0 and 3 give point 0 the span 0 to 0.25 and point 2 the span 0.25 to 1.
        const double end = start + value / total;
        slices.push_back({p, start, end});
        start = end;
    }
    return slices;
}

} // namespace platform::chart
