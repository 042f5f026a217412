// The six graph reports over the ten-year fixture patient (40,000 readings,
// eleven a day), each in a custom range from the first reading's day that
// holds the benchmark's argument in readings (10,000, 20,000 or all 40,000:
// the time should grow in step with them), each as the report view shows it: the control created by class identifier in a 1,280 x 800 site
// of a container that answers the locale and the palette as a report view
// does, the patient put, the range put, the host's first update (the whole
// build) and the report painted into a 1,280 x 800 image. Each has 150 ms;
// the counter "of_150ms" gives the time of one such showing as a share of
// it, "painting_of_150ms" the painting's part, "faults_per_showing" the
// fresh pages (minor page faults) of a showing after the run's first.
#include "reports/graph/bench/ReportShowing.h"
#include "testing/bench/FixtureReadings.h"

#include "VelGraphReports/VelGraphReports.h"
#include "VelReport/CChartSet.h"
#include "platform/com/Activation.h"
#include "platform/ui/ControlSite.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using platform::com::ComPtr;

namespace {

using namespace graph_bench;

using beacon::testing::AtFixtureReadings;
using beacon::testing::LastDayOfReadings;

Machine& TenYears() { return TheMachine(beacon::testing::FixturePatient::Diary::TenYears); }

// One showing of report `clsid` per iteration over the state's readings.
void ShowReport(benchmark::State& state, REFCLSID clsid)
{
    graph_bench::ShowReport(state, TenYears(), clsid, kFirstDay, LastDayOfReadings(state));
    state.counters["readings"] = double(state.range(0));
}

void TrendReport(benchmark::State& state) { ShowReport(state, CLSID_CoTrendReport); }
void AverageDayReport(benchmark::State& state) { ShowReport(state, CLSID_CoAverageDayReport); }
void AverageWeekReport(benchmark::State& state) { ShowReport(state, CLSID_CoAverageWeekReport); }
void TargetRangeReport(benchmark::State& state) { ShowReport(state, CLSID_CoTargetRangeReport); }
void HypoMeasurementsReport(benchmark::State& state) { ShowReport(state, CLSID_CoHypoMeasurementsReport); }

// The one-page summary with its three graphs (trend, average day, target range).
void OnePageSummaryReport(benchmark::State& state) { ShowReport(state, CLSID_CoOnePageSummaryReport); }

// The one-page summary shown, then its range changed as its settings page's
// Apply puts it (the state's readings and the past 30 days in turn): the
// rebuild and the report painted again.
void OnePageSummaryRangeChange(benchmark::State& state)
{
    Machine& machine = TenYears();
    const DATE lastDay = LastDayOfReadings(state);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    platform::ui::ControlSite site(&machine.container, 104);
    site.setGeometry(0, 0, kWidth, kHeight);
    site.show();
    IUnknown* control = FAILED(site.Create(CLSID_CoOnePageSummaryReport)) ? nullptr : site.Control();
    if (!control || As<IOrvReport>(control)->put_MetaPatient(machine.fixture->Patient()) != S_OK ||
        As<IOrvReportOnScreen>(control)->Update(nullptr) != S_OK) {
        state.SkipWithError("the report could not be shown");
        return;
    }
    auto settings = As<IOrvReportSettings>(control);
    double changedMs = 0;
    bool whole = true;
    ShowingFaults faults;
    for (auto _ : state) {
        faults.Begin();
        const auto begin = std::chrono::steady_clock::now();
        const HRESULT hr = whole ? settings->PutDateRange(DATERANGE_RANGE, kFirstDay, lastDay)
                                 : settings->PutDateRange(DATERANGE_PAST_30_DAYS, 0, 0);
        site.ControlWidget()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        changedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        faults.End();
        whole = !whole;
        if (hr != S_OK) {
            state.SkipWithError("the range was not taken");
            break;
        }
    }
    state.counters["of_150ms"] = benchmark::Counter(changedMs / kGoalMs, benchmark::Counter::kAvgIterations);
    faults.Report(state);
}

BENCHMARK(TrendReport)->Apply(AtFixtureReadings);
BENCHMARK(AverageDayReport)->Apply(AtFixtureReadings);
BENCHMARK(AverageWeekReport)->Apply(AtFixtureReadings);
BENCHMARK(TargetRangeReport)->Apply(AtFixtureReadings);
BENCHMARK(HypoMeasurementsReport)->Apply(AtFixtureReadings);
BENCHMARK(OnePageSummaryReport)->Apply(AtFixtureReadings);
BENCHMARK(OnePageSummaryRangeChange)->Apply(AtFixtureReadings);

} // namespace
BENCHMARK_MAIN();
