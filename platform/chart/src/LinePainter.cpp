#include "platform/chart/LinePainter.h"

#include "platform/chart/SeriesGeometry.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace platform::chart {

using platform::gdi::CDC;

namespace {

// Points of a polyline that follow each other in one pixel column cover
// that column from their lowest to their highest: the first of them, the
// two extremes and the last, in their order, draw the same pixels with a
// one-pixel pen and cover the same rows. A dense series (years of readings
// across a screen) is so drawn and outlined from a few points a column.
std::vector<POINT> ThinnedRun(const std::vector<POINT>& run)
{
    std::vector<POINT> thinned;
    for (std::size_t first = 0; first < run.size();) {
        std::size_t last = first, low = first, high = first;
        while (last + 1 < run.size() && run[last + 1].x == run[first].x) {
            ++last;
            if (run[last].y < run[low].y) low = last;
            if (run[last].y > run[high].y) high = last;
        }
        std::size_t kept[] = {first, std::min(low, high), std::max(low, high), last};
        std::size_t previous = run.size();
        for (const std::size_t k : kept)
            if (k != previous) thinned.push_back(run[previous = k]);
        first = last + 1;
    }
    return thinned;
}

// One polyline through the series' shown points in `pen`; a hidden point
// breaks the line.
void StrokeRuns(CDC& dc, const std::vector<std::vector<POINT>>& runs, platform::gdi::CPen& pen)
{
    const auto old = dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
    for (const std::vector<POINT>& run : runs)
        if (run.size() >= 2) dc.Polyline(run.data(), static_cast<int>(run.size()));
    dc.SelectObject(old);
}

// The series' shown points as pixels, in runs between hidden points.
std::vector<std::vector<POINT>> LineRuns(const ChartScale& scale, const SeriesData& data, int series)
{
    std::vector<std::vector<POINT>> runs(1);
    for (int p = 0; p < data.PointCount(); ++p) {
        const std::optional<double> y = data.Value(series, p);
        if (!y) {
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        runs.back().push_back(scale.ValueToPixel(PointX(data, series, p), *y));
    }
    return runs;
}

// The rows a polyline running left to right (x never decreasing) covers in
// each pixel column from its first, widened by `reach` pixels on every side:
// the stroke of a pen `2 * reach + 1` wide, squared off, as [top, bottom]
// per column from `reach` columns before the first.
std::vector<std::pair<int, int>> WidenedColumns(const std::vector<POINT>& run, int reach)
{
    const int columns = static_cast<int>(run.back().x - run.front().x) + 1;
    std::vector<std::pair<int, int>> covered(static_cast<std::size_t>(columns),
                                             {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()});
    const auto cover = [&](long x, double y0, double y1) {
        auto& c = covered[static_cast<std::size_t>(x - run.front().x)];
        c.first = std::min(c.first, static_cast<int>(std::lround(std::min(y0, y1))));
        c.second = std::max(c.second, static_cast<int>(std::lround(std::max(y0, y1))));
    };
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        const POINT a = run[i], b = run[i + 1];
        if (a.x == b.x) {
            cover(a.x, a.y, b.y);
            continue;
        }
        const double slope = static_cast<double>(b.y - a.y) / static_cast<double>(b.x - a.x);
        for (long x = a.x; x <= b.x; ++x) {
            const double from = std::max<double>(x - 0.5, a.x), to = std::min<double>(x + 0.5, b.x);
            cover(x, a.y + (from - a.x) * slope, a.y + (to - a.x) * slope);
        }
    }
    std::vector<std::pair<int, int>> widened(static_cast<std::size_t>(columns + 2 * reach),
                                             {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()});
    for (int c = 0; c < columns; ++c)
        for (int d = 0; d <= 2 * reach; ++d) {
            auto& w = widened[static_cast<std::size_t>(c + d)];
            w.first = std::min(w.first, covered[static_cast<std::size_t>(c)].first - reach);
            w.second = std::max(w.second, covered[static_cast<std::size_t>(c)].second + reach);
        }
    return widened;
}

// The outline under a line: the border colour `reach` pixels around the
// line's pixels. A run left to right is filled column by column from its
// widened columns (quick however dense the run); any other is drawn with a
// pen as wide as the outline.
void PaintOutline(CDC& dc, const std::vector<std::vector<POINT>>& runs, int reach, COLORREF color)
{
    platform::gdi::CPen wide(platform::gdi::PS_SOLID, 2 * reach + 1, color);
    platform::gdi::CBrush brush(color);
    const auto oldPen = dc.SelectObject(static_cast<platform::gdi::HPEN>(wide));
    const auto oldBrush = dc.SelectObject(static_cast<platform::gdi::HBRUSH>(brush));
    for (const std::vector<POINT>& run : runs) {
        if (run.size() < 2) continue;
        const bool leftToRight =
            std::is_sorted(run.begin(), run.end(), [](const POINT& a, const POINT& b) { return a.x < b.x; });
        if (!leftToRight) {
            dc.Polyline(run.data(), static_cast<int>(run.size()));
            continue;
        }
        // The widened columns filled as rectangles, neighbours that cover the
        // same rows as one: the same pixels as the polygon around them, in
        // time linear in the columns (a filled polygon of thousands of
        // corners was the slowest step of a showing).
        const std::vector<std::pair<int, int>> columns = WidenedColumns(run, reach);
        const int left = static_cast<int>(run.front().x) - reach;
        for (std::size_t c = 0; c < columns.size();) {
            std::size_t end = c + 1;
            while (end < columns.size() && columns[end] == columns[c]) ++end;
            const RECT band{left + static_cast<int>(c), columns[c].first, left + static_cast<int>(end),
                            columns[c].second + 1};
            dc.FillRect(band, static_cast<platform::gdi::HBRUSH>(brush));
            c = end;
        }
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

} // namespace

// A line series with a border is an outlined line: the border colour one
// border width wider on each side underneath, the series colour on top, so
// a light line stays visible on a light plot and over any band.
void PaintLines(CDC& dc, const ChartScale& scale, const SeriesData& data, int series, const SeriesStyle& style)
{
    const int dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    const int width = std::max(ScaleScreenPixels(style.lineWidth, dpi), 1);
    const std::vector<std::vector<POINT>> runs = LineRuns(scale, data, series);
    std::vector<std::vector<POINT>> thinned;
    for (const std::vector<POINT>& run : runs) thinned.push_back(ThinnedRun(run));
    if (style.border) {
        const int outline = std::max(ScaleScreenPixels(1, dpi), 1);
        PaintOutline(dc, thinned, width / 2 + outline, style.borderColor);
    }
    // A wider pen's joins fall where the points are: it takes them all.
    platform::gdi::CPen pen(platform::gdi::PS_SOLID, width, style.color);
    StrokeRuns(dc, width == 1 ? thinned : runs, pen);
}

} // namespace platform::chart
