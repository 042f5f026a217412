#pragma once
// A series drawn as points joined by a line.
#include "VelReport/CSeries.h"

class CSeriesLine : public CSeries {
public:
    using CSeries::CSeries;
    ~CSeriesLine() override;
    void RenderAttributes(platform::chart::Chart& chart, int seriesCount) override;
};
