/*
 * Remembers the set's block chart so that its column statistics can be read; without a chart they
 * come back empty.
 */
#include "VelReport/CChartSetBlockColumns.h"

void CChartSetBlockColumns::GetColumnStatisticsData(S_COLUMN_STATS* stats) const
{
    if (!blockChart_) {
        stats->data = nullptr;
        stats->count = 0;
        return;
    }
    blockChart_->GetStatisticsData(stats);
}

void CChartSetBlockColumns::AddBlockChart(std::unique_ptr<CChartBlockXY> chart)
{
    // Taken before the move empties the unique_ptr; the base set owns the chart.
    blockChart_ = chart.get();
    AddWholeChart(std::move(chart));
}
