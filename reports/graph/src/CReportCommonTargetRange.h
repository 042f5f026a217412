#pragma once
// The model of the target-range report: the readings' shares below, within and above the target. Its chart set is not built yet: a build writes
// E_NOTIMPL to the error log and the report stays empty.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonTargetRange : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonTargetRange() : CReportCommonGraph(kKind) {}

protected:
    void Build() override;
};
