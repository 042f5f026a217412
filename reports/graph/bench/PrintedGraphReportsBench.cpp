// The five graph reports printed over the ten-year fixture patient (30,000
// readings, the whole ten years as the report's range): each report shown
// once as a report view shows it, then, per iteration, one A4 page at
// 600 dpi into a PDF file through the report's printed interface, as the
// report view prints it. Each page has 150 ms; the counter "of_150ms" gives
// the time of one page as a share of it.
#include "reports/graph/bench/GraphBenchMachine.h"

#include "VelGraphReports/VelGraphReports.h"
#include "reports/screens/tests/ReportPrintView.h"

#include "platform/com/Activation.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/ui/ControlSite.h"
#include "testing/TempDir.h"

#include <QPageSize>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using platform::com::ComPtr;

namespace {

using namespace graph_bench;

constexpr int kDpi = 600;

// One printed page of report `clsid` per iteration; showing it first is not timed.
void PrintReport(benchmark::State& state, REFCLSID clsid)
{
    Machine& machine = TheMachine();
    auto site = std::make_unique<platform::ui::ControlSite>(&machine.container, 104);
    site->setGeometry(0, 0, kWidth, kHeight);
    site->show();
    IUnknown* control = SUCCEEDED(site->Create(clsid)) ? site->Control() : nullptr;
    if (!control || As<IOrvReport>(control)->put_MetaPatient(machine.fixture->Patient()) != S_OK ||
        As<IOrvReportSettings>(control)->PutDateRange(DATERANGE_RANGE, kFirstDay, kLastDay) != S_OK ||
        As<IOrvReportOnScreen>(control)->Update(nullptr) != S_OK) {
        state.SkipWithError("the report could not be shown");
        return;
    }
    ReportPrintView view;
    view.report = As<IOrvReportPrinted>(control);
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("page.pdf");
    double printedMs = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        platform::print::CPrintInfo info;
        info.PrintToPdf(pdf.c_str(), kDpi);
        info.Printer().setPageSize(QPageSize(QPageSize::A4));
        const platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
        printedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        if (result.outcome != platform::print::PrintOutcome::Printed || result.pagesPrinted != 1) {
            state.SkipWithError("the page was not printed");
            break;
        }
    }
    state.counters["of_150ms"] = benchmark::Counter(printedMs / kGoalMs, benchmark::Counter::kAvgIterations);
    site->Destroy();
}

void PrintedTrendReport(benchmark::State& state) { PrintReport(state, CLSID_CoTrendReport); }
void PrintedAverageDayReport(benchmark::State& state) { PrintReport(state, CLSID_CoAverageDayReport); }
void PrintedAverageWeekReport(benchmark::State& state) { PrintReport(state, CLSID_CoAverageWeekReport); }
void PrintedTargetRangeReport(benchmark::State& state) { PrintReport(state, CLSID_CoTargetRangeReport); }
void PrintedHypoMeasurementsReport(benchmark::State& state) { PrintReport(state, CLSID_CoHypoMeasurementsReport); }

BENCHMARK(PrintedTrendReport)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintedAverageDayReport)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintedAverageWeekReport)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintedTargetRangeReport)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintedHypoMeasurementsReport)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
