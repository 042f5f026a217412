#pragma once
// The average-day chart: readings in the eight meal time blocks of a day,
// night first, with each column's tooltip giving the block's time span.
#include "VelGridReports/VelGridReports.h"
#include "VelReport/CAxisTimeBlocks.h"
#include "VelReport/CChartBlockXY.h"
#include "VelReport/CDataBlockTimeBlocks.h"
#include "VelReport/S_TIME_BLOCK_DATA.h"
#include "VelReport/TimeBlockSpans.h"

class CChartBlockTimeBlocks : public CChartBlockXY {
public:
    static constexpr int NUM_BLOCKS = 8;
    static constexpr double X_OFFSET = 0.1;
    static constexpr double BLOCK_WIDTH = 0.8;

    // Copies at most eight of the patient's time blocks, never more than the
    // count given. Single readings (`SDT_INDIVIDUAL`) also take readings
    // outside the meter's range; any other type shows ranges.
    virtual void Initialize(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks, VELMETAPATIENTLib::_S_TARGET_INFO target,
                            std::string* insulinAbbrevs, VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE type);
    using CChartBlockXY::Initialize;

    // Resource 160 with the start of the column's block and one minute
    // before the next block's start; empty for a column whose block the
    // patient's time blocks did not give.
    std::string CreateTimeBlockTooltip(short column) override;

private:
    TimeBlockSpans spans_;
    CAxisTimeBlocks timeAxis_;
    CDataBlockTimeBlocks blocks_;
};
