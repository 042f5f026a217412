/*
 * Sets up a horizontal axis spanning NUM_TIME_BLOCKS, with labels in the display table's order.
 */
#include "VelReport/CAxisTimeBlocks.h"

#include "VelReport/CTimeBlocks.h"

const std::string CAxisTimeBlocks::AXIS_TITLE;

void CAxisTimeBlocks::Initialize(bool shiftLabels)
{
    CAxisX::Initialize(AXIS_TITLE, AUTO_SCALE, MIN, CTimeBlocks::NUM_TIME_BLOCKS, MAJOR_STEP, MINOR_STEP, MAJOR_GRID,
                       MINOR_GRID, MAJOR_TICK, MINOR_TICK, shiftLabels, CENTERED);
    // Clearing first keeps a repeated Initialize from doubling the labels.
    labels_.clear();
    for (const CTimeBlocks::S_TIME_BLOCK_DISPLAY& entry : CTimeBlocks::c_timeBlockDisplay)
        labels_.push_back(CTimeBlocks::LabelName(entry.block));
}
