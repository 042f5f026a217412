#pragma once
// The trend of single readings: the readings (with markers on ranges shorter
// than 29 days, else as a line), HI and LO symbols on ranges shorter than 29
// days, and daily averages on ranges longer than two days.
#include "VelReport/CChartTrend.h"

class CChartTrendAllAvg : public CChartTrend {
public:
    // Every builder runs; the blank series and the no-data label come only
    // when none added a point.
    void InitSeries() override;
};
