#pragma once
// The model of the average-day report: the readings averaged over the day's time blocks. Its chart set is not built yet: a build writes
// E_NOTIMPL to the error log and the report stays empty.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonAverageDay : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonAverageDay() : CReportCommonGraph(kKind) {}

protected:
    void Build() override;
};
