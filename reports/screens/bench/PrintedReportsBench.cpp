// Printing each block report of the fixture patient to a PDF file through
// its control, as the report view prints it (A4 at 600 dpi). Goal: each
// report within 150 ms.
#include "VelGridReports/VelGridReports.h"
#include "VelOtherReports/VelOtherReports.h"
#include "reports/screens/tests/ReportPrintView.h"
#include "platform/com/Activation.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/CView.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

namespace {

// The screens module registered into the fixture's registry. (The fixture
// itself lives in each benchmark: the system store's objects must go before
// the store's own statics do at exit.)
void RegisterScreens()
{
    static platform::sys::Library module;
    if (!module.IsLoaded() && module.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/VelOtherReports.so") != 0)
        std::abort();
    if (module.Function<DllRegisterServerFn>("DllRegisterServer")() != S_OK) std::abort();
}

void PrintToPdf(benchmark::State& state, const CLSID& clsid)
{
    beacon_testing::EnsureWidgetApplication();
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    beacon::testing::FixturePatient fixture;
    RegisterScreens();
    ReportPrintView view;
    auto* site = new platform::ui::ControlSite(&view);
    com::ComPtr<IOrvReport> report;
    if (FAILED(site->Create(clsid)) ||
        FAILED(site->Control()->QueryInterface(IOrvReport::Iid, report.ReleaseAndGetVoidAddress())) ||
        FAILED(report->put_MetaPatient(fixture.Patient())) || FAILED(report.As(view.report))) {
        state.SkipWithError("the report could not be made");
        return;
    }
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("report.pdf");
    for (auto _ : state) {
        platform::print::CPrintInfo info;
        info.PrintToPdf(pdf.c_str(), 600);
        if (platform::print::RunPrintJob(view, info).outcome != platform::print::PrintOutcome::Printed) {
            state.SkipWithError("the report did not print");
            break;
        }
    }
}

void BM_PatientProfileToPdf(benchmark::State& state)
{
    PrintToPdf(state, VELOTHERREPORTSLib::CLSID_CoPatientProfileReport);
}
void BM_MeterSetupToPdf(benchmark::State& state) { PrintToPdf(state, VELOTHERREPORTSLib::CLSID_CoMeterSetupReport); }

} // namespace

BENCHMARK(BM_PatientProfileToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeterSetupToPdf)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
