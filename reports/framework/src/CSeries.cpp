/*
 * Writes one data series into a chart: first its points, then its colours, markers, line and
 * border. Both steps use index_ as the series' slot, so it must be set before Render and be below
 * the series count. Chart errors in either step reach the caller as ExSeries.
 */
#include "VelReport/CSeries.h"

#include "VelReport/ExSeries.h"
#include "platform/chart/ChartError.h"

#include <algorithm>

using platform::chart::ChartError;
using platform::chart::DataKind;
using platform::chart::kHiddenValue;

// `pointCount` can only widen the series: 3 points with a count of 5 give 5 slots, while 5 points
// with a count of 3 still give 5.
CSeries::CSeries(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool xValues, COLORREF colour,
                 platform::chart::MarkerShape markerShape, int markerSize, int lineWidth, bool border,
                 COLORREF borderColour, _E_LEGEND_OBJECT legend)
    : points_(points),
      pointCount_(std::max(pointCount, static_cast<int>(points.size()))),
      xValues_(xValues),
      colour_(colour),
      markerShape_(markerShape),
      markerSize_(markerSize),
      lineWidth_(lineWidth),
      border_(border),
      borderColour_(borderColour),
      legend_(legend)
{
}

CSeries::~CSeries() = default;

void CSeries::Render(platform::chart::Chart& chart, int seriesCount)
{
    RenderData(chart, seriesCount);
    RenderAttributes(chart, seriesCount);
}

void CSeries::RenderData(platform::chart::Chart& chart, int seriesCount)
{
    try {
        chart.OpenData(DataKind::Values, seriesCount, pointCount_);
        // X values are opened only for series that use them; otherwise the x of each point is
        // ignored.
        if (xValues_) chart.OpenData(DataKind::XValues, seriesCount, pointCount_);
        int point = 0;
        for (const S_SERIES_DATA_POINT& p : points_) {
            chart.SetValue(index_, point, p.y);
            if (xValues_) chart.SetXValue(index_, point, p.x);
            ++point;
        }
        // Fills the slots beyond the real points, so they are not drawn: with 3 points and 5
        // slots, slots 3 and 4 are hidden. An empty series hides all of its slots.
        for (; point < pointCount_; ++point) chart.SetValue(index_, point, kHiddenValue);
        chart.CloseData(DataKind::Values);
        if (xValues_) chart.CloseData(DataKind::XValues);
    } catch (const ChartError&) {
        throw ExSeries();
    }
}

void CSeries::RenderAttributes(platform::chart::Chart& chart, int seriesCount)
{
    try {
        // Attributes belong to the series as a whole, so no point count is given.
        chart.OpenData(DataKind::Colors, seriesCount, 0);
        chart.SetSeriesColor(index_, colour_);
        chart.SetMarkerShape(index_, markerShape_);
        chart.SetMarkerSize(index_, markerSize_);
        chart.SetLineWidth(index_, lineWidth_);
        chart.SetSeriesBorder(index_, border_);
        chart.SetBorderColor(index_, borderColour_);
        chart.CloseData(DataKind::Colors);
    } catch (const ChartError&) {
        throw ExSeries();
    }
}
