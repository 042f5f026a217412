#pragma once
// What the graph report benchmarks share: a ten-year fixture patient's
// installation with the statistics, graph report and control modules built
// beside the program registered in it, and a 1,280 x 800 container that
// answers the locale and the palette as a report view does. Made once and
// kept to the end of the process: the stores it holds must outlive nothing.
// The process keeps freed memory for reuse as the main program does.
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Library.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "testing/AmbientContainer.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"
#include "testing/bench/ProgramProcessMemory.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace graph_bench {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kGoalMs = 150.0;
// The fixture's first and last day with readings.
constexpr DATE kFirstDay = beacon::testing::FixturePatient::kFirstDay;
constexpr DATE kLastDay = kFirstDay + 3749;

// The build's modules and the application object, before any widget.
struct ApplicationFirst {
    ApplicationFirst()
    {
        if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
        beacon_testing::EnsureWidgetApplication();
    }
};

struct Machine : ApplicationFirst {
    explicit Machine(beacon::testing::FixturePatient::Diary diary)
    {
        fixture = std::make_unique<beacon::testing::FixturePatient>(diary);
        const std::string bin = std::getenv("BEACON_BIN_DIR");
        for (auto [library, name] : {std::pair{&statistics, "/VelStatistics.so"}, {&reports, "/VelGraphReports.so"},
                                     {&controls, "/PelControls.so"}}) {
            if (library->Load(bin + name) != 0) std::abort();
            auto registerServer = reinterpret_cast<DllRegisterServerFn>(library->Symbol("DllRegisterServer"));
            if (!registerServer || registerServer() != S_OK) std::abort();
        }
        // As a report view answers: the locale and the application palette's number.
        palette = platform::gdi::CreatePalette(platform::gdi::LOGPALETTE{0x300, {platform::gdi::PALETTEENTRY{1, 2, 3, 0}}});
        container.ambients[platform::ui::DISPID_AMBIENT_LOCALEID] = platform::com::Variant(LONG(1033));
        container.ambients[platform::ui::DISPID_AMBIENT_PALETTE] =
            platform::com::Variant(static_cast<LONG>(platform::ui::HandleNumber(palette)));
        container.resize(kWidth, kHeight);
        container.show();
    }
    std::unique_ptr<beacon::testing::FixturePatient> fixture;
    platform::sys::Library statistics, reports, controls; // the controls: the one-page summary's scroll bar
    platform::gdi::HPALETTE palette = nullptr;
    beacon_testing::AmbientContainer container;
};

// The machine of the process, made on the first call with that call's diary.
inline Machine& TheMachine(beacon::testing::FixturePatient::Diary diary = beacon::testing::FixturePatient::Diary::Long)
{
    static Machine* machine = new Machine(diary);
    return *machine;
}

// The control's interface I, or null.
template <class I>
platform::com::ComPtr<I> As(IUnknown* control)
{
    platform::com::ComPtr<I> itf;
    if (control) control->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
    return itf;
}

} // namespace graph_bench
