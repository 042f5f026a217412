/*
 * Gives time blocks and before/after-meal groups their names, labels and pie texts, and sorts
 * blocks into those groups. The name methods read from the VelUtilities helpers, and the pie
 * labels add count and total to such a name.
 */
#include "VelReport/CTimeBlocks.h"

#include "PieLabel.h"
#include "VelUtilities/CStrTimeBlock.h"

using namespace VELORVIADATALib;

namespace {
constexpr int kTextSize = 1024; // the helpers' texts are read into 1024 bytes
}

// Pairs each display position with its block. The day starts with night at position 0, although
// IsValid treats TMBLK_NIGHT as the upper end of the enum, so a position must not be cast to a
// block.
const CTimeBlocks::S_TIME_BLOCK_DISPLAY CTimeBlocks::c_timeBlockDisplay[NUM_TIME_BLOCKS] = {
    {0, TMBLK_NIGHT},      {1, TMBLK_BEFORE_BFAST},  {2, TMBLK_AFTER_BFAST},  {3, TMBLK_BEFORE_LUNCH},
    {4, TMBLK_AFTER_LUNCH}, {5, TMBLK_BEFORE_DINNER}, {6, TMBLK_AFTER_DINNER}, {7, TMBLK_EVENING},
};

_E_BEFOREANDAFTER CTimeBlocks::BeforeAndAfterMeals(_E_TIME_BLOCK block)
{
    switch (block) {
    case TMBLK_BEFORE_BFAST:
    case TMBLK_BEFORE_LUNCH:
    case TMBLK_BEFORE_DINNER: return BA_BEFORE_MEALS;
    case TMBLK_AFTER_BFAST:
    case TMBLK_AFTER_LUNCH:
    case TMBLK_AFTER_DINNER: return BA_AFTER_MEALS;
    case TMBLK_EVENING: return BA_EVENING;
    case TMBLK_NIGHT: return BA_NIGHT;
    default: return BA_NONE;
    }
}

// TMBLK_NONE passes this check too, so a caller that needs a real block has to exclude it
// separately.
bool CTimeBlocks::IsValid(_E_TIME_BLOCK block) { return block >= TMBLK_NONE && block <= TMBLK_NIGHT; }

bool CTimeBlocks::IsValidBeforeAndAfter(_E_BEFOREANDAFTER group) { return group >= BA_NIGHT && group <= BA_EVENING; }

std::string CTimeBlocks::Name(_E_TIME_BLOCK block)
{
    char buffer[kTextSize];
    CStrTimeBlock::GetTimeBlockName(block, buffer, kTextSize);
    // The return builds a string from the local buffer up to its terminating zero, so nothing
    // points into the buffer afterwards.
    return buffer;
}

std::string CTimeBlocks::LabelName(_E_TIME_BLOCK block)
{
    char buffer[kTextSize];
    CStrTimeBlock::GetTimeBlockLabel(block, buffer, kTextSize);
    return buffer;
}

std::string CTimeBlocks::NameBeforeAndAfter(_E_BEFOREANDAFTER group)
{
    char buffer[kTextSize];
    CStrBeforeAfter::GetBeforeAfterName(group, buffer, kTextSize);
    return buffer;
}

std::string CTimeBlocks::TimeBlockPieLabel(_E_TIME_BLOCK block, int count, int total)
{
    return VelReport::PieLabel(Name(block), count, total);
}

std::string CTimeBlocks::BeforeAfterPieLabel(_E_BEFOREANDAFTER group, int count, int total)
{
    return VelReport::PieLabel(NameBeforeAndAfter(group), count, total);
}
