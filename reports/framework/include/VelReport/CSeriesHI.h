#pragma once
// Readings above the meter's range, drawn with their own symbol.
#include "VelReport/CSeriesScatter.h"

class CSeriesHI : public CSeriesScatter {
public:
    CSeriesHI(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount);
};
