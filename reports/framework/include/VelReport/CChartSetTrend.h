#pragma once
// The trend report's chart set: one trend chart over the whole set, of
// single readings or of daily ranges as the report's settings choose.
#include "VelGridReports/VelGridReports.h"
#include "VelReport/CChartSetSingle.h"
#include "VelReport/CChartTimeRange.h"
#include "VelReport/CChartTrend.h"
#include "VelReport/CData.h"

#include <memory>
#include <string>

class CChartSetTrend : public CChartSetSingle {
public:
    // `raw` must stay valid while the set may be rendered; `insulinAbbrevs`
    // holds 24 texts or is null. A settings type other than single readings
    // or ranges leaves the set without a chart.
    CChartSetTrend(S_RAW_DATA* raw, std::string* insulinAbbrevs, double lowLevel, double highLevel, double hypoLevel,
                   const CChartTimeRange& range, VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);

    // The initialised trend chart of `type`; null for a type other than
    // single readings or ranges.
    static std::unique_ptr<CChartTrend> MakeChart(S_RAW_DATA* raw, std::string* insulinAbbrevs, double lowLevel,
                                                  double highLevel, double hypoLevel, const CChartTimeRange& range,
                                                  VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);
};
