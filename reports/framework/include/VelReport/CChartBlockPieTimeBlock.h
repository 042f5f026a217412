#pragma once
// The in-range readings below the hypo limit by meal time block, with a
// tooltip naming a slice's time span.
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CAxisPieTimeBlocks.h"
#include "VelReport/CChartBlockPie.h"
#include "VelReport/CDataBlockTimeBlocks.h"
#include "VelReport/TimeBlockSpans.h"

class CChartBlockPieTimeBlock : public CChartBlockPie {
public:
    void Initialize(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks, VELMETAPATIENTLib::_S_TARGET_INFO target);
    // The span of the stored block carrying the meal tag of the slice's first
    // reading, or of the first stored block when none carries it; empty for
    // the no-data slice or a patient without stored blocks.
    std::string CreatePieTimeBlockTooltip(short series, long slice) override;

private:
    TimeBlockSpans spans_;
    CAxisPieTimeBlocks axis_;
    CDataBlockTimeBlocks data_;
};
