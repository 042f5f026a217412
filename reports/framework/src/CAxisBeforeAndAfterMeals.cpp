/*
 * Sets up a pie axis over meal-related groups and builds one slice label per group from its count
 * and the total.
 */
#include "VelReport/CAxisBeforeAndAfterMeals.h"

#include "VelReport/CTimeBlocks.h"

const std::string CAxisBeforeAndAfterMeals::AXIS_TITLE;

void CAxisBeforeAndAfterMeals::Initialize(bool shiftLabels, CDataBlockBeforeAfterMeals* data)
{
    InitializePie(shiftLabels, data, AUTO_SCALE, MAX, CENTERED);
}

std::vector<std::string> CAxisBeforeAndAfterMeals::SliceLabels(int total) const
{
    std::vector<std::string> labels;
    // The upper bound is inclusive, so BA_EVENING gets a label too.
    for (int group = _E_BEFOREANDAFTER::BA_NIGHT; group <= _E_BEFOREANDAFTER::BA_EVENING; ++group)
        labels.push_back(CTimeBlocks::BeforeAfterPieLabel(static_cast<_E_BEFOREANDAFTER>(group), Count(group), total));
    return labels;
}
