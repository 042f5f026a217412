#pragma once
// The report screens hosted as the report view hosts them: a database
// installation of the test's own with its broker open (the web-links model
// creates system-data objects), the control library, the system store and
// the screens module registered, each screen created by class identifier in
// a site of an offscreen container that answers the locale, the palette and
// the back colour.
#include "VelGridReports/VelGridReports.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelOtherReports/VelOtherReports.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/TempBeaconDatabase.h"
#include "testing/AmbientContainer.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace screens_testing {

inline std::string BinDir() { return std::getenv("BEACON_BIN_DIR"); }

// Records the user commands it hears in a log shared with other sinks.
class CommandSink : public platform::com::ComObjectRoot, public VELGRIDREPORTSLib::IOrvReportEvents {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CommandSink, VELGRIDREPORTSLib::IOrvReportEvents>();
    }
    HRESULT UserCommand(VELGRIDREPORTSLib::_E_USER_COMMAND command) override
    {
        if (log) log->push_back(name + ":" + std::to_string(command));
        return S_OK;
    }
    std::string name;
    std::vector<std::string>* log = nullptr;
};

// The container: answers the ambients the test gives it.
using Container = beacon_testing::AmbientContainer;

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class ScreensFixture : private WidgetApplicationFirst, public ::testing::Test {
protected:
    static constexpr LONG kPalette = 0x55;
    static constexpr LONG kBackColour = 0x00204060;

    void SetUp() override
    {
        const DWORD key = database.OpenBroker();
        ASSERT_NE(key, 0u);
        // The control library, the system store the web-links model creates, and the screens.
        for (const char* module : {"PelControls.so", "VelOrviaData.so", "VelOtherReports.so"}) {
            platform::sys::Library& library = Module(module);
            if (!library.IsLoaded()) {
                ASSERT_EQ(library.Load(BinDir() + "/" + module), 0u) << library.ErrorText();
            }
            auto registerServer = reinterpret_cast<DllRegisterServerFn>(library.Symbol("DllRegisterServer"));
            ASSERT_NE(registerServer, nullptr);
            ASSERT_EQ(registerServer(), S_OK) << module;
        }
        // The system store started on the test's database, as the program starts it.
        ASSERT_EQ(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
        ASSERT_EQ(systemData->Initialize(key), S_OK);
        container.ambients[platform::ui::DISPID_AMBIENT_LOCALEID] = platform::com::Variant(LONG(1033));
        container.ambients[platform::ui::DISPID_AMBIENT_PALETTE] = platform::com::Variant(kPalette);
        container.ambients[platform::ui::DISPID_AMBIENT_BACKCOLOR] = platform::com::Variant(kBackColour);
        container.resize(800, 500);
        container.show();
    }

    static platform::sys::Library& Module(const std::string& name)
    {
        static std::map<std::string, platform::sys::Library> modules; // loaded once per process
        return modules[name];
    }

    // A site in the container holding a new control of class text `clsid`.
    platform::ui::ControlSite& Host(const std::string& clsid, HRESULT* result = nullptr)
    {
        auto* site = new platform::ui::ControlSite(&container, int(sites_.size()) + 1);
        site->setGeometry(0, 0, 600, 400);
        site->show();
        const HRESULT hr = site->Create(clsid);
        if (result) {
            *result = hr;
        } else {
            EXPECT_EQ(hr, S_OK) << clsid;
        }
        sites_.push_back(site);
        return *site;
    }

    // The site of the screen's button `id`.
    static platform::ui::ControlSite* Button(const platform::ui::ControlSite& screen, int id)
    {
        QWidget* window = screen.ControlWidget();
        return window ? window->findChild<platform::ui::ControlSite*>(QString::number(id)) : nullptr;
    }

    template <class I>
    static platform::com::ComPtr<I> As(const platform::ui::ControlSite& site)
    {
        platform::com::ComPtr<I> itf;
        if (site.Control()) site.Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }

    beacon::testing::TempBeaconDatabase database; // with the test's own registry
    platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> systemData;
    Container container;

private:
    std::vector<platform::ui::ControlSite*> sites_; // owned by the container
};

inline const std::string kWelcome = "{64E09EA2-1AAC-11D4-A1D6-00E0291C5B71}";
inline const std::string kWeblinks = "{255643E6-623C-11D4-A1FA-00E0291C5B71}";

} // namespace screens_testing
