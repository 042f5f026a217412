#pragma once
// The printed hypo-measurements report: its two pies flattened for paper
// with a line between them.
#include "reports/graph/src/CReportChartTrend.h"

class CReportChartHypo : public CReportChartTrend {
public:
    // The base's pagination; then, when 0.45 of the first pie's width is
    // less than its height, both pies get that height and move down by
    // half the difference.
    void Paginate(platform::gdi::CDC* dc) override;
    // The blocks, then a line across the first pie's width midway between the two.
    void PrintPageContents(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
};
