#pragma once
// The graph reports hosted as the report views host them: the fixture
// patient's installation (real stores, its own registry and error log) with
// the statistics, graph report and control modules registered in it, the clock fixed
// on the last day of the fixture's year, and each report created by class
// identifier in a site of an offscreen container that answers the locale
// and the palette.
#include "VelGraphReports/VelGraphReports.h"
#include "VelReport/CChartSet.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/AmbientContainer.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace graph_testing {

using platform::com::ComPtr;

inline std::string BinDir() { return std::getenv("BEACON_BIN_DIR"); }

// One installation (the fixture patient with a year's diary) for the whole
// program. It goes when the tests end, before the program's statics: the
// system store, released later, would clear a cache of its library that is
// already gone.
class InstallationEnvironment : public ::testing::Environment {
public:
    beacon::testing::FixturePatient& Get()
    {
        if (!patient_)
            patient_ = std::make_unique<beacon::testing::FixturePatient>(beacon::testing::FixturePatient::Diary::Year);
        return *patient_;
    }
    void TearDown() override { patient_.reset(); }

private:
    std::unique_ptr<beacon::testing::FixturePatient> patient_;
};

inline beacon::testing::FixturePatient& Installation()
{
    static InstallationEnvironment* environment =
        static_cast<InstallationEnvironment*>(::testing::AddGlobalTestEnvironment(new InstallationEnvironment));
    return environment->Get();
}

// The last day of the fixture's year, at noon.
inline constexpr DATE kToday = beacon::testing::FixturePatient::kFirstDay + 364 + 0.5;

// Records the property notices it hears, in order.
class NoticeSink : public platform::com::ComObjectRoot, public IPropertyNotifySink {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<NoticeSink, IPropertyNotifySink>();
    }
    HRESULT OnChanged(DISPID id) override
    {
        heard.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    std::vector<DISPID> heard;
};

// The container: answers the ambients the test gives it.
using Container = beacon_testing::AmbientContainer;

struct WidgetApplicationFirst {
    WidgetApplicationFirst()
    {
        beacon_testing::EnsureWidgetApplication();
        Installation();
    }
};

class GraphFixture : private WidgetApplicationFirst, public ::testing::Test {
protected:
    static constexpr LONG kPalette = 0x55;

    void SetUp() override
    {
        for (const char* module : {"VelStatistics.so", "VelGraphReports.so", "PelControls.so"}) {
            platform::sys::Library& library = Module(module);
            if (!library.IsLoaded()) {
                ASSERT_EQ(library.Load(BinDir() + "/" + module), 0u) << library.ErrorText();
            }
            auto registerServer = reinterpret_cast<DllRegisterServerFn>(library.Symbol("DllRegisterServer"));
            ASSERT_NE(registerServer, nullptr);
            ASSERT_EQ(registerServer(), S_OK) << module;
        }
        container.ambients[platform::ui::DISPID_AMBIENT_LOCALEID] = platform::com::Variant(LONG(1033));
        container.ambients[platform::ui::DISPID_AMBIENT_PALETTE] = platform::com::Variant(kPalette);
        container.resize(820, 620);
        container.show();
    }

    static platform::sys::Library& Module(const std::string& name)
    {
        static std::map<std::string, platform::sys::Library> modules; // loaded once per process
        return modules[name];
    }

    // A site of 800 x 600 in the container holding a new control of class text `clsid`.
    platform::ui::ControlSite& Host(const std::string& clsid, HRESULT* result = nullptr)
    {
        auto* site = new platform::ui::ControlSite(&container, int(sites_.size()) + 1);
        site->setGeometry(0, 0, 800, 600);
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
    platform::ui::ControlSite& Host(REFCLSID clsid) { return Host(platform::com::GuidToString(clsid)); }

    // A hosted report of `clsid`, `width` by 600 pixels, given the fixture
    // patient and `range` (from `start` to `end` for a chosen range), after
    // the host's first update.
    platform::ui::ControlSite& Shown(REFCLSID clsid, VELGRIDREPORTSLib::_E_DATE_RANGE range, int width = 800,
                                     DATE start = 0, DATE end = 0)
    {
        platform::ui::ControlSite& site = Host(clsid);
        site.resize(width, 600);
        EXPECT_EQ(As<VELGRIDREPORTSLib::IOrvReport>(site)->put_MetaPatient(Installation().Patient()), S_OK);
        EXPECT_EQ(As<VELGRIDREPORTSLib::IOrvReportSettings>(site)->PutDateRange(range, start, end), S_OK);
        EXPECT_EQ(As<VELGRIDREPORTSLib::IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
        QApplication::processEvents();
        return site;
    }

    template <class I>
    static ComPtr<I> As(const platform::ui::ControlSite& site)
    {
        ComPtr<I> itf;
        if (site.Control()) site.Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }

    // The report's chart set; null while it has none.
    static CChartSet* ChartSet(const platform::ui::ControlSite& site)
    {
        for (QObject* child : site.ControlWidget()->children())
            if (auto* set = dynamic_cast<CChartSet*>(child)) return set;
        return nullptr;
    }
    // The statistics tables' sites on the report, in the order made (a
    // column table before the standard one).
    static std::vector<platform::ui::ControlSite*> Tables(const platform::ui::ControlSite& site)
    {
        std::vector<platform::ui::ControlSite*> tables;
        for (QObject* child : site.ControlWidget()->children())
            if (auto* table = dynamic_cast<platform::ui::ControlSite*>(child)) tables.push_back(table);
        return tables;
    }
    // The statistics control C (interface I) in `site`: the module's object
    // seen through the same class compiled into the test.
    template <class C, class I>
    static const C* Control(const platform::ui::ControlSite* site)
    {
        ComPtr<I> itf;
        if (site && site->Control()) site->Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return static_cast<const C*>(itf.Get());
    }

    // A sink advised to the control's property notices.
    ComPtr<platform::com::ComObject<NoticeSink>> Listen(const platform::ui::ControlSite& site)
    {
        ComPtr<platform::com::ComObject<NoticeSink>> sink;
        EXPECT_EQ(platform::com::ComObject<NoticeSink>::Create(sink.ReleaseAndGetAddressOf()), S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(platform::com::AdviseSink(site.Control(), static_cast<IPropertyNotifySink*>(sink.Get()),
                                            IPropertyNotifySink::Iid, &cookie),
                  S_OK);
        return sink;
    }

    platform::sys::ScopedClock clock{kToday};
    Container container;

private:
    std::vector<platform::ui::ControlSite*> sites_; // owned by the container
};

} // namespace graph_testing
