#pragma once
// The target-range report's model: the range's readings below, within and
// above the target in one pie of all readings and two pies of the groups
// its comparison sets against each other, with the standard statistics.
#include "reports/graph/src/CReportCommonGraph.h"

class CReportCommonTargetRange : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    CReportCommonTargetRange() : CReportCommonGraph(kKind) {}

    // The range's dates followed by the comparison's name.
    std::string GetTitleAdornments() const override;
    std::string SettingName() const override;

protected:
    void Build() override;
};
