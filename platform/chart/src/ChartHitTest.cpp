#include "platform/chart/ChartHitTest.h"

#include "platform/chart/SeriesGeometry.h"

namespace platform::chart {

ChartHit HitTest(POINT where, const ChartScale& scale, const SeriesData& data, const std::vector<SeriesStyle>& styles,
                 double barStep, int dpi, const RECT& xLabelBand)
{
    const int seriesCount = std::min(data.SeriesCount(), static_cast<int>(styles.size()));
    for (int s = seriesCount - 1; s >= 0; --s) {
        const SeriesStyle& style = styles[static_cast<std::size_t>(s)];
        for (int p = data.PointCount() - 1; p >= 0; --p) {
            std::optional<platform::gdi::CRect> box;
            if (style.gallery == Gallery::Bars)
                box = BarBox(scale, data, s, p, barStep);
            else if (DrawsMarkers(style))
                box = MarkerBox(scale, data, s, p, style, dpi);
            if (box && box->PtInRect(where) && scale.Plot().PtInRect(where)) return {kHitPoint, s, p};
        }
    }
    if (scale.Plot().PtInRect(where) || platform::gdi::CRect(xLabelBand).PtInRect(where)) return {kHitChartArea};
    return {};
}

} // namespace platform::chart
