#pragma once
// The average-week chart: readings in the seven days of the week, Monday first.
#include "VelGridReports/VelGridReports.h"
#include "VelReport/CAxisDaysOfWeek.h"
#include "VelReport/CChartBlockXY.h"
#include "VelReport/CDataBlockDaysOfWeek.h"

class CChartBlockDaysOfWeek : public CChartBlockXY {
public:
    static constexpr double X_OFFSET = 0.0875;
    static constexpr double BLOCK_WIDTH = 0.825;

    // Single readings (`SDT_INDIVIDUAL`) take every reading; any other type
    // shows ranges of the in-range ones.
    virtual void Initialize(S_RAW_DATA* raw, std::string* insulinAbbrevs, VELMETAPATIENTLib::_S_TARGET_INFO target,
                            VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);
    using CChartBlockXY::Initialize;

private:
    CAxisDaysOfWeek dayAxis_;
    CDataBlockDaysOfWeek days_;
};
