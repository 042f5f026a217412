/*
 * Draws each day's bar from lowest to highest reading, then the daily averages, or a blank series
 * when neither has a day to show.
 */
#include "VelReport/CChartTrendAvgRange.h"

void CChartTrendAvgRange::InitSeries()
{
    CWndChart::InitSeries();
    bool drawn = false;
    if (GetData().GetTotalPoints() > 0) {
        const int days = GetData().GetTotalDayStats();
        const bool ranges = InitRangeSeries(days);
        const bool averages = InitAverageSeries(days);
        drawn = ranges || averages;
    }
    if (!drawn) CreateBlankSeries();
}
