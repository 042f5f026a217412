#pragma once
// Where a pie's disc and slices lie, shared by painting and hit testing.
#include "platform/chart/SeriesData.h"
#include "platform/gdi/GdiTypes.h"

#include <vector>

namespace platform::chart {

struct PieSlice {
    int point = 0;
    double startTurns = 0.0; // clockwise from 12 o'clock, in whole turns
    double endTurns = 0.0;
};

// The largest square centred in `area`.
platform::gdi::CRect PieDisc(const platform::gdi::RECT& area);
// The slices of the visible positive values in point order; none when they sum to 0.
std::vector<PieSlice> PieSlices(const SeriesData& data, int series);

} // namespace platform::chart
