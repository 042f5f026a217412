#pragma once
// A series drawn as markers without a line.
#include "VelReport/CSeries.h"

class CSeriesScatter : public CSeries {
public:
    using CSeries::CSeries;
    ~CSeriesScatter() override;
    void RenderAttributes(platform::chart::Chart& chart, int seriesCount) override;
};
