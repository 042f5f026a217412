/*
 * Configures a horizontal date axis entirely from a CChartTimeRange, which supplies the limits,
 * steps, label placement and label texts.
 */
#include "VelReport/CAxisDate.h"

void CAxisDate::Initialize(const CChartTimeRange& range)
{
    CAxisX::Initialize(std::string(), false, range.GetMin(), range.GetMax(), range.GetStep(), range.GetMinorStep(),
                       true, false, platform::chart::TickStyle::Outside, platform::chart::TickStyle::Outside,
                       range.GetShiftLabels(), range.GetCenterLabels());
    labels_ = range.GetLabels();
}
