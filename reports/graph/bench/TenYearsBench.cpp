// The trend, the average day and the one-page summary over ten years of
// 40,000 readings (the fixture's dense diary, eleven readings a day), each in a custom range as
// large as "all data": from the first reading's day to the last reading's
// day. Each showing (created, given the patient and the range, first update,
// painted at 1,280 x 800) has 150 ms; the counter "of_150ms" gives one
// showing as a share of it.
#include "reports/graph/bench/ReportShowing.h"

#include <benchmark/benchmark.h>

using namespace VELGRAPHREPORTSLib;

namespace {

using beacon::testing::FixturePatient;

constexpr DATE kFirstReadingDay = FixturePatient::kFirstDay;
constexpr DATE kLastReadingDay = FixturePatient::kFirstDay + FixturePatient::kTenYearDays - 1;

void ShowOverAllTheReadings(benchmark::State& state, REFCLSID clsid)
{
    graph_bench::ShowReport(state, graph_bench::TheMachine(FixturePatient::Diary::TenYears), clsid, kFirstReadingDay,
                            kLastReadingDay);
    state.counters["readings"] = graph_bench::TheMachine().fixture->Readings();
}

void TrendReport(benchmark::State& state) { ShowOverAllTheReadings(state, CLSID_CoTrendReport); }
void AverageDayReport(benchmark::State& state)
{
    ShowOverAllTheReadings(state, CLSID_CoAverageDayReport);
}
void OnePageSummaryReport(benchmark::State& state) { ShowOverAllTheReadings(state, CLSID_CoOnePageSummaryReport); }

BENCHMARK(TrendReport)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageDayReport)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePageSummaryReport)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
