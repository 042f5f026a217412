// The five graph reports printed over the ten-year fixture patient (30,000
// readings, the whole ten years as the report's range): each report shown
// once as a report view shows it, then, per iteration, one A4 page at
// 600 dpi into a PDF file through the report's printed interface, as the
// report view prints it. Each page has 150 ms; the counter "of_150ms" gives
// the time of one page as a share of it.
#include "VelGraphReports/VelGraphReports.h"
#include "reports/screens/tests/ReportPrintView.h"

#include "platform/com/Activation.h"
#include "platform/com/Variant.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QPageSize>
#include <QPrinter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using platform::com::ComPtr;

namespace {

constexpr int kDpi = 600;
constexpr double kGoalMs = 150.0;
// The fixture's first and last day with readings.
constexpr DATE kFirstDay = beacon::testing::FixturePatient::kFirstDay;
constexpr DATE kLastDay = kFirstDay + 3749;

// A report view's container: the locale and a palette.
class Container : public QWidget, public platform::ui::AmbientSource {
public:
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        if (id == platform::ui::DISPID_AMBIENT_LOCALEID) {
            static_cast<platform::com::Variant&>(*value) = platform::com::Variant(LONG(1033));
            return true;
        }
        if (id == platform::ui::DISPID_AMBIENT_PALETTE) {
            static_cast<platform::com::Variant&>(*value) = platform::com::Variant(LONG(0x55));
            return true;
        }
        return false;
    }
};

// The build's modules and the application object, before any widget.
struct ApplicationFirst {
    ApplicationFirst()
    {
        if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
        beacon_testing::EnsureWidgetApplication();
    }
};

// The fixture's installation with the statistics and graph report modules
// registered in it, and the container, made once and kept to the end of
// the process (the stores it holds must outlive nothing).
struct Machine : ApplicationFirst {
    Machine()
    {
        fixture = std::make_unique<beacon::testing::FixturePatient>(beacon::testing::FixturePatient::Diary::Long);
        const std::string bin = std::getenv("BEACON_BIN_DIR");
        for (auto [library, name] : {std::pair{&statistics, "/VelStatistics.so"}, {&reports, "/VelGraphReports.so"}}) {
            if (library->Load(bin + name) != 0) std::abort();
            auto registerServer = reinterpret_cast<DllRegisterServerFn>(library->Symbol("DllRegisterServer"));
            if (!registerServer || registerServer() != S_OK) std::abort();
        }
        container.resize(1280, 800);
        container.show();
    }
    std::unique_ptr<beacon::testing::FixturePatient> fixture;
    platform::sys::Library statistics, reports;
    Container container;
};

Machine& TheMachine()
{
    static Machine* machine = new Machine();
    return *machine;
}

template <class I>
ComPtr<I> As(IUnknown* control)
{
    ComPtr<I> itf;
    if (control) control->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
    return itf;
}

// One printed page of report `clsid` per iteration; showing it first is not timed.
void PrintReport(benchmark::State& state, REFCLSID clsid)
{
    Machine& machine = TheMachine();
    auto site = std::make_unique<platform::ui::ControlSite>(&machine.container, 104);
    site->setGeometry(0, 0, 1280, 800);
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
