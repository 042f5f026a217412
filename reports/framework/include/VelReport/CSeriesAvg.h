#pragma once
// Averages joined by a line; in the legend only when asked.
#include "VelReport/CSeriesLine.h"

class CSeriesAvg : public CSeriesLine {
public:
    CSeriesAvg(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool xValues, bool markers,
               bool inLegend);
};
