#pragma once
// The average-day report's chart set: one chart of the readings in the
// patient's meal time blocks over the whole set.
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CChartBlockTimeBlocks.h"
#include "VelReport/CChartSetBlockColumns.h"
#include "VelReport/CData.h"
#include "VelReport/S_TIME_BLOCK_DATA.h"

#include <memory>
#include <string>

class CChartSetAverageDay : public CChartSetBlockColumns {
public:
    // `raw` must stay valid while the set may be rendered. A settings type
    // other than single readings or ranges leaves the set without a chart.
    CChartSetAverageDay(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks, VELMETAPATIENTLib::_S_TARGET_INFO target,
                        std::string* insulinAbbrevs, VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);

    // The initialised time-block chart for any settings type (a type other
    // than single readings shows ranges).
    static std::unique_ptr<CChartBlockTimeBlocks> MakeChart(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                                            VELMETAPATIENTLib::_S_TARGET_INFO target,
                                                            std::string* insulinAbbrevs,
                                                            VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);
};
