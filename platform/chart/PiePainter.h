#pragma once
// Paints one series as a pie: a disc centred in `area`, slices clockwise
// from 12 o'clock in point order, each the share of its value in the sum of
// the visible positive values; hidden, zero and negative values get no
// slice. Slice p takes colors[p] (the list repeats when shorter). With a
// border colour the slices' edges are drawn in it.
#include "platform/chart/SeriesData.h"
#include "platform/gdi/CDC.h"

#include <optional>
#include <vector>

namespace platform::chart {

void PaintPie(platform::gdi::CDC& dc, const platform::gdi::RECT& area, const SeriesData& data, int series,
              const std::vector<COLORREF>& colors, std::optional<COLORREF> border = std::nullopt);

} // namespace platform::chart
