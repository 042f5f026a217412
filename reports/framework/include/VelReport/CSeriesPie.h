#pragma once
// Pie slices: series values drawn as a pie, each slice in the colour its pie
// type gives its point.
#include "VelReport/CSeries.h"
#include "VelReport/E_PIE_CHART_TYPE.h"

class CSeriesPie : public CSeries {
public:
    CSeriesPie(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, _E_PIE_CHART_TYPE type, bool markers);
    // In place of the series attributes: the pie gallery, the border and
    // the slice colours of the pie type.
    void RenderAttributes(platform::chart::Chart& chart, int seriesCount) override;
    // The colours of points 0, 1, 2, ... of a pie type; none for an unknown type.
    static std::vector<COLORREF> SliceColors(_E_PIE_CHART_TYPE type);

private:
    _E_PIE_CHART_TYPE type_;
};
