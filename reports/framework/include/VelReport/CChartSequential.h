#pragma once
// A chart over continuous time: it keeps its own copy of the chart time range
// and lays the readings out along it at every render. The trend charts build
// their series on it.
#include "VelReport/CChartTimeRange.h"
#include "VelReport/CWndChart.h"

class CChartSequential : public CWndChart {
public:
    CChartSequential();

    virtual void Initialize(const CChartTimeRange& range, CAxis* xAxis, CAxis* yAxis, std::vector<CStripe*>* stripes,
                            std::vector<CLine*>* lines, CData* data, double min, double max,
                            S_UNIT_PARAMS unitParams);
    using CWndChart::Initialize;

    // The data (a CDataSequential) laid out over the chart's own range.
    void ProcessData() override;
    // The chart window's look, drawn as lines; a failing chart call is passed on.
    void InitControl() override;

    const CChartTimeRange& GetTimeRange() const { return timeRange_; }

private:
    CChartTimeRange timeRange_;
};
