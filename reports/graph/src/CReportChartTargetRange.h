#pragma once
// The printed target-range report: the pie of all readings over the two
// pies of the compared groups, reshaped for paper, a line over the two
// compared pies and one between them, under a title whose range line names
// the comparison.
#include "reports/graph/src/CReportChartTrend.h"

class CReportChartTargetRange : public CReportChartTrend {
public:
    CBlock* CreateTitle() override;
    // The base's pagination; then the compared pies keep their bottom and
    // are 0.33 of their width high, and the pie of all readings is 0.55 of
    // its width high, centred in its place, or where that is too little,
    // reaches down to the compared pies.
    void Paginate(platform::gdi::CDC* dc) override;
    // The blocks, then the lines.
    void PrintPageContents(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
};
