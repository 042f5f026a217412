// The average-day page made by class identifier from the registered module
// and shown in the program's report settings window, whose site applies a
// page as soon as it turns dirty: each change the user makes reaches the
// report at once.
#include "PageDoubles.h"
#include "SettingsWindowDoubles.h"

#include "app/shell/sheets/CDlgReportSettings.h"
#include "PelControls/PelControlsIds.h"
#include "platform/com/DispatchDriver.h"
#include "platform/sys/Library.h"
#include "platform/ui/CView.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace page_testing;
using platform::com::ComObject;
using platform::com::ComPtr;
using namespace VELGRIDREPORTSLib;

namespace {

TEST(SettingsWindow, EachChangeOnTheAverageDayPageReachesTheReportAtOnce)
{
    beacon_testing::EnsureWidgetApplication();
    const beacon::testing::FixturePatient installation(beacon::testing::FixturePatient::Diary::None);
    platform::sys::Library controls, graphs;
    Register(controls, "PelControls.so");
    Register(graphs, "VelGraphReports.so");
    const auto bundle = platform::locale::SatelliteBundle::Load(std::string(std::getenv("BEACON_BIN_DIR")) +
                                                                "/VelBeaconENU.rcc");
    ASSERT_NE(bundle, nullptr);
    S_APP_CONTEXT context;
    context.lcid = 1033;
    context.hResources = bundle.get();

    ComPtr<ComObject<FakeReport>> report;
    ASSERT_EQ(ComObject<FakeReport>::Create(report.ReleaseAndGetAddressOf()), S_OK);
    report->settingsPage = &VELGRAPHREPORTSLib::CLSID_CoReportAvgDayPropertyPage;
    report->level = SDT_RANGE;

    QWidget frame;
    {
        CDlgReportSettings window(&context, &frame);
        ASSERT_TRUE(window.Create());
        TestView view;
        window.AddView(&view, {static_cast<IUnknown*>(static_cast<IOrvReportSettings*>(report.Get()))});
        window.ShowView(&view);
        ASSERT_EQ(window.SetVisible(CDlgPropertySheet::SW_SHOW), TRUE);
        QApplication::processEvents();
        ASSERT_EQ(window.CurrentState(), CDlgPropertySheet::PS_ACTIVE);
        EXPECT_GT(window.SiteReferences(), 0u);

        auto* filter = window.findChild<platform::ui::ControlSite*>("1114");
        ASSERT_NE(filter, nullptr);
        filter->ControlWidget()->setFocus();
        QTest::keyClick(filter->ControlWidget(), Qt::Key_Down); // all days -> Monday
        EXPECT_EQ(report->log, std::vector<std::string>{"DateRangeSubset 32"});

        auto* individual = window.findChild<platform::ui::ControlSite*>("1436");
        ASSERT_NE(individual, nullptr);
        platform::com::DispatchDriver(individual->Control()).Put(PelControlsLib::PelRadioDisp::Checked,
                                                                 platform::com::Variant(true));
        EXPECT_EQ(report->log, (std::vector<std::string>{"DateRangeSubset 32", "ShownMeasLevel 0"}));

        window.RemoveView(&view);
        EXPECT_EQ(report->Listeners(), 0u);
    }
}

} // namespace
