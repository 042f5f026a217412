#include "VelReport/CChartTrendAllAvg.h"

void CChartTrendAllAvg::InitSeries()
{
    CWndChart::InitSeries();
    const int count = GetData().GetTotalPoints();
    bool drawn = false;
    if (count > 0) {
        const bool trend = InitTrendSeries();
        const bool averages = RangeSpan() > AVG_SERIES_CUTOFF && InitAverageSeries(count);
        const bool hiLo = RangeSpan() < DISPLAY_POINT_CUTOFF && InitHiLoSeries(count);
        drawn = trend || averages || hiLo;
    }
    if (!drawn) CreateBlankSeries();
}
