/*
 * Paints one series as a pie, with a filled wedge for each slice from PieSlices inside the disc
 * from PieDisc. OnRay turns a slice's start and end into the two points that tell the device where
 * to cut the wedge.
 */
#include "platform/chart/PiePainter.h"

#include "platform/chart/ChartError.h"
#include "platform/chart/PieGeometry.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::chart {

using platform::gdi::CRect;
using platform::gdi::POINT;

namespace {
// A point on the ray at `turns` of a full turn clockwise from 12 o'clock.
POINT OnRay(POINT centre, int reach, double turns)
{
    // Sine goes to x and cosine is subtracted from y, which grows downwards: 0 turns points up and
    // 0.25 points right.
    const double angle = turns * 2.0 * std::numbers::pi;
    return {centre.x + static_cast<int>(std::lround(reach * std::sin(angle))),
            centre.y - static_cast<int>(std::lround(reach * std::cos(angle)))};
}
} // namespace

void PaintPie(platform::gdi::CDC& dc, const platform::gdi::RECT& area, const SeriesData& data, int series,
              const std::vector<COLORREF>& colors, std::optional<COLORREF> border)
{
    // Value would report a bad series as hidden points and leave an empty pie, so it is rejected
    // here.
    if (series < 0 || series >= data.SeriesCount())
        throw ChartError("no chart series " + std::to_string(series) + " to paint as a pie");
    if (colors.empty()) throw ChartError("a pie needs slice colours");
    const CRect disc = PieDisc(area);
    const int side = disc.Width();
    if (side < 2) return;
    const POINT centre = disc.CenterPoint();
    for (const PieSlice& slice : PieSlices(data, series)) {
        // The colour follows the point's index, so a skipped point does not shift the others'
        // colours. Indexes wrap: with 4 colours, point 5 takes colour 1.
        const COLORREF color = colors[static_cast<std::size_t>(slice.point) % colors.size()];
        platform::gdi::CBrush brush(color);
        // Without a border the outline takes the slice's own colour.
        platform::gdi::CPen pen(platform::gdi::PS_SOLID, 1, border.value_or(color));
        const auto oldBrush = dc.SelectObject(static_cast<platform::gdi::HBRUSH>(brush));
        const auto oldPen = dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
        // The device turns counter-clockwise from its start ray to its end ray.
        dc.Pie(disc, OnRay(centre, side, slice.endTurns), OnRay(centre, side, slice.startTurns));
        // The old objects go back before `pen` and `brush` are destroyed at the end of the pass.
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
}

} // namespace platform::chart
