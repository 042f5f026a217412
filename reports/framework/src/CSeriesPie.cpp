/*
 * Draws a series as a pie whose slice colours depend on the pie type given at construction.
 * RenderAttributes takes the colour list from SliceColors and assigns it by point index, so the
 * order of the points must match the order of the colours.
 */
#include "VelReport/CSeriesPie.h"

#include "VelReport/ExSeries.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/chart/ChartError.h"

using platform::chart::DataKind;

CSeriesPie::CSeriesPie(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, _E_PIE_CHART_TYPE type,
                       bool markers)
    : CSeries(points, pointCount, true, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_PIE),
              markers ? platform::chart::MarkerShape::Plain : platform::chart::MarkerShape::None, 1, 1, true,
              COrvScheme::GetRGBColor(COrvScheme::CLR_PIE_SECOND), VELGRIDREPORTSLib::LO_NONE),
      type_(type)
{
}

std::vector<COLORREF> CSeriesPie::SliceColors(_E_PIE_CHART_TYPE type)
{
    const auto rgb = [](COrvScheme::E_COLOR c) { return COrvScheme::GetRGBColor(c); };
    const auto pal = [](COrvScheme::E_COLOR c) { return COrvScheme::GetPalRGBColor(c); };
    // The position in each list is the slice index, so reordering a list recolours the slices: for
    // PIE_TARGET_RANGE, point 2 gets CLR_PIE_3.
    switch (type) {
    case PIE_TIME_BLOCKS:
        return {rgb(COrvScheme::CLR_PIE_8),  rgb(COrvScheme::CLR_PIE_9),  rgb(COrvScheme::CLR_PIE_10),
                pal(COrvScheme::CLR_PIE_11), pal(COrvScheme::CLR_PIE_12), pal(COrvScheme::CLR_PIE_13),
                pal(COrvScheme::CLR_PIE_14), rgb(COrvScheme::CLR_PIE_7)};
    case PIE_TARGET_RANGE:
        return {rgb(COrvScheme::CLR_PIE_1), rgb(COrvScheme::CLR_PIE_2), rgb(COrvScheme::CLR_PIE_3),
                rgb(COrvScheme::CLR_PIE_4)};
    case PIE_BEFORE_AFTER_MEALS:
        return {rgb(COrvScheme::CLR_PIE_8), rgb(COrvScheme::CLR_PIE_5), rgb(COrvScheme::CLR_PIE_6),
                rgb(COrvScheme::CLR_PIE_7)};
    case PIE_NO_DATA: return {pal(COrvScheme::CLR_LINE_MIDNIGHT)};
    }
    // A type outside the cases gives an empty list, and RenderAttributes then sets no point
    // colour.
    return {};
}

void CSeriesPie::RenderAttributes(platform::chart::Chart& chart, int seriesCount)
{
    // Unlike the line, scatter and bar series, this does not run CSeries::RenderAttributes first.
    try {
        chart.SetSeriesGallery(index_, platform::chart::Gallery::Pie);
        chart.SetSeriesBorder(index_, border_);
        chart.OpenData(DataKind::Colors, pointCount_, 0);
        const std::vector<COLORREF> colors = SliceColors(type_);
        // Stops at the shorter of the two: 4 colours with 3 points set indexes 0 to 2, and points
        // beyond the list get no colour here.
        for (std::size_t p = 0; p < colors.size() && p < static_cast<std::size_t>(pointCount_); ++p)
            chart.SetPointColor(static_cast<int>(p), colors[p]);
        chart.CloseData(DataKind::Colors);
    } catch (const platform::chart::ChartError&) {
        throw ExSeries();
    }
}
