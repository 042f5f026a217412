#pragma once
// A chart series: its points and how they are drawn (colour, marker, line,
// border) and the legend type it reports. At every render it writes its
// values and attributes into the chart in data blocks; a point count larger
// than its points pads the series with hidden values, so every series of a
// chart has the same number of points.
#include "VelMetaPatient/MeasurementRecords.h"
#include "VelReport/ChartLegend.h"
#include "platform/chart/Chart.h"

#include <cstdint>
#include <vector>

class CSeries {
public:
    struct S_SERIES_DATA_POINT {
        double x = 0.0;
        double y = 0.0; // for range bars the upper end
        VELMETAPATIENTLib::_S_INS_DOSE insulinDoses[4] = {}; // for tooltips
        double low = 0.0;          // the lower end of a range bar
        DATE time = 0.0;           // of the reading; 0 where the point is none
        double carbohydrate = 0.0; // of the reading
    };

    CSeries(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool xValues, COLORREF colour,
            platform::chart::MarkerShape markerShape, int markerSize, int lineWidth, bool border,
            COLORREF borderColour, _E_LEGEND_OBJECT legend);
    virtual ~CSeries();

    // Values, then attributes. A failing chart call ends the render with ExSeries.
    virtual void Render(platform::chart::Chart& chart, int seriesCount);
    virtual _E_LEGEND_OBJECT GetSeriesType() const { return legend_; }
    virtual void RenderAttributes(platform::chart::Chart& chart, int seriesCount);
    virtual void RenderData(platform::chart::Chart& chart, int seriesCount);

    // The series' position in its chart, set by the chart window.
    std::int16_t& GetChartSeriesIndex() { return index_; }
    const std::vector<S_SERIES_DATA_POINT>& GetPoints() const { return points_; }
    int GetPointCount() const { return pointCount_; }
    bool GetXValues() const { return xValues_; }
    COLORREF GetColor() const { return colour_; }
    platform::chart::MarkerShape GetMarkerShape() const { return markerShape_; }
    int GetMarkerSize() const { return markerSize_; }
    int GetLineWidth() const { return lineWidth_; }
    bool GetBorder() const { return border_; }
    COLORREF GetBorderColor() const { return borderColour_; }

protected:
    std::vector<S_SERIES_DATA_POINT> points_;
    std::int16_t index_ = 0;
    int pointCount_;
    bool xValues_;
    COLORREF colour_;
    platform::chart::MarkerShape markerShape_;
    int markerSize_;
    int lineWidth_;
    bool border_;
    COLORREF borderColour_;
    _E_LEGEND_OBJECT legend_;
};
