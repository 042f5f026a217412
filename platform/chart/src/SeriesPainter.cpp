/*
 * Paints one series of a chart into a device context, clipped to the plot. The series' gallery
 * chooses lines or bars first, and markers follow on top where the style asks for them. Boxes come
 * from the geometry helpers, which skip points without a value. Square shapes become lists of
 * solid rectangles, while triangles are drawn as polygons with a pen and brush.
 */
#include "platform/chart/SeriesPainter.h"

#include "platform/chart/ChartError.h"
#include "platform/chart/LinePainter.h"
#include "platform/chart/SeriesGeometry.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::chart {

using platform::gdi::CDC;
using platform::gdi::CRect;

namespace {

// The fills of a box in the series colour with its border: appended to
// `fills`, painted in their order.
void AddBoxFills(std::vector<std::pair<RECT, COLORREF>>& fills, const CRect& box, const SeriesStyle& style, int dpi)
{
    fills.emplace_back(box, style.color);
    if (!style.border) return;
    const int width = std::max(ScaleScreenPixels(1, dpi), 1);
    const COLORREF c = style.borderColor;
    // The four border strips lie inside the box and follow the fill in the list, so they cover its
    // edges and the marker or bar does not grow.
    fills.emplace_back(CRect(box.left, box.top, box.right, box.top + width), c);
    fills.emplace_back(CRect(box.left, box.bottom - width, box.right, box.bottom), c);
    fills.emplace_back(CRect(box.left, box.top, box.left + width, box.bottom), c);
    fills.emplace_back(CRect(box.right - width, box.top, box.right, box.bottom), c);
}

void FillWithBorder(CDC& dc, const CRect& box, const SeriesStyle& style, int dpi)
{
    std::vector<std::pair<RECT, COLORREF>> fills;
    AddBoxFills(fills, box, style, dpi);
    dc.FillSolidRects(fills);
}

// The symbols of readings beyond the meter's range: a triangle pointing up
// (HI) or down (LO) filling the marker's box, outlined in the border colour
// when the series has a border.
void PaintTriangle(CDC& dc, const CRect& box, const SeriesStyle& style, int dpi)
{
    // The box's right and bottom are exclusive, hence the - 1: a box from 8 to 13 has its last
    // pixel at 12 and its middle at 10.
    const int mid = (box.left + box.right - 1) / 2;
    const bool up = style.marker == MarkerShape::Hi;
    const int apex = up ? box.top : box.bottom - 1;
    const int base = up ? box.bottom - 1 : box.top;
    const POINT corners[] = {{mid, apex}, {box.right - 1, base}, {box.left, base}};
    platform::gdi::CBrush brush(style.color);
    platform::gdi::CPen pen(platform::gdi::PS_SOLID, std::max(ScaleScreenPixels(1, dpi), 1),
                            style.border ? style.borderColor : style.color);
    const auto oldBrush = dc.SelectObject(static_cast<platform::gdi::HBRUSH>(brush));
    const auto oldPen = dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
    dc.Polygon(corners, 3);
    // The old pen and brush go back before the local ones are destroyed, because GDI objects must
    // not be deleted while selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void PaintMarkers(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style,
                  int dpi)
{
    const bool triangle = style.marker == MarkerShape::Hi || style.marker == MarkerShape::Lo;
    // Square markers, thousands in a long series, are painted in one pass.
    std::vector<std::pair<RECT, COLORREF>> fills;
    for (int p = 0; p < data.PointCount(); ++p) {
        const auto box = MarkerBox(scale, data, series, p, style, dpi);
        if (!box) continue;
        // The shape is the same for the whole series, so a triangle series leaves the list of
        // fills empty.
        if (triangle)
            PaintTriangle(dc, *box, style, dpi);
        else
            AddBoxFills(fills, *box, style, dpi);
    }
    dc.FillSolidRects(fills);
}

void PaintBars(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style,
               double barStep, int dpi)
{
    for (int p = 0; p < data.PointCount(); ++p)
        if (const auto box = BarBox(scale, data, series, p, barStep)) FillWithBorder(dc, *box, style, dpi);
}

} // namespace

void PaintSeries(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style,
                 double barStep)
{
    // The check comes before SaveDC, so a refused series leaves the device context as it was.
    if (series < 0 || series >= data.SeriesCount())
        throw ChartError("no chart series " + std::to_string(series) + " to paint");
    const int dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    // The saved state lets RestoreDC drop the clip again, so what is painted later is not confined
    // to the plot.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(scale.Plot());
    switch (style.gallery) {
    case Gallery::Lines: PaintLines(dc, scale, data, series, style); break;
    case Gallery::Bars: PaintBars(dc, scale, data, series, style, barStep, dpi); break;
    case Gallery::Markers:
    case Gallery::Pie: break;
    }
    // Markers come after the lines, which would otherwise run over them.
    if (DrawsMarkers(style))
        PaintMarkers(dc, scale, data, series, style, dpi);
    dc.RestoreDC(saved);
}

} // namespace platform::chart
