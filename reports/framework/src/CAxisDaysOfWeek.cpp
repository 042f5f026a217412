/*
 * Sets up a horizontal axis labelled with the days of the week, starting on Monday.
 */
#include "VelReport/CAxisDaysOfWeek.h"

#include "VelReport/CDaysOfWeek.h"

const std::string CAxisDaysOfWeek::AXIS_TITLE_NONE;

void CAxisDaysOfWeek::Initialize(bool shiftLabels)
{
    CAxisX::Initialize(AXIS_TITLE_NONE, AUTO_SCALE, MIN, MAX, MAJOR_STEP, MINOR_STEP, MAJOR_GRID, MINOR_GRID,
                       MAJOR_TICK, MINOR_TICK, shiftLabels, CENTERED);
    // Without the clear, a second Initialize on the same axis would add the names again.
    labels_.clear();
    // Monday to Saturday, then Sunday.
    for (int day = VELMETAPATIENTLib::MONDAY; day <= VELMETAPATIENTLib::SATURDAY; ++day)
        labels_.push_back(CDaysOfWeek::Name(static_cast<VELMETAPATIENTLib::_E_DAY_OF_WEEK>(day)));
    labels_.push_back(CDaysOfWeek::Name(VELMETAPATIENTLib::SUNDAY));
}
