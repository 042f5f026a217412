#pragma once
// The stand-in module registered into a temporary registry, and hosts for its
// controls: a control site inside a container that may answer the ambient
// locale, and a sink of the report events that records the user commands.
#include "VelGridReports/VelGridReports.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"

#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace standin_testing {

inline std::string ModulePath() { return std::string(std::getenv("BEACON_BIN_DIR")) + "/VelReportStandIn.so"; }

// The module's exported entry point `name` (the module stays loaded).
inline void* EntryPoint(const char* name)
{
    static platform::sys::Library module;
    if (!module.IsLoaded() && module.Load(ModulePath()) != 0) return nullptr;
    return module.Symbol(name);
}

// A container that answers the ambient locale when it has one.
class Container : public QWidget, public platform::ui::AmbientSource {
public:
    explicit Container(LONG locale = 0) : locale_(locale) { resize(640, 480); }
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        if (id != platform::ui::DISPID_AMBIENT_LOCALEID || locale_ == 0) return false;
        static_cast<platform::com::Variant&>(*value) = platform::com::Variant(locale_);
        return true;
    }

private:
    LONG locale_;
};

// Records the user commands raised to it.
class CommandSink : public platform::com::ComObjectRoot, public VELGRIDREPORTSLib::IOrvReportEvents {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CommandSink, VELGRIDREPORTSLib::IOrvReportEvents>();
    }
    HRESULT UserCommand(VELGRIDREPORTSLib::_E_USER_COMMAND command) override
    {
        commands.push_back(command);
        return S_OK;
    }
    std::vector<int> commands;
};

class ReportStandInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(EntryPoint("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // A site in `container` holding a new control of `clsid` (class identifier text).
    platform::ui::ControlSite& Host(const std::string& clsid, HRESULT* result = nullptr)
    {
        auto* site = new platform::ui::ControlSite(&container);
        site->resize(container.size());
        const HRESULT hr = site->Create(clsid);
        if (result) *result = hr;
        else EXPECT_EQ(hr, S_OK) << clsid;
        return *site;
    }
    template <class I>
    static platform::com::ComPtr<I> As(const platform::ui::ControlSite& site)
    {
        platform::com::ComPtr<I> itf;
        if (site.Control()) site.Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }
    static std::string Title(const platform::ui::ControlSite& site)
    {
        auto report = As<VELGRIDREPORTSLib::IOrvReport>(site);
        if (!report) return "(no report)";
        BSTR title = nullptr;
        const HRESULT hr = report->get_Title(&title);
        std::string text = SUCCEEDED(hr) ? platform::com::BstrToUtf8(title) : "(failed)";
        SysFreeString(title);
        return text;
    }

    // Widgets need the application first.
    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    beacon::testing::TempRegistry registry;
    Container container;
};

} // namespace standin_testing
