#pragma once
// The average-week report's chart set: one chart of the readings in the
// days of the week over the whole set.
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CChartBlockDaysOfWeek.h"
#include "VelReport/CChartSetBlockColumns.h"
#include "VelReport/CData.h"

#include <memory>
#include <string>

class CChartSetAverageWeek : public CChartSetBlockColumns {
public:
    // `raw` must stay valid while the set may be rendered. A settings type
    // other than single readings or ranges leaves the set without a chart.
    CChartSetAverageWeek(S_RAW_DATA* raw, std::string* insulinAbbrevs, VELMETAPATIENTLib::_S_TARGET_INFO target,
                         VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);

    // The initialised day-of-week chart; null for a type other than single
    // readings or ranges.
    static std::unique_ptr<CChartBlockDaysOfWeek> MakeChart(S_RAW_DATA* raw, std::string* insulinAbbrevs,
                                                            VELMETAPATIENTLib::_S_TARGET_INFO target,
                                                            VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);
};
