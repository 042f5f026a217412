#include "platform/chart/PiePainter.h"

#include "platform/chart/ChartError.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::chart {

using platform::gdi::CRect;
using platform::gdi::POINT;

namespace {
double SliceValue(const SeriesData& data, int series, int point)
{
    const std::optional<double> value = data.Value(series, point);
    return value && *value > 0.0 ? *value : 0.0;
}

// A point on the ray at `turns` of a full turn clockwise from 12 o'clock.
POINT OnRay(POINT centre, int reach, double turns)
{
    const double angle = turns * 2.0 * std::numbers::pi;
    return {centre.x + static_cast<int>(std::lround(reach * std::sin(angle))),
            centre.y - static_cast<int>(std::lround(reach * std::cos(angle)))};
}
} // namespace

void PaintPie(platform::gdi::CDC& dc, const platform::gdi::RECT& area, const SeriesData& data, int series,
              const std::vector<COLORREF>& colors)
{
    if (series < 0 || series >= data.SeriesCount())
        throw ChartError("no chart series " + std::to_string(series) + " to paint as a pie");
    if (colors.empty()) throw ChartError("a pie needs slice colours");
    double total = 0.0;
    for (int p = 0; p < data.PointCount(); ++p) total += SliceValue(data, series, p);
    const CRect box(area);
    const int side = std::min(box.Width(), box.Height());
    if (total <= 0.0 || side < 2) return;
    const CRect disc(box.left + (box.Width() - side) / 2, box.top + (box.Height() - side) / 2,
                     box.left + (box.Width() - side) / 2 + side, box.top + (box.Height() - side) / 2 + side);
    const POINT centre = disc.CenterPoint();
    double start = 0.0;
    for (int p = 0; p < data.PointCount(); ++p) {
        const double value = SliceValue(data, series, p);
        if (value <= 0.0) continue;
        const double end = start + value / total;
        const COLORREF color = colors[static_cast<std::size_t>(p) % colors.size()];
        platform::gdi::CBrush brush(color);
        platform::gdi::CPen pen(platform::gdi::PS_SOLID, 1, color);
        const auto oldBrush = dc.SelectObject(static_cast<platform::gdi::HBRUSH>(brush));
        const auto oldPen = dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
        // The device turns counter-clockwise from its start ray to its end ray.
        dc.Pie(disc, OnRay(centre, side, end), OnRay(centre, side, start));
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        start = end;
    }
}

} // namespace platform::chart
