// The six graph reports over the ten-year fixture patient (30,000 readings,
// the whole ten years as the report's range), each as the report view
// shows it: the control created by class identifier in a 1,280 x 800 site
// of a container that answers the locale and the palette as a report view
// does, the patient put, the range put, the host's first update (the whole
// build) and the report painted into a 1,280 x 800 image. Each has 150 ms;
// the counter "of_150ms" gives the time of one such showing as a share of
// it, "painting_of_150ms" the painting's part.
#include "reports/graph/bench/ReportShowing.h"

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

// One showing of report `clsid` per iteration over the whole ten years.
void ShowReport(benchmark::State& state, REFCLSID clsid)
{
    graph_bench::ShowReport(state, TheMachine(), clsid, kFirstDay, kLastDay);
}

void TrendReport(benchmark::State& state) { ShowReport(state, CLSID_CoTrendReport); }
void AverageDayReport(benchmark::State& state) { ShowReport(state, CLSID_CoAverageDayReport); }
void AverageWeekReport(benchmark::State& state) { ShowReport(state, CLSID_CoAverageWeekReport); }
void TargetRangeReport(benchmark::State& state) { ShowReport(state, CLSID_CoTargetRangeReport); }
void HypoMeasurementsReport(benchmark::State& state) { ShowReport(state, CLSID_CoHypoMeasurementsReport); }

// The one-page summary with its three graphs (trend, average day, target range).
void OnePageSummaryReport(benchmark::State& state) { ShowReport(state, CLSID_CoOnePageSummaryReport); }

// The one-page summary shown, then its range changed as its settings page's
// Apply puts it (the whole ten years and the past 30 days in turn): the
// rebuild and the report painted again.
void OnePageSummaryRangeChange(benchmark::State& state)
{
    Machine& machine = TheMachine();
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
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const HRESULT hr = whole ? settings->PutDateRange(DATERANGE_RANGE, kFirstDay, kLastDay)
                                 : settings->PutDateRange(DATERANGE_PAST_30_DAYS, 0, 0);
        site.ControlWidget()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        changedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        whole = !whole;
        if (hr != S_OK) {
            state.SkipWithError("the range was not taken");
            break;
        }
    }
    state.counters["of_150ms"] = benchmark::Counter(changedMs / kGoalMs, benchmark::Counter::kAvgIterations);
}

BENCHMARK(TrendReport)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageDayReport)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageWeekReport)->Unit(benchmark::kMillisecond);
BENCHMARK(TargetRangeReport)->Unit(benchmark::kMillisecond);
BENCHMARK(HypoMeasurementsReport)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePageSummaryReport)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePageSummaryRangeChange)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
