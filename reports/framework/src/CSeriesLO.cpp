/*
 * Sets up a scatter series for low readings, whose own marker shape and legend type lead
 * CWndChart::PointTip to its low-reading text.
 */
#include "VelReport/CSeriesLO.h"

#include "VelUtilities/COrvScheme.h"

CSeriesLO::CSeriesLO(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount)
    : CSeriesScatter(points, pointCount, true, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_LO),
                     platform::chart::MarkerShape::Lo, 5, 0, false,
                     COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_SECOND), VELGRIDREPORTSLib::LO_LO_BG_PLOT)
{
}
