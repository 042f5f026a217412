#pragma once
// The average-day report's model: the readings of the range (and of the
// days its day filter keeps) averaged over the patient's meal time blocks,
// with the column statistics per time block and the standard statistics
// below the chart. Its build errors reach the caller.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonAverageDay : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonAverageDay() : CReportCommonGraph(kKind) {}

    // The range's dates followed by the day filter's name.
    std::string GetTitleAdornments() const override;
    std::string SettingName() const override;

protected:
    void Build() override;
};
