#pragma once
// The average-week report's model: the range's readings averaged over the
// days of the week, with the column statistics per weekday and the
// standard statistics of the range below the chart.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonAverageWeek : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonAverageWeek() : CReportCommonGraph(kKind) {}

protected:
    void Build() override;
};
