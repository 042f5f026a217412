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

namespace {

// Moves the boxes (in order from top to bottom) down until none overlaps the
// one above it, then up from the bottom as far as `bottom` asks.
void Separate(std::vector<PieLabelPlace*>& column, int top, int bottom)
{
    for (std::size_t i = 1; i < column.size(); ++i) {
        const int below = column[i - 1]->box.bottom;
        if (column[i]->box.top < below) column[i]->box.OffsetRect(0, below - column[i]->box.top);
    }
    if (column.empty() || column.back()->box.bottom <= bottom) return;
    column.back()->box.OffsetRect(0, bottom - column.back()->box.bottom);
    for (std::size_t i = column.size() - 1; i-- > 0;) {
        const int above = column[i + 1]->box.top;
        if (column[i]->box.bottom > above) column[i]->box.OffsetRect(0, above - column[i]->box.bottom);
    }
    // A column taller than the room starts at the top and runs over the bottom.
    if (column.front()->box.top < top) {
        column.front()->box.OffsetRect(0, top - column.front()->box.top);
        for (std::size_t i = 1; i < column.size(); ++i) {
            const int below = column[i - 1]->box.bottom;
            if (column[i]->box.top < below) column[i]->box.OffsetRect(0, below - column[i]->box.top);
        }
    }
}

// Moves a label on the disc's right (`right`) or left side out sideways until
// none of its pixels lies within `reach` of the disc's centre.
void ClearOfDisc(CRect& box, double cx, double cy, double reach, bool right)
{
    // The disc's half width at the box's row nearest the centre.
    const double ny = std::clamp(cy, box.top + 0.5, box.bottom - 0.5);
    const double dy = std::abs(ny - cy);
    if (dy >= reach) return;
    const double half = std::sqrt(reach * reach - dy * dy);
    if (right) {
        const int edge = static_cast<int>(std::ceil(cx + half - 0.5));
        if (box.left < edge) box.OffsetRect(edge - box.left, 0);
    } else {
        const int edge = static_cast<int>(std::floor(cx - half + 0.5));
        if (box.right > edge) box.OffsetRect(edge - box.right, 0);
    }
}

bool Overlap(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

std::vector<PieLabelPlace> PlacePieLabels(CDC& dc, const platform::gdi::RECT& pieArea,
                                          const platform::gdi::RECT& bounds, const SeriesData& data, int series,
                                          const ChartAxis& x)
{
    std::vector<PieLabelPlace> places;
    const CRect disc = PieDisc(pieArea);
    if (disc.Width() < 2) return places;
    const int gap = LabelGap(dc.GetDeviceCaps(platform::gdi::LOGPIXELSX));
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    const double radius = disc.Width() / 2.0;
    const double cx = disc.left + radius;
    const double cy = disc.top + radius;
    for (const PieSlice& slice : PieSlices(data, series)) {
        const CSize size = LabelSize(dc, x, slice.point, lineHeight);
        if (size.cx == 0) continue;
        const double angle = (slice.startTurns + slice.endTurns) * std::numbers::pi;
        const double ux = std::sin(angle);
        const double uy = -std::cos(angle);
        // The label's box touches the ray's end from outside.
        const int mx = static_cast<int>(std::lround(cx + (radius + gap) * ux + size.cx / 2.0 * ux));
        const int my = static_cast<int>(std::lround(cy + (radius + gap) * uy + size.cy / 2.0 * uy));
        const int top = my - size.cy / 2;
        places.push_back({slice.point, CRect(mx - size.cx / 2, top, mx - size.cx / 2 + size.cx, top + size.cy)});
    }
    // Each side of the disc is a column of labels from top to bottom.
    std::vector<PieLabelPlace*> left, right;
    for (PieLabelPlace& place : places) (place.box.CenterPoint().x < cx ? left : right).push_back(&place);
    for (std::vector<PieLabelPlace*>* column : {&left, &right}) {
        std::stable_sort(column->begin(), column->end(),
                         [](const PieLabelPlace* a, const PieLabelPlace* b) { return a->box.top < b->box.top; });
        Separate(*column, bounds.top, bounds.bottom);
    }
    // A label beside a slice far from three or nine o'clock, or moved up or
    // down its side, may reach into the disc: it steps out, clear of the slices.
    for (PieLabelPlace* place : left) ClearOfDisc(place->box, cx, cy, radius + gap, false);
    for (PieLabelPlace* place : right) ClearOfDisc(place->box, cx, cy, radius + gap, true);
    // Labels over the disc's top or bottom may still meet across the middle: they step aside.
    for (PieLabelPlace* l : left)
        for (PieLabelPlace* r : right)
            if (Overlap(l->box, r->box)) {
                const int overlap = l->box.right - r->box.left;
                const int toLeft = std::min(overlap / 2 + overlap % 2, std::max(0, l->box.left - static_cast<int>(bounds.left)));
                l->box.OffsetRect(-toLeft, 0);
                r->box.OffsetRect(overlap - toLeft, 0);
            }
    return places;
}

void PaintPieLabels(CDC& dc, const platform::gdi::RECT& pieArea, const platform::gdi::RECT& bounds,
                    const SeriesData& data, int series, const ChartAxis& x)
{
    const std::vector<PieLabelPlace> places = PlacePieLabels(dc, pieArea, bounds, data, series, x);
    if (places.empty()) return;
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    const int saved = dc.SaveDC();
    dc.SetBkMode(platform::gdi::TRANSPARENT);
    dc.SetTextColor(platform::gdi::RGB(0, 0, 0));
    for (const PieLabelPlace& place : places) {
        int top = place.box.top;
        // Each line centred in the text's width and a little more.
        const int left = place.box.left - 1, right = place.box.left + place.box.Width() / 2 * 2 + 2;
        for (const std::string& line : x.LabelLines(place.point)) {
            CRect box(left, top, right, top + lineHeight);
            dc.DrawText(line, box, platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOPREFIX | platform::gdi::DT_CENTER);
            top += lineHeight;
        }
    }
    dc.RestoreDC(saved);
}

} // namespace platform::chart
