#include "platform/chart/SeriesPainter.h"

#include "platform/chart/ChartError.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <vector>

namespace platform::chart {

using platform::gdi::CDC;
using platform::gdi::CRect;

namespace {

double XOf(const SeriesData& data, int series, int point)
{
    return data.XValue(series, point).value_or(static_cast<double>(point));
}

void PaintLines(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style,
                int dpi)
{
    platform::gdi::CPen pen(platform::gdi::PS_SOLID, std::max(ScaleScreenPixels(style.lineWidth, dpi), 1),
                            style.color);
    const auto old = dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
    std::vector<POINT> run;
    const auto flush = [&] {
        if (run.size() >= 2) dc.Polyline(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (int p = 0; p < data.PointCount(); ++p) {
        const std::optional<double> y = data.Value(series, p);
        if (!y) {
            flush();
            continue;
        }
        run.push_back(scale.ValueToPixel(XOf(data, series, p), *y));
    }
    flush();
    dc.SelectObject(old);
}

void FillWithBorder(CDC& dc, const CRect& box, const SeriesStyle& style, int dpi)
{
    dc.FillSolidRect(box, style.color);
    if (!style.border) return;
    const int width = std::max(ScaleScreenPixels(1, dpi), 1);
    const COLORREF c = style.borderColor;
    dc.FillSolidRect(CRect(box.left, box.top, box.right, box.top + width), c);
    dc.FillSolidRect(CRect(box.left, box.bottom - width, box.right, box.bottom), c);
    dc.FillSolidRect(CRect(box.left, box.top, box.left + width, box.bottom), c);
    dc.FillSolidRect(CRect(box.right - width, box.top, box.right, box.bottom), c);
}

void PaintMarkers(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style,
                  int dpi)
{
    const int half = ScaleScreenPixels(std::max(style.markerSize, 1), dpi);
    for (int p = 0; p < data.PointCount(); ++p) {
        const std::optional<double> y = data.Value(series, p);
        if (!y) continue;
        const POINT c = scale.ValueToPixel(XOf(data, series, p), *y);
        FillWithBorder(dc, CRect(c.x - half, c.y - half, c.x + half + 1, c.y + half + 1), style, dpi);
    }
}

void PaintBars(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style,
               double barStep, int dpi)
{
    for (int p = 0; p < data.PointCount(); ++p) {
        const std::optional<double> y = data.Value(series, p);
        if (!y) continue;
        const double x = XOf(data, series, p);
        const double end = p + 1 < data.PointCount() ? XOf(data, series, p + 1) : x + barStep;
        const double width = end - x;
        const int left = scale.XToPixel(x + 0.2 * width);
        const int right = scale.XToPixel(x + 0.8 * width);
        const int top = scale.YToPixel(*y);
        const int bottom = scale.YToPixel(data.InitialValue(series, p).value_or(0.0));
        CRect box(std::min(left, right), std::min(top, bottom), std::max(left, right) + 1, std::max(top, bottom) + 1);
        FillWithBorder(dc, box, style, dpi);
    }
}

} // namespace

void PaintSeries(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style,
                 double barStep)
{
    if (series < 0 || series >= data.SeriesCount())
        throw ChartError("no chart series " + std::to_string(series) + " to paint");
    const int dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(scale.Plot());
    switch (style.gallery) {
    case Gallery::Lines: PaintLines(dc, scale, data, series, style, dpi); break;
    case Gallery::Bars: PaintBars(dc, scale, data, series, style, barStep, dpi); break;
    case Gallery::Markers: break;
    }
    if (style.marker != MarkerShape::None && style.gallery != Gallery::Bars)
        PaintMarkers(dc, scale, data, series, style, dpi);
    dc.RestoreDC(saved);
}

} // namespace platform::chart
