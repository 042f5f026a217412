#pragma once
// The trend of daily ranges: a bar from each day's lowest to its highest
// in-range reading, and the daily averages.
#include "VelReport/CChartTrend.h"

class CChartTrendAvgRange : public CChartTrend {
public:
    void InitSeries() override;
};
