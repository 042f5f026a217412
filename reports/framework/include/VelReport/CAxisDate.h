#pragma once
// The date axis of a chart time range: its limits, steps and one label per tick.
#include "VelReport/CAxisX.h"
#include "VelReport/CChartTimeRange.h"

class CAxisDate : public CAxisX {
public:
    using CAxisX::Initialize;
    void Initialize(const CChartTimeRange& range);
};
