#pragma once
// The target-range report's chart set: a pie of all readings by target-range
// class over the upper three quarters, and below it, side by side, the pies
// of the two groups the report compares.
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CChartBlockPieTargetRange.h"
#include "VelReport/CChartSet.h"
#include "VelReport/CData.h"

#include <memory>

class CChartSetTargetRange : public CChartSet {
public:
    // `raw` must stay valid while the set may be rendered.
    CChartSetTargetRange(S_RAW_DATA* raw, VELGRIDREPORTSLib::_E_COMPARE_TYPE compare,
                         VELMETAPATIENTLib::_S_WORKDAYS workdays, VELMETAPATIENTLib::_S_TARGET_INFO target);

    // The group pies share a bottom row 0.32 times half the width high,
    // whatever the height; the pie of all readings takes the rest.
    void ChartSetLayout(int cx, int cy) override;

    // Pie 0: all readings (title 153); pie 1 and 2: the first and second
    // group of `compare`. A compare type the report does not know gives both
    // group pies the before-meals readings and no title.
    static std::unique_ptr<CChartBlockPieTargetRange> MakePie(S_RAW_DATA* raw, int pie,
                                                              VELGRIDREPORTSLib::_E_COMPARE_TYPE compare,
                                                              VELMETAPATIENTLib::_S_WORKDAYS workdays,
                                                              VELMETAPATIENTLib::_S_TARGET_INFO target);
};
