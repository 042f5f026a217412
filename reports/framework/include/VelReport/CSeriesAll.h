#pragma once
// All readings in the meter's range: white markers with a black border.
#include "VelReport/CSeriesScatter.h"

class CSeriesAll : public CSeriesScatter {
public:
    CSeriesAll(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount);
};
