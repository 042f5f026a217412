#pragma once
// A pie of how many readings fall into each block of a grouping, with its
// title over it. A grouping without readings shows one grey no-data slice and
// the no-data label, never an empty pie. Subclasses hold the slice axis and
// the grouped data.
#include "VelReport/CDataBlock.h"
#include "VelReport/CWndChart.h"
#include "VelReport/E_PIE_CHART_TYPE.h"

#include <string>

class CChartBlockPie : public CWndChart {
public:
    // Renders, then shows the title; a failure while setting the title is
    // dropped.
    long Render(long* legendFlags) override;
    void ProcessData() override;
    // The chart window's look, drawn as a pie.
    void InitControl() override;
    void InitSeries() override;

    const std::string& GetTitle() const { return title_; }
    E_PIE_CHART_TYPE GetPieType() const { return pieType_; }
    bool ShowsNoData() const { return noData_; }

protected:
    void Initialize(CAxis* axis, CDataBlock* data, std::string title, E_PIE_CHART_TYPE type);

private:
    std::string title_;
    E_PIE_CHART_TYPE pieType_ = PIE_NO_DATA;
    E_PIE_CHART_TYPE givenType_ = PIE_NO_DATA;
    bool noData_ = false;
    CDataBlock* blockData_ = nullptr;
};
