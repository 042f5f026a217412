/*
 * Sets up a line series for a trend in the same colour as the all-measurements series; the caller
 * picks the markers and the legend type, which also selects the tooltip.
 */
#include "VelReport/CSeriesTrend.h"

#include "VelUtilities/COrvScheme.h"

CSeriesTrend::CSeriesTrend(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool markers,
                           _E_LEGEND_OBJECT legend)
    : CSeriesLine(points, pointCount, true, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_ALL),
                  markers ? platform::chart::MarkerShape::Plain : platform::chart::MarkerShape::None, 2, 1, true,
                  COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_SECOND), legend)
{
}
