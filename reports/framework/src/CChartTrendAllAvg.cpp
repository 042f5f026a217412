#include "VelReport/CChartTrendAllAvg.h"

void CChartTrendAllAvg::InitSeries()
{
    CWndChart::InitSeries();
    const int count = GetData().GetTotalPoints();
    bool drawn = false;
    if (count > 0) {
        const bool trend = InitTrendSeries();
        const bool averages = RangeSpan() > AVG_SERIES_CUTOFF && InitAverageSeries(count);
        // Readings beyond the meter's range keep their symbols at every
        // range: they are readings too, and the worst of them.
        const bool hiLo = InitHiLoSeries(count);
        drawn = trend || averages || hiLo;
    }
    if (!drawn) CreateBlankSeries();
}
