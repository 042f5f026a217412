/*
 * Finds what lies under a mouse pixel: a data point, the chart area, or nothing, the last being a
 * default ChartHit. HitTest compares the pixel with each point's bar or marker box, while
 * HitTestPie turns it into an angle and looks for the slice that spans it.
 */
#include "platform/chart/ChartHitTest.h"

#include "platform/chart/PieGeometry.h"
#include "platform/chart/SeriesGeometry.h"

#include <cmath>
#include <numbers>

namespace platform::chart {

// Both loops run backwards, so where boxes overlap the highest series index wins, then the highest
// point index. A series beyond the end of `styles` is not tested.
ChartHit HitTest(POINT where, const ChartScale& scale, const SeriesData& data, const std::vector<SeriesStyle>& styles,
                 double barStep, int dpi, const RECT& xLabelBand)
{
    const int seriesCount = std::min(data.SeriesCount(), static_cast<int>(styles.size()));
    for (int s = seriesCount - 1; s >= 0; --s) {
        const SeriesStyle& style = styles[static_cast<std::size_t>(s)];
        for (int p = data.PointCount() - 1; p >= 0; --p) {
            // The box stays empty for a series with neither bars nor markers, so its points cannot
            // be hit.
            std::optional<platform::gdi::CRect> box;
            if (style.gallery == Gallery::Bars)
                box = BarBox(scale, data, s, p, barStep);
            else if (DrawsMarkers(style))
                box = MarkerBox(scale, data, s, p, style, dpi);
            // The part of a box that sticks out of the plot does not count.
            if (box && box->PtInRect(where) && scale.Plot().PtInRect(where)) return {kHitPoint, s, p};
        }
    }
    if (scale.Plot().PtInRect(where) || platform::gdi::CRect(xLabelBand).PtInRect(where)) return {kHitChartArea};
    return {};
}

ChartHit HitTestPie(POINT where, const RECT& area, const SeriesData& data, int series)
{
    const platform::gdi::CRect disc = PieDisc(area);
    const double radius = disc.Width() / 2.0;
    // The half pixel measures from the pixel's middle: on a disc 10 wide starting at 0, pixels 0
    // and 9 give -4.5 and 4.5.
    const double dx = where.x + 0.5 - (disc.left + radius);
    const double dy = where.y + 0.5 - (disc.top + radius);
    if (radius <= 0.0 || dx * dx + dy * dy > radius * radius) return {};
    // Clockwise from 12 o'clock, in whole turns.
    double turns = std::atan2(dx, -dy) / (2.0 * std::numbers::pi);
    // The left half comes out negative: nine o'clock is -0.25 and becomes 0.75, in the range the
    // slices use.
    if (turns < 0.0) turns += 1.0;
    for (const PieSlice& slice : PieSlices(data, series))
        if (turns >= slice.startTurns && turns < slice.endTurns) return {kHitPoint, series, slice.point};
    return {};
}

} // namespace platform::chart
