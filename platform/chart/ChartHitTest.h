#pragma once
// What lies under a device point of a chart: code 4 with the series and point
// on a marker or bar (the series painted last wins, as it lies on top); code 7
// elsewhere over the plot or the X axis' label band; else 0.
#include "platform/chart/ChartScale.h"
#include "platform/chart/SeriesData.h"
#include "platform/chart/SeriesStyle.h"

#include <vector>

namespace platform::chart {

struct ChartHit {
    int code = 0;
    int series = -1;
    int point = -1;
    friend bool operator==(const ChartHit&, const ChartHit&) = default;
};

inline constexpr int kHitPoint = 4;
inline constexpr int kHitChartArea = 7;

// `styles` holds one style per series, in series order.
ChartHit HitTest(POINT where, const ChartScale& scale, const SeriesData& data, const std::vector<SeriesStyle>& styles,
                 double barStep, int dpi, const RECT& xLabelBand);

// For a pie painted into `area`: code 4 with the series and the slice's point
// inside the disc on a slice, else 0.
ChartHit HitTestPie(POINT where, const RECT& area, const SeriesData& data, int series);

} // namespace platform::chart
