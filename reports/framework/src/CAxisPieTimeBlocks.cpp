/*
 * Sets up a pie axis over time blocks and labels each slice from its count and the total.
 */
#include "VelReport/CAxisPieTimeBlocks.h"

#include "VelReport/CTimeBlocks.h"

const std::string CAxisPieTimeBlocks::AXIS_TITLE;

void CAxisPieTimeBlocks::Initialize(bool shiftLabels, CDataBlockTimeBlocks* data)
{
    InitializePie(shiftLabels, data, AUTO_SCALE, MAX, CENTERED);
}

std::vector<std::string> CAxisPieTimeBlocks::SliceLabels(int total) const
{
    std::vector<std::string> labels;
    // Labels follow the display table's order; GetBlockIndex maps each entry to the data's own
    // index.
    for (const CTimeBlocks::S_TIME_BLOCK_DISPLAY& entry : CTimeBlocks::c_timeBlockDisplay)
        labels.push_back(CTimeBlocks::TimeBlockPieLabel(
            entry.block, Count(CDataBlockTimeBlocks::GetBlockIndex(entry.block)), total));
    return labels;
}
