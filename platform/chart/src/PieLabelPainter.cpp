#include "platform/chart/PieLabelPainter.h"

#include "platform/chart/AxisLabelPainter.h"
#include "platform/chart/PieGeometry.h"
#include "platform/gdi/GdiConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::chart {

using platform::gdi::CDC;
using platform::gdi::CRect;
using platform::gdi::CSize;

namespace {

CSize LabelSize(CDC& dc, const ChartAxis& x, int point, int lineHeight)
{
    const std::vector<std::string> lines = x.LabelLines(point);
    CSize size(0, static_cast<int>(lines.size()) * lineHeight);
    for (const std::string& line : lines) size.cx = std::max(size.cx, dc.GetTextExtent(line).cx);
    return size;
}

} // namespace

CRect PieAreaInside(CDC& dc, const platform::gdi::RECT& area, const SeriesData& data, int series, const ChartAxis& x)
{
    const int gap = LabelGap(dc.GetDeviceCaps(platform::gdi::LOGPIXELSX));
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    CSize room;
    for (const PieSlice& slice : PieSlices(data, series)) {
        const CSize size = LabelSize(dc, x, slice.point, lineHeight);
        room.cx = std::max(room.cx, size.cx);
        room.cy = std::max(room.cy, size.cy);
    }
    CRect inside(area);
    if (room.cx > 0 || room.cy > 0) inside.DeflateRect(room.cx + gap, room.cy + gap);
    return inside;
}

void PaintPieLabels(CDC& dc, const platform::gdi::RECT& pieArea, const SeriesData& data, int series,
                    const ChartAxis& x)
{
    const CRect disc = PieDisc(pieArea);
    if (disc.Width() < 2) return;
    const int gap = LabelGap(dc.GetDeviceCaps(platform::gdi::LOGPIXELSX));
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    const double radius = disc.Width() / 2.0;
    const double cx = disc.left + radius;
    const double cy = disc.top + radius;
    const int saved = dc.SaveDC();
    dc.SetBkMode(platform::gdi::TRANSPARENT);
    dc.SetTextColor(platform::gdi::RGB(0, 0, 0));
    for (const PieSlice& slice : PieSlices(data, series)) {
        const CSize size = LabelSize(dc, x, slice.point, lineHeight);
        if (size.cx == 0) continue;
        const double angle = (slice.startTurns + slice.endTurns) * std::numbers::pi;
        const double ux = std::sin(angle);
        const double uy = -std::cos(angle);
        // The label's box touches the ray's end from outside.
        const int mx = static_cast<int>(std::lround(cx + (radius + gap) * ux + size.cx / 2.0 * ux));
        const int my = static_cast<int>(std::lround(cy + (radius + gap) * uy + size.cy / 2.0 * uy));
        int top = my - size.cy / 2;
        for (const std::string& line : x.LabelLines(slice.point)) {
            CRect box(mx - size.cx / 2 - 1, top, mx + size.cx / 2 + 2, top + lineHeight);
            dc.DrawText(line, box, platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOPREFIX | platform::gdi::DT_CENTER);
            top += lineHeight;
        }
    }
    dc.RestoreDC(saved);
}

} // namespace platform::chart
