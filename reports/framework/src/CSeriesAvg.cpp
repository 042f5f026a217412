/*
 * Sets up a line series for averages, with optional markers. With inLegend false it reports
 * LO_NONE, which CWndChart::PointTip answers with the pie tooltip instead of the average value.
 */
#include "VelReport/CSeriesAvg.h"

#include "VelUtilities/COrvScheme.h"

CSeriesAvg::CSeriesAvg(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool xValues, bool markers,
                       bool inLegend)
    : CSeriesLine(points, pointCount, xValues, COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_AVG),
                  markers ? platform::chart::MarkerShape::Plain : platform::chart::MarkerShape::None, 2, 2, false,
                  COrvScheme::GetRGBColor(COrvScheme::CLR_SERIES_SECOND),
                  inLegend ? VELGRIDREPORTSLib::LO_AVERAGE_PLOT : VELGRIDREPORTSLib::LO_NONE)
{
}
