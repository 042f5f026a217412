// The program's report settings window over the registered module's pages on
// a real X server (run under Xvfb with the xcb platform): keys are real key
// events sent through the X test extension (xdotool), so they reach the
// window the server gives the keyboard, as a user's do. The window is asked
// for as its menu item asks for it; it must take the keyboard on its first
// control, and Tab and Shift+Tab must run through every control in order.
#include "PageDoubles.h"
#include "SettingsWindowDoubles.h"

#include "app/shell/sheets/CDlgReportSettings.h"
#include "PelControls/PelControlsIds.h"
#include "platform/com/DispatchDriver.h"
#include "platform/ui/ControlSite.h"
#include "platform/sys/Library.h"
#include "platform/ui/CView.h"
#include "testing/FixturePatient.h"
#include "testing/RealInput.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace page_testing;
using platform::com::ComObject;
using platform::com::ComPtr;
using namespace VELGRIDREPORTSLib;

namespace {

// The focus reaches `widget` (real keys are delivered through the server).
bool FocusReaches(const QWidget* widget)
{
    return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; });
}

std::string FocusName()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return "nothing";
    const QWidget* named = focus;
    while (named && named->objectName().isEmpty()) named = named->parentWidget();
    return std::string(focus->metaObject()->className()) + " in " +
           (named ? named->objectName().toStdString() : std::string("?"));
}

class SettingsKeysOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        installation = std::make_unique<beacon::testing::FixturePatient>(beacon::testing::FixturePatient::Diary::None);
        Register(controls, "PelControls.so");
        Register(graphs, "VelGraphReports.so");
        bundle = platform::locale::SatelliteBundle::Load(std::string(std::getenv("BEACON_BIN_DIR")) +
                                                         "/VelBeaconENU.rcc");
        ASSERT_NE(bundle, nullptr);
        context.lcid = 1033;
        context.hResources = bundle.get();
        ASSERT_EQ(ComObject<FakeReport>::Create(report.ReleaseAndGetAddressOf()), S_OK);
        frame = std::make_unique<QWidget>();
        view = std::make_unique<TestView>();
        earlier = std::make_unique<TestView>();
        frame->setGeometry(40, 40, 900, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override
    {
        if (window) {
            window->RemoveView(view.get());
            window->RemoveView(earlier.get());
            window.reset();
        }
    }
    // Shows the settings window with the report's page as its menu item
    // does, after another report's page, which then waits out of sight.
    CDlgReportSettings& Show(const CLSID& page)
    {
        window = std::make_unique<CDlgReportSettings>(&context, frame.get());
        EXPECT_TRUE(window->Create());
        report->settingsPage = &VELGRAPHREPORTSLib::CLSID_CoReportAvgDayPropertyPage;
        window->AddView(earlier.get(), {static_cast<IUnknown*>(static_cast<IOrvReportSettings*>(report.Get()))});
        window->ShowView(earlier.get());
        report->settingsPage = &page;
        window->AddView(view.get(), {static_cast<IUnknown*>(static_cast<IOrvReportSettings*>(report.Get()))});
        window->ShowView(view.get());
        EXPECT_EQ(window->SetVisible(CDlgPropertySheet::SW_SHOW), TRUE);
        window->TakeFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // The site of control `id` on the shown page (the other page waits out of sight).
    platform::ui::ControlSite* Site(unsigned id) const
    {
        for (auto* site : window->findChildren<platform::ui::ControlSite*>(QString::number(id)))
            if (window->rect().contains(site->mapTo(window.get(), QPoint(0, 0)))) return site;
        return nullptr;
    }
    // Its control: where the keys go.
    QWidget* Control(unsigned id) const
    {
        platform::ui::ControlSite* site = Site(id);
        return site ? site->ControlWidget() : nullptr;
    }

    std::unique_ptr<beacon::testing::FixturePatient> installation;
    platform::sys::Library controls, graphs;
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
    ComPtr<ComObject<FakeReport>> report;
    std::unique_ptr<QWidget> frame; // the main window the settings window belongs to
    std::unique_ptr<TestView> view, earlier;
    std::unique_ptr<CDlgReportSettings> window;
};

// The controls by id: the range list and "Select Dates..." of the date-range
// group, the place tabs and the graph type of the one-page summary's page.
constexpr unsigned kRanges = 202, kSelectDates = 203, kPlaceTabs = 221, kGraphType = 1336;

struct KeyStep {
    const char* key;
    QWidget* focused; // the control that then holds the keyboard
};

// The logbook's page: the range list first, then "Select Dates..." (enabled
// for a chosen range), and round again either way.
TEST_F(SettingsKeysOnX, OnTheRangePageTheKeysReachTheRangesAndTheDatesButton)
{
    report->range = DATERANGE_RANGE;
    Show(VELGRAPHREPORTSLib::CLSID_CoReportTimeRangeOnlyPropertyPage);
    QWidget* const ranges = Control(kRanges);
    QWidget* const dates = Control(kSelectDates);
    ASSERT_NE(ranges, nullptr);
    ASSERT_NE(dates, nullptr);
    EXPECT_TRUE(FocusReaches(ranges)) << FocusName();
    const KeyStep steps[] = {{"Tab", dates}, {"Tab", ranges}, {"shift+Tab", dates}, {"shift+Tab", ranges}};
    for (const KeyStep& step : steps) {
        SCOPED_TRACE(step.key);
        beacon::testing::RealKeys({step.key});
        EXPECT_TRUE(FocusReaches(step.focused)) << FocusName();
    }
}

// The one-page summary's page: the range list, the place tabs, the graph
// type, the place's own settings; the arrows work where the keyboard is.
TEST_F(SettingsKeysOnX, OnThePlacesPageTheKeysReachEveryStopAndTheArrowsWork)
{
    report->onePage = true;
    report->range = DATERANGE_PAST_14_DAYS;
    Show(VELGRAPHREPORTSLib::CLSID_CoReportOnePageSummaryPropertyPage);
    QWidget* const ranges = Control(kRanges);
    QWidget* const tabs = Control(kPlaceTabs);
    QWidget* const type = Control(kGraphType);
    ASSERT_NE(ranges, nullptr);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(FocusReaches(ranges)) << FocusName();
    const KeyStep steps[] = {{"Tab", tabs}, {"Right", tabs}, {"Tab", type}, {"shift+Tab", tabs}, {"shift+Tab", ranges}};
    for (const KeyStep& step : steps) {
        SCOPED_TRACE(step.key);
        beacon::testing::RealKeys({step.key});
        EXPECT_TRUE(FocusReaches(step.focused)) << FocusName();
    }
    const platform::com::Variant shown = Site(kPlaceTabs)->Driver().Get(PelControlsLib::PelTabsDisp::SelectedTab);
    EXPECT_EQ(shown.vt == VT_I2 ? shown.iVal : -1, 1); // Right showed the second place
}

// The way out: Escape, F6 and Shift+F6 hand the keyboard back to the main
// window's control that had it; an Alt+letter that the page does not take
// opens the main window's menu of that access key.
TEST_F(SettingsKeysOnX, EscapeAndF6LeadBackToTheReportAndTheMenuKeysWork)
{
    auto* menus = new QMenuBar(frame.get());
    QMenu* viewMenu = menus->addMenu("&View");
    viewMenu->addAction("Settings Bar");
    menus->show();
    auto* reportControl = new QLineEdit(frame.get()); // where the report's keys go
    reportControl->move(20, 60);
    reportControl->show();
    reportControl->setFocus();
    report->range = DATERANGE_PAST_14_DAYS;
    Show(VELGRAPHREPORTSLib::CLSID_CoReportAvgDayPropertyPage);
    QWidget* const ranges = Control(kRanges);
    ASSERT_NE(ranges, nullptr);
    for (const char* key : {"Escape", "F6", "shift+F6"}) {
        SCOPED_TRACE(key);
        window->TakeFocus();
        ASSERT_TRUE(FocusReaches(ranges)) << FocusName();
        beacon::testing::RealKeys({key});
        EXPECT_TRUE(FocusReaches(reportControl)) << FocusName();
        EXPECT_EQ(QApplication::activeWindow(), frame.get());
    }
    window->TakeFocus();
    ASSERT_TRUE(FocusReaches(ranges)) << FocusName();
    beacon::testing::RealKeys({"alt+v"});
    EXPECT_TRUE(QTest::qWaitFor([viewMenu] { return QApplication::activePopupWidget() == viewMenu; }));
    beacon::testing::RealKeys({"Escape", "Escape"});
}

} // namespace
