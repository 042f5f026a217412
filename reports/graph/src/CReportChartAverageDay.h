#pragma once
// The printed average-day report: the average week's blocks under a title
// whose range line names the day filter.
#include "reports/graph/src/CReportChartAverageWeek.h"

class CReportChartAverageDay : public CReportChartAverageWeek {
public:
    CBlock* CreateTitle() override;
};
