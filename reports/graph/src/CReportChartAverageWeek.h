#pragma once
// The printed average-week report (and the average day's base): the column
// statistics table printed directly above the standard one, its columns set
// for the printer's resolution under the chart's plot area.
#include "reports/graph/src/CReportChartTrend.h"

class CReportChartAverageWeek : public CReportChartTrend {
public:
    // The trend's blocks and, with a chart set, the column statistics block on top.
    void CreatePrintedReport() override;
    // The printer's column widths, then the base's pagination.
    void Paginate(platform::gdi::CDC* dc) override;
};
