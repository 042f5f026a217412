#pragma once
// Readings joined by a line, with or without markers.
#include "VelReport/CSeriesLine.h"

class CSeriesTrend : public CSeriesLine {
public:
    CSeriesTrend(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool markers, _E_LEGEND_OBJECT legend);
};
