// The five graph reports over the ten-year fixture patient (30,000 readings,
// the whole ten years as the report's range), each as the report view
// shows it: the control created by class identifier in a 1,280 x 800 site
// of a container that answers the locale and the palette, the patient put,
// the range put, the host's first update (the whole build) and the report
// painted into a 1,280 x 800 image. Each has 150 ms; the counter
// "of_150ms" gives the time of one such showing as a share of it.
#include "VelGraphReports/VelGraphReports.h"
#include "VelReport/CChartSet.h"
#include "platform/com/Activation.h"
#include "platform/com/Variant.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using platform::com::ComPtr;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kGoalMs = 150.0;
// The fixture's first and last day with readings.
constexpr DATE kFirstDay = beacon::testing::FixturePatient::kFirstDay;
constexpr DATE kLastDay = kFirstDay + 3749;

// The container a report view would be: the locale and a palette number.
class Container : public QWidget, public platform::ui::AmbientSource {
public:
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        auto& answer = static_cast<platform::com::Variant&>(*value);
        if (id == platform::ui::DISPID_AMBIENT_LOCALEID) {
            answer = platform::com::Variant(LONG(1033));
            return true;
        }
        if (id == platform::ui::DISPID_AMBIENT_PALETTE) {
            answer = platform::com::Variant(LONG(0x55));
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
// registered in it, and the container, made once.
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
        container.resize(kWidth, kHeight);
        container.show();
    }
    std::unique_ptr<beacon::testing::FixturePatient> fixture;
    platform::sys::Library statistics, reports;
    Container container;
};

// Kept to the end of the process: the stores it holds must outlive nothing.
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

bool HasChart(const QWidget& report)
{
    for (QObject* child : report.children())
        if (dynamic_cast<CChartSet*>(child)) return true;
    return false;
}

// One showing of report `clsid` per iteration; taking it down is not timed.
void ShowReport(benchmark::State& state, REFCLSID clsid)
{
    Machine& machine = TheMachine();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double shownMs = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto site = std::make_unique<platform::ui::ControlSite>(&machine.container, 103);
        site->setGeometry(0, 0, kWidth, kHeight);
        site->show();
        if (FAILED(site->Create(clsid))) {
            state.SkipWithError("the report could not be created");
            break;
        }
        IUnknown* control = site->Control();
        if (As<IOrvReport>(control)->put_MetaPatient(machine.fixture->Patient()) != S_OK ||
            As<IOrvReportSettings>(control)->PutDateRange(DATERANGE_RANGE, kFirstDay, kLastDay) != S_OK ||
            As<IOrvReportOnScreen>(control)->Update(nullptr) != S_OK) {
            state.SkipWithError("the report did not take the patient, the range or the update");
            break;
        }
        site->ControlWidget()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        shownMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();

        state.PauseTiming();
        const bool charted = HasChart(*site->ControlWidget());
        site->Destroy();
        site.reset();
        state.ResumeTiming();
        if (!charted) {
            state.SkipWithError("the report shows no chart");
            break;
        }
    }
    state.counters["of_150ms"] = benchmark::Counter(shownMs / kGoalMs, benchmark::Counter::kAvgIterations);
}

void TrendReport(benchmark::State& state) { ShowReport(state, CLSID_CoTrendReport); }
void AverageDayReport(benchmark::State& state) { ShowReport(state, CLSID_CoAverageDayReport); }
void AverageWeekReport(benchmark::State& state) { ShowReport(state, CLSID_CoAverageWeekReport); }
void TargetRangeReport(benchmark::State& state) { ShowReport(state, CLSID_CoTargetRangeReport); }
void HypoMeasurementsReport(benchmark::State& state) { ShowReport(state, CLSID_CoHypoMeasurementsReport); }

BENCHMARK(TrendReport)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageDayReport)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageWeekReport)->Unit(benchmark::kMillisecond);
BENCHMARK(TargetRangeReport)->Unit(benchmark::kMillisecond);
BENCHMARK(HypoMeasurementsReport)->Unit(benchmark::kMillisecond);

// The printed reports: one A4 page at 600 dpi into a PDF file per report,
// through the report's printed interface, go here once the reports print.

} // namespace
BENCHMARK_MAIN();
