/*
 * Sets up a scatter series for high readings, whose own marker shape and legend type lead
 * CWndChart::PointTip to its high-reading text.
 */
#include "VelReport/CSeriesHI.h"

#include "VelUtilities/COrvScheme.h"

CSeriesHI::CSeriesHI(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount)
    : CSeriesScatter(points, pointCount, true, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_HI),
                     platform::chart::MarkerShape::Hi, 5, 0, false,
                     COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_SECOND), VELGRIDREPORTSLib::LO_HI_BG_PLOT)
{
}
