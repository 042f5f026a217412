// A ten-year patient (30,000 readings) through the chart data of one report
// build: the four block kinds, the time axis of the range and the sequential
// data with its day statistics. A report build has 150 ms in all.
#include "VelReport/CChartTimeRange.h"
#include "VelReport/CDataBlockBeforeAfterMeals.h"
#include "VelReport/CDataBlockDaysOfWeek.h"
#include "VelReport/CDataBlockTargetRange.h"
#include "VelReport/CDataBlockTimeBlocks.h"
#include "VelReport/CDataSequential.h"
#include "VelReport/VelReport.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;

namespace {

constexpr int kReadings = 30000;
const COleDateTime kFirst(2016, 1, 1, 0, 0, 0);
const COleDateTime kLast(2025, 12, 31, 23, 59, 59);

// Builds the same readings on every call, with no random numbers, so timings of different runs
// compare the same work.
std::vector<_S_REPORT_DATA> TenYears()
{
    std::vector<_S_REPORT_DATA> records(kReadings);
    // About 3,653 days over 30,000 readings gives 0.1218 days, roughly 2 h 55 min between
    // readings; the last one falls one step before kLast.
    const double step = (kLast - kFirst).GetTotalDays() / kReadings;
    for (int i = 0; i < kReadings; ++i) {
        _S_REPORT_DATA& r = records[i];
        r.dtDateTime = kFirst + COleDateTimeSpan(step * i);
        // Runs from 40 to 339: i = 0 gives 40, i = 1 gives 77, and i = 9 wraps to 73 (333 % 300 =
        // 33). As 37 and 300 share no factor, each value comes once in every 300 readings.
        r.dValue = 40 + (i * 37) % 300;
        r.eMealTag = static_cast<_E_TIME_BLOCK>(i % 9);
        // Every 50th reading, starting with the first, is marked high: 600 of the 30,000, whatever
        // its dValue.
        r.eMeterRange = i % 50 == 0 ? MTRANGE_HIGH_RANGE : MTRANGE_IN_RANGE;
    }
    return records;
}

// The labels' pictures come from the library's texts.
void LoadTexts() { static const int loaded = VelReport::SetLocale(1033); (void)loaded; }

void ChartDataOfOneBuild(benchmark::State& state)
{
    LoadTexts();
    std::vector<_S_REPORT_DATA> records = TenYears();
    // Points into the vector's own buffer, so records must stay alive and unresized while the loop
    // runs.
    S_RAW_DATA raw{records.data(), kReadings};
    const _S_TARGET_INFO target{PARAM_BG, 180, 70, 60};
    const _S_WORKDAYS workdays{0, 1, 1, 1, 1, 1, 0};
    for (auto _ : state) {
        // The blocks are made anew in each iteration, so their construction counts in the time and
        // no results carry over from the previous pass.
        CDataBlockTimeBlocks timeBlocks;
        timeBlocks.Initialize(CDataBlock::HYPO_MOD_NONE, &raw, 60, 1);
        timeBlocks.ProcessData(1.0);
        CDataBlockBeforeAfterMeals meals;
        meals.Initialize(CDataBlock::HYPO_MOD_NONE, &raw, 60);
        meals.ProcessData(1.0);
        CDataBlockDaysOfWeek days;
        days.Initialize(&raw, 1);
        days.ProcessData(1.0);
        CDataBlockTargetRange ranges;
        ranges.Initialize(CDataBlockTargetRange::TRC_ALL, &raw, target, workdays);
        ranges.ProcessData(1.0);
        double total = 0;
        for (int b = 0; b < 8; ++b) total += timeBlocks.BlockAverage(b);
        const CChartTimeRange axis(1033, DATERANGE_ALL, kFirst, kLast);
        CDataSequential sequence;
        sequence.Initialize(40, 400, &raw);
        sequence.ProcessData(axis);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(sequence.GetTotalDayStats());
    }
}
BENCHMARK(ChartDataOfOneBuild)->Unit(benchmark::kMillisecond);

void TimeAxisOfTenYears(benchmark::State& state)
{
    // Needed here too, since a benchmark filter can run this one alone; after the first call it
    // does nothing.
    LoadTexts();
    for (auto _ : state) {
        const CChartTimeRange axis(1033, DATERANGE_ALL, kFirst, kLast);
        benchmark::DoNotOptimize(axis.GetLabels().size());
    }
}
BENCHMARK(TimeAxisOfTenYears)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
