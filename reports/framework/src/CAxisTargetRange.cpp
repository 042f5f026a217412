/*
 * Sets up a pie axis over target ranges and builds a label for each from its count and the total.
 */
#include "VelReport/CAxisTargetRange.h"

#include "VelReport/CTargetRange.h"

const std::string CAxisTargetRange::AXIS_TITLE;

void CAxisTargetRange::Initialize(bool shiftLabels, CDataBlockTargetRange* data)
{
    InitializePie(shiftLabels, data, AUTO_SCALE, MAX, CENTERED);
}

std::vector<std::string> CAxisTargetRange::SliceLabels(int total) const
{
    std::vector<std::string> labels;
    // The range value doubles as the index given to Count.
    for (int range = CTargetRange::ABOVE_TARGET; range <= CTargetRange::BELOW_HYPO; ++range)
        labels.push_back(
            CTargetRange::TargetRangePieLabel(static_cast<CTargetRange::E_TARGET_RANGE>(range), Count(range), total));
    return labels;
}
