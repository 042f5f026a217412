#pragma once
// A set of one block chart (meal time blocks or weekdays) whose per-column
// statistics feed the column statistics table under the chart.
#include "VelReport/CChartBlockXY.h"
#include "VelReport/CChartSetSingle.h"
#include "VelReport/S_COLUMN_STATS.h"

#include <memory>

class CChartSetBlockColumns : public CChartSetSingle {
public:
    // One entry per column of the chart (see CChartBlockXY::GetStatisticsData),
    // read after the set was rendered. A set without a chart gives count 0
    // and no array.
    void GetColumnStatisticsData(S_COLUMN_STATS* stats) const;

protected:
    // Adds `chart` over the whole set; a null chart adds nothing.
    void AddBlockChart(std::unique_ptr<CChartBlockXY> chart);

private:
    CChartBlockXY* blockChart_ = nullptr; // chart 0, owned by the set
};
