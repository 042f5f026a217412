/*
 * Sets up a scatter series of measurements with plain markers in the scheme's all-series colour,
 * reported under the legend type for measurements without a line.
 */
#include "VelReport/CSeriesAll.h"

#include "VelUtilities/COrvScheme.h"

CSeriesAll::CSeriesAll(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount)
    : CSeriesScatter(points, pointCount, true, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_ALL),
                     platform::chart::MarkerShape::Plain, 2, 1, true,
                     COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_SECOND), VELGRIDREPORTSLib::LO_BG_MEAS_PLOT_NO_LINE)
{
}
