#pragma once
// Readings below the meter's range, drawn with their own symbol.
#include "VelReport/CSeriesScatter.h"

class CSeriesLO : public CSeriesScatter {
public:
    CSeriesLO(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount);
};
