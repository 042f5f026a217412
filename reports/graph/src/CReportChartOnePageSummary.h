#pragma once
// The printed one-page summary: its graphs over one standard statistics
// table, under a title with the range's dates. A lone target-range graph is
// shaped as the target-range report prints it, with lower compared pies;
// among other graphs its pie of all readings gives way to the compared
// pies at a fixed share of its place. Lines set the target-range and hypo
// pies apart.
#include "reports/graph/src/CReportChartTrend.h"
#include "reports/graph/src/SummaryPrintShapes.h"

#include <vector>

class CReportChartOnePageSummary : public CReportChartTrend {
public:
    void Paginate(platform::gdi::CDC* dc) override;
    void PrintPageContents(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;

private:
    // The shown graphs of the chart set printed, with their blocks.
    std::vector<summary_print::GraphBlocks> Graphs() const;
    std::vector<platform::gdi::CRect> BlockRectangles() const;
};
