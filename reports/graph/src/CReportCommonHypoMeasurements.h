#pragma once
// The model of the hypo report: the low readings' shares. Its chart set is not built yet: a build writes
// E_NOTIMPL to the error log and the report stays empty.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonHypoMeasurements : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonHypoMeasurements() : CReportCommonGraph(kKind) {}

protected:
    void Build() override;
};
