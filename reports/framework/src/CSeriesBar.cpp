/*
 * Draws vertical range bars: the base class writes the ordinary point data, and this class adds an
 * initial value per point, so that a bar runs from the point's low to its value. Chart errors
 * while the gallery is set are turned into ExSeries, which CWndChart::Render catches.
 */
#include "VelReport/CSeriesBar.h"

#include "VelReport/ExSeries.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/chart/ChartError.h"

using platform::chart::DataKind;

CSeriesBar::CSeriesBar(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool xValues)
    : CSeries(points, pointCount, xValues, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_BAR),
              platform::chart::MarkerShape::Plain, 6, 2, false, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_SECOND),
              VELGRIDREPORTSLib::LO_RANGE_BAR)
{
}

void CSeriesBar::RenderAttributes(platform::chart::Chart& chart, int seriesCount)
{
    CSeries::RenderAttributes(chart, seriesCount);
    // The bar setting has no counterpart in our chart: each bar's width
    // follows the X axis' step (a bar owns one step from its X).
    (void)barSetting_;
    try {
        chart.SetSeriesGallery(index_, platform::chart::Gallery::Bars);
    } catch (const platform::chart::ChartError&) {
        throw ExSeries();
    }
}

void CSeriesBar::RenderData(platform::chart::Chart& chart, int seriesCount)
{
    CSeries::RenderData(chart, seriesCount);
    chart.OpenData(DataKind::InitialValues, seriesCount, pointCount_);
    int point = 0;
    for (const S_SERIES_DATA_POINT& p : points_) chart.SetInitialValue(index_, point++, p.low);
    // Slots past the last point are hidden, as the data block is opened for pointCount_ entries:
    // with 3 points and a pointCount_ of 5, slots 3 and 4 get kHiddenValue.
    for (; point < pointCount_; ++point) chart.SetInitialValue(index_, point, platform::chart::kHiddenValue);
    chart.CloseData(DataKind::InitialValues);
}
