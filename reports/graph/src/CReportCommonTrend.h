#pragma once
// The trend report's model: every reading of the range in one trend chart,
// single readings or daily ranges as the shown level says, with the
// standard statistics of the range below it.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonTrend : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonTrend() : CReportCommonGraph(kKind) {}

protected:
    void Build() override;
};
