// Showing a report screen as the report view does: the control created by
// class identifier in a site of an offscreen container, its window made
// (satellite, template, buttons, pictures) and painted once. Goal: each
// screen within 150 ms.
#include "VelOtherReports/VelOtherReports.h"
#include "platform/com/Activation.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

// Answers the locale and the palette the screens ask their container for.
class Container : public QWidget, public platform::ui::AmbientSource {
public:
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        auto& answer = static_cast<platform::com::Variant&>(*value);
        if (id == platform::ui::DISPID_AMBIENT_LOCALEID) answer = platform::com::Variant(LONG(1033));
        else if (id == platform::ui::DISPID_AMBIENT_PALETTE) answer = platform::com::Variant(LONG(0x55));
        else return false;
        return true;
    }
};

// The control library and the screens registered into a registry of the
// benchmark's own, once per process.
void RegisterServers()
{
    static beacon::testing::TempRegistry registry;
    static platform::sys::Library controls, screens;
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    const std::string bin = std::getenv("BEACON_BIN_DIR");
    for (auto [library, file] : {std::pair{&controls, "/PelControls.so"}, {&screens, "/VelOtherReports.so"}}) {
        if (!library->IsLoaded() && library->Load(bin + file) != 0) std::abort();
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(library->Symbol("DllRegisterServer"));
        if (!registerServer || registerServer() != S_OK) std::abort();
    }
}

void ShowScreen(benchmark::State& state, const CLSID& clsid)
{
    beacon_testing::EnsureWidgetApplication();
    RegisterServers();
    Container container;
    container.resize(800, 500);
    for (auto _ : state) {
        platform::ui::ControlSite site(&container, 1);
        site.resize(760, 460);
        if (FAILED(site.Create(clsid))) {
            state.SkipWithError("the screen could not be created");
            break;
        }
        QImage shot = site.ControlWidget()->grab().toImage();
        benchmark::DoNotOptimize(shot.bits());
    }
}

void BM_WelcomeScreen(benchmark::State& state) { ShowScreen(state, VELOTHERREPORTSLib::CLSID_CoWelcomeScreen); }
void BM_WeblinksScreen(benchmark::State& state) { ShowScreen(state, VELOTHERREPORTSLib::CLSID_CoWeblinksScreen); }

} // namespace

BENCHMARK(BM_WelcomeScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeblinksScreen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
