#pragma once
// The hypo report's model: where the range's low readings occur, one pie
// by before and after meals and one by meal time block, with the standard
// statistics. It keeps a comparison the pies do not use.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonHypoMeasurements : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonHypoMeasurements() : CReportCommonGraph(kKind) {}

protected:
    void Build() override;
};
