// The main frame offscreen on a registry of its own: menu bar and tool bar
// from the program's bundle, window state and bar flags restored and saved
// byte for byte, the bar toggles with their check marks, help on menu items,
// the custom-report menu filled and emptied with the navigation bars
// and a frame that cannot load.
#include "GraphReportOnFrame.h"
#include "SheetDoubles.h"
#include "ShellFixture.h"
#include "VelBeaconBundle.h"
#include "WidgetApplicationFirst.h"

#include "app/shell/sheets/CDlgLegend.h"
#include "app/shell/sheets/CDlgReportSettings.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/bars/COrvAppMenuPlugIn.h"
#include "app/shell/bars/COrvMenuBar.h"
#include "app/shell/bars/CommandBarResources.h"
#include "app/shell/views/CViewOnScreen.h"
#include "VelUtilities/ExResources.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/Monitors.h"
#include "platform/help/HelpRecorder.h"
#include "platform/registry/Registry.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CommandUpdate.h"
#include "platform/ui/CView.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::ui::WINDOWPLACEMENT;

namespace {

using shell_testing::kAppKey;

struct Rect {
    int left, top, right, bottom;
};

class FrameTest : public WidgetApplicationFirst, public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        InstallMachineKey();
        bundle = shell_testing::LoadVelBeaconBundle();
        ASSERT_TRUE(bundle);
        context.hResources = bundle.get();
        context.registry.Initialize();
        Screen(1024, 768);
    }
    void TearDown() override
    {
        frame.reset();
        platform::gdi::SetMonitorRects(std::nullopt);
        platform::gdi::SetScreenDeviceCaps(std::nullopt);
        ShellFixture::TearDown();
    }
    static void Screen(int width, int height)
    {
        platform::gdi::DeviceCaps caps;
        caps.horzRes = width;
        caps.vertRes = height;
        platform::gdi::SetScreenDeviceCaps(caps);
    }
    CFrameOrvia& Load()
    {
        frame = std::make_unique<CFrameOrvia>(&context);
        context.pMainFrame = frame.get();
        frame->LoadFrame(IDR_MAINFRAME);
        QApplication::processEvents();
        return *frame;
    }
    void Close()
    {
        frame->close();
        frame.reset();
        context.pMainFrame = nullptr;
    }
    static std::vector<std::uint8_t> Placement(std::uint32_t show, Rect r)
    {
        WINDOWPLACEMENT placement;
        placement.showCmd = show;
        placement.rcNormalPosition = {r.left, r.top, r.right, r.bottom};
        const auto bytes = platform::ui::SerializePlacement(placement);
        return {bytes.begin(), bytes.end()};
    }
    static void Store(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kAppKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueEx(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The value's type and bytes under the user's application key.
    static std::pair<DWORD, std::vector<std::uint8_t>> Stored(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kAppKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
        std::vector<std::uint8_t> bytes(128);
        DWORD size = static_cast<DWORD>(bytes.size()), type = 0;
        const LONG err = RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &size);
        RegCloseKey(key);
        if (err != ERROR_SUCCESS) return {};
        bytes.resize(size);
        return {type, bytes};
    }
    static std::vector<std::uint8_t> Dword(DWORD value)
    {
        return {static_cast<std::uint8_t>(value), 0, 0, 0};
    }
    Rect Outer() const
    {
        const QRect r = frame->frameGeometry();
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    platform::ui::CCmdUI Update(UINT id)
    {
        platform::ui::CCmdUI ui(id);
        platform::ui::UpdateCommand(*frame, ui);
        return ui;
    }
    QAction* MenuItem(UINT id) const { return FindCommandItem(frame->menuBar()->actions(), id); }
    // A report view on the screen made the frame's active one; its pane owns it.
    CViewOnScreen* ShowReportView()
    {
        auto* view = new CViewOnScreen;
        frame->ActivateView(view);
        QApplication::processEvents();
        return view;
    }
    CViewOnScreen* ShowGraphReport(std::size_t legendPage, std::size_t settingsPage)
    {
        return shell_testing::ShowGraphReport(*frame, legendPage, settingsPage);
    }
    // A fresh frame shown maximised over a graph report whose legend page
    // (test page 0) is 160 by 220 and its settings page (test page 1) 315 by 255.
    CViewOnScreen* ShowMaximisedOverAGraphReport()
    {
        shell_testing::SizeTestPages();
        Load();
        frame->showMaximized();
        QApplication::processEvents();
        return ShowGraphReport(0, 1);
    }
    // Where the view's title band (the report's name, patient and dates) lies on the screen.
    static QRect TitleBand(const CViewOnScreen& view)
    {
        const platform::gdi::RECT& band = view.GetTitleRect();
        return {view.mapToGlobal(QPoint(band.left, band.top)), QSize(band.right - band.left, band.bottom - band.top)};
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    std::unique_ptr<CFrameOrvia> frame;
};

bool operator==(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

TEST_F(FrameTest, IsTheOrvFrameWithItsMenuToolBarAndDefaultTitle)
{
    Load();
    EXPECT_EQ(frame->objectName(), "OrvFrame");
    // Dragged smaller, the outer size stops at 800 by 600.
    frame->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(frame->frameGeometry().size(), QSize(800, 600));
    EXPECT_EQ(frame->windowTitle(), "No Patient - Glimra Beacon");
    ASSERT_NE(frame->GetToolBar(), nullptr);
    EXPECT_FALSE(frame->GetToolBar()->actions().isEmpty());
    for (UINT id : {32771u, 32780u, 32782u, 32783u, 32785u, 32802u, 32823u, 32832u, 57665u})
        EXPECT_NE(MenuItem(id), nullptr) << id;
}

TEST_F(FrameTest, NavigationBarsFillAndEmptyTheCustomReportMenu)
{
    Load();
    ASSERT_NE(frame->GetMenuPlugIn(), nullptr);
    EXPECT_NE(dynamic_cast<COrvMenuBar*>(frame->menuBar()), nullptr);
    frame->GetMenuPlugIn()->SetScreenSource([this](CScreens& out) {
        S_SCREEN_INF info = c_standardScreens[4];
        info.nCmdId = 33792;
        info.eGroup = VELORVIADATALib::RPTGRP_CUSTOM;
        out.AddTail(CScreen(&context, &info)).SetName("Mornings");
    });
    QMenu* reports = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(MenuItem(32795))) reports = top->menu();
    ASSERT_NE(reports, nullptr);
    QAction* custom = reports->actions()[COrvAppMenuPlugIn::c_customReportItem];

    frame->BuildNavigationBars();
    emit reports->aboutToShow();
    EXPECT_TRUE(custom->isEnabled());
    emit custom->menu()->aboutToShow();
    ASSERT_EQ(custom->menu()->actions().size(), 1);
    EXPECT_EQ(custom->menu()->actions()[0]->text(), QStringLiteral("Mornings"));

    frame->ClearNavigationBars();
    emit reports->aboutToShow();
    EXPECT_FALSE(custom->isEnabled());
}

struct WindowStateCase {
    const char* name;
    int screenWidth, screenHeight;
    std::optional<Rect> stored; // "WindowPos" before the start
    Rect expected;              // the normal rectangle after the start
    bool maximised;
    std::vector<platform::gdi::RECT> monitors = {}; // none: the one screen of the given size
};

class FrameWindowState : public FrameTest, public ::testing::WithParamInterface<WindowStateCase> {};

TEST_P(FrameWindowState, OpensAsStoredAndSavesItsPlacementByteForByte)
{
    const WindowStateCase& c = GetParam();
    Screen(c.screenWidth, c.screenHeight);
    if (!c.monitors.empty()) platform::gdi::SetMonitorRects(c.monitors);
    if (c.stored) Store("WindowPos", Placement(platform::ui::SW_SHOWNORMAL, *c.stored));
    Load();
    EXPECT_EQ(frame->isMaximized(), c.maximised);
    if (!c.maximised) {
        EXPECT_EQ(Outer(), c.expected);
    }
    EXPECT_FALSE(frame->GetToolBar()->isHidden());
    EXPECT_TRUE(frame->IsLegendOn());
    EXPECT_TRUE(frame->IsSettingsOn());
    Close();
    const auto [type, bytes] = Stored("WindowPos");
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(bytes, Placement(c.maximised ? platform::ui::SW_SHOWMAXIMIZED : platform::ui::SW_SHOWNORMAL,
                               c.expected));
    for (const char* flag : {"LegendOn", "SettingsOn", "NavBarOn", "ToolBarOn"}) {
        EXPECT_EQ(Stored(flag).first, REG_DWORD) << flag;
        EXPECT_EQ(Stored(flag).second, Dword(1)) << flag;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, FrameWindowState,
    ::testing::Values(
        WindowStateCase{"FirstStartCentred", 1024, 768, std::nullopt, {112, 84, 912, 684}, false},
        WindowStateCase{"LeftBeyondTheScreen", 1024, 768, Rect{1100, 50, 1900, 650}, {112, 84, 912, 684}, false},
        WindowStateCase{"TopBeyondTheScreen", 1024, 768, Rect{10, 768, 810, 1368}, {112, 84, 912, 684}, false},
        WindowStateCase{"NegativeLeft", 1024, 768, Rect{-5, 10, 795, 610}, {112, 84, 912, 684}, false},
        WindowStateCase{"SmallGrowsAtItsCorner", 1024, 768, Rect{50, 40, 690, 520}, {50, 40, 850, 640}, false},
        WindowStateCase{"LargerKept", 1024, 768, Rect{20, 30, 1000, 730}, {20, 30, 1000, 730}, false},
        WindowStateCase{"DraggedLargerThanTheScreenShrinksToIt", 1280, 1024, Rect{10, 20, 3012, 2526},
                        {0, 0, 1280, 1024}, false},
        WindowStateCase{"PastTheRightAndBottomMovesBack", 1024, 768, Rect{600, 500, 1500, 1200}, {124, 68, 1024, 768},
                        false},
        WindowStateCase{"ScreenOf800By600Maximises", 800, 600, std::nullopt, {0, 0, 800, 600}, true}),
    [](const ::testing::TestParamInfo<WindowStateCase>& info) { return std::string(info.param.name); });

// The primary of 1024 x 768, a second of 1280 x 1024 to its right, a third
// of 1280 x 1024 below it: a window whose corner is on any of them stays
// there (whole on that monitor); one whose corner is on none comes back
// centred on the monitor nearest to that corner.
const std::vector<platform::gdi::RECT> kThreeMonitors{
    {0, 0, 1024, 768}, {1024, 0, 2304, 1024}, {0, 768, 1280, 1792}};

INSTANTIATE_TEST_SUITE_P(
    Monitors, FrameWindowState,
    ::testing::Values(
        WindowStateCase{"OnTheSecond", 1024, 768, Rect{1100, 50, 1900, 650}, {1100, 50, 1900, 650}, false,
                        kThreeMonitors},
        WindowStateCase{"OnTheThird", 1024, 768, Rect{100, 900, 900, 1500}, {100, 900, 900, 1500}, false,
                        kThreeMonitors},
        WindowStateCase{"LowOnTheSecondMovesUpOntoIt", 1024, 768, Rect{1500, 800, 2300, 1400}, {1500, 424, 2300, 1024},
                        false, kThreeMonitors},
        WindowStateCase{"PastTheSecondsRightMovesBackOntoIt", 1024, 768, Rect{2000, 100, 2800, 700},
                        {1504, 100, 2304, 700}, false, kThreeMonitors},
        WindowStateCase{"OffEveryMonitorNearestTheSecond", 1024, 768, Rect{2500, 300, 3300, 900},
                        {1264, 212, 2064, 812}, false, kThreeMonitors},
        WindowStateCase{"OffEveryMonitorNearestTheThird", 1024, 768, Rect{300, 1900, 1100, 2500},
                        {240, 980, 1040, 1580}, false, kThreeMonitors},
        WindowStateCase{"OffEveryMonitorLeftOfThePrimary", 1024, 768, Rect{-900, 100, -100, 700}, {112, 84, 912, 684},
                        false, kThreeMonitors},
        WindowStateCase{"AtTheFarEndOfTheRange", 1024, 768,
                        Rect{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                             std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
                        {1264, 212, 2064, 812}, false, kThreeMonitors},
        WindowStateCase{"AtTheNearEndOfTheRange", 1024, 768,
                        Rect{std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                             std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
                        {112, 84, 912, 684}, false, kThreeMonitors}),
    [](const ::testing::TestParamInfo<WindowStateCase>& info) { return std::string(info.param.name); });

TEST_F(FrameTest, MaximisedThenClosedKeepsTheNormalRectangleAndOpensMaximised)
{
    Store("WindowPos", Placement(platform::ui::SW_SHOWNORMAL, {60, 50, 900, 700}));
    Load();
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(frame->isMaximized());
    // Maximising wrote the placement from before.
    EXPECT_EQ(Stored("WindowPos").second, Placement(platform::ui::SW_SHOWNORMAL, {60, 50, 900, 700}));
    Close();
    EXPECT_EQ(Stored("WindowPos").second, Placement(platform::ui::SW_SHOWMAXIMIZED, {60, 50, 900, 700}));

    Load();
    EXPECT_TRUE(frame->isMaximized());
    frame->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(Outer(), (Rect{60, 50, 900, 700}));
}

// A window stored maximised after it was dragged larger than the screen
// comes back maximised, and restoring it gives a window on the screen.
TEST_F(FrameTest, MaximisedWithAnOversizedNormalRectangleRestoresOnTheScreen)
{
    Screen(1280, 1024);
    Store("WindowPos", Placement(platform::ui::SW_SHOWMAXIMIZED, {5, 10, 3007, 2516}));
    Load();
    EXPECT_TRUE(frame->isMaximized());
    frame->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(Outer(), (Rect{0, 0, 1280, 1024}));
}

// Opening the frame draws no warning from Qt about its widgets' sizes (the
// navigation dock once asked for a negative minimum height at every start).
TEST_F(FrameTest, OpensWithoutSizeWarnings)
{
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.startsWith(QStringLiteral("QWidget::set"))) warnings.push_back(text.toStdString());
        });
    Load();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(FrameTest, StoredBarFlagsAreRestoredAndSavedAsDwords)
{
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_CURRENT_USER, kAppKey, "LegendOn", 0), ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_CURRENT_USER, kAppKey, "ToolBarOn", 0), ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_CURRENT_USER, kAppKey, "NavBarOn", 7), ERROR_SUCCESS);
    Load();
    EXPECT_FALSE(frame->IsLegendOn());
    EXPECT_TRUE(frame->IsSettingsOn());
    EXPECT_TRUE(frame->GetToolBar()->isHidden());
    Close();
    EXPECT_EQ(Stored("LegendOn").second, Dword(0));
    EXPECT_EQ(Stored("SettingsOn").second, Dword(1));
    EXPECT_EQ(Stored("NavBarOn").second, Dword(1));
    EXPECT_EQ(Stored("ToolBarOn").second, Dword(0));
}

TEST_F(FrameTest, BarsComeBackWhereTheyWereAndTheirPositionsAreSaved)
{
    Store("LegendPos", Placement(platform::ui::SW_SHOWNORMAL, {30, 40, 230, 240}));
    Store("SettingsPos", Placement(platform::ui::SW_SHOWNORMAL, {2000, 50, 2200, 250})); // off the screen
    Load();
    ASSERT_NE(frame->GetLegendBar(), nullptr);
    EXPECT_EQ(frame->GetLegendBar()->frameGeometry().topLeft(), QPoint(30, 40));
    const QPoint settingsAt = frame->GetSettingsBar()->frameGeometry().topLeft();
    EXPECT_NE(settingsAt, QPoint(2000, 50));
    Close();
    for (const auto& [name, at] : {std::pair{"LegendPos", QPoint(30, 40)}, std::pair{"SettingsPos", settingsAt}}) {
        const auto [type, bytes] = Stored(name);
        EXPECT_EQ(type, REG_BINARY) << name;
        WINDOWPLACEMENT placement;
        ASSERT_TRUE(platform::ui::ParsePlacement(bytes.data(), bytes.size(), placement)) << name;
        EXPECT_EQ(placement.length, 44u);
        EXPECT_EQ(QPoint(placement.rcNormalPosition.left, placement.rcNormalPosition.top), at) << name;
    }
}

// The legend and settings windows open inside the report area, clear of the
// frame's menus, tool bar and shortcut bar and of the report's title band,
// whether never placed or stored over them; a place the user chose inside the
// report area is kept, and each showing again leaves them where they are.
TEST_F(FrameTest, BarsOpenInsideTheReportAreaClearOfTheFramesBars)
{
    struct Case {
        const char* name;
        std::optional<Rect> stored; // the legend's stored place
        bool kept;                  // whether that place stays
    };
    const Case cases[] = {{"never placed", std::nullopt, false},
                          {"stored over the menus", Rect{0, 0, 200, 200}, false},
                          {"stored in the report area", Rect{500, 400, 700, 600}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) Store("LegendPos", Placement(platform::ui::SW_SHOWNORMAL, *c.stored));
        Load();
        frame->showMaximized();
        QApplication::processEvents();
        const CViewOnScreen* view = ShowReportView();
        QWidget* area = frame->centralWidget();
        ASSERT_NE(area, nullptr);
        const QRect report(area->mapToGlobal(QPoint(0, 0)), area->size());
        std::vector<QRect> frameBars = {QRect(frame->menuBar()->mapToGlobal(QPoint(0, 0)), frame->menuBar()->size())};
        if (QWidget* tools = frame->GetToolBar(); tools && tools->isVisible())
            frameBars.emplace_back(tools->mapToGlobal(QPoint(0, 0)), tools->size());
        for (int round = 0; round < 2; ++round) {
            // The second round: the bars shown again, as for the next report.
            if (round == 1)
                for (UINT toggle : {ID_TOGGLE_LEGEND_BAR, ID_TOGGLE_SETTINGS_BAR}) {
                    frame->OnCommand(toggle);
                    frame->OnCommand(toggle);
                }
            for (QWidget* bar : {static_cast<QWidget*>(frame->GetLegendBar()),
                                 static_cast<QWidget*>(frame->GetSettingsBar())}) {
                const QRect place(bar->pos(), bar->frameGeometry().size());
                EXPECT_TRUE(report.contains(place)) << round;
                for (const QRect& covered : frameBars) EXPECT_FALSE(place.intersects(covered)) << round;
            }
            if (c.kept) {
                EXPECT_EQ(frame->GetLegendBar()->pos(), QPoint(c.stored->left, c.stored->top)) << round;
            }
            const QRect legend(frame->GetLegendBar()->pos(), frame->GetLegendBar()->frameGeometry().size());
            const QRect settings(frame->GetSettingsBar()->pos(), frame->GetSettingsBar()->frameGeometry().size());
            if (!c.kept) {
                EXPECT_FALSE(legend.intersects(settings)) << round;
            }
            const QRect band = TitleBand(*view);
            EXPECT_FALSE(band.isEmpty());
            EXPECT_FALSE(legend.intersects(band)) << round;
            EXPECT_FALSE(settings.intersects(band)) << round;
        }
        frame->hide();
        frame.reset();
    }
}

// Each graph report shows the legend and settings windows at their real
// size (their pages' sizes) inside the report area below its title band
// without one covering the other, from the first report after start-up on,
// also on a frame reaching past the primary desktop's right edge; showing
// them leaves the keyboard with the main window, so its menus stay reachable
// by keys.
TEST_F(FrameTest, ReportsShowTheBarsAtTheirRealSizeInsideTheReportAreaAndLeaveTheFocusWithTheFrame)
{
    using sheet_testing::World;
    struct Desktop {
        const char* name;
        int width; // the primary desktop's width
    };
    const Desktop desktops[] = {{"desktop wider than the frame", 1024},
                                {"frame reaching a little past the primary desktop", 670}};
    struct Case {
        const char* name;
        QSize legend;   // the legend page's size
        QSize settings; // the settings page's size
    };
    const Case cases[] = {{"first report after start-up", {160, 220}, {315, 255}},
                          {"a later report with larger pages", {200, 300}, {340, 280}},
                          {"a later report with smaller pages", {120, 90}, {150, 100}},
                          {"pages too wide to stand side by side", {250, 150}, {650, 200}}};
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        World().Reset();
        sheet_testing::RegisterTestPages();
        Screen(desktop.width, 768);
        Load();
        frame->showMaximized();
        QApplication::processEvents();
        frame->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(frame->GetLegendBar()->isHidden());
        ASSERT_EQ(QApplication::activeWindow(), frame.get());
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            // Pages 0 and 1 take turns as the legend and settings pages of successive reports.
            const std::size_t legendPage = i % 2, settingsPage = 1 - i % 2;
            World().scripts[legendPage].size = {c.legend.width(), c.legend.height()};
            World().scripts[settingsPage].size = {c.settings.width(), c.settings.height()};
            const CViewOnScreen* view = ShowGraphReport(legendPage, settingsPage);

            const QRect area(frame->centralWidget()->mapToGlobal(QPoint(0, 0)), frame->centralWidget()->size());
            QWidget* legendBar = frame->GetLegendBar();
            QWidget* settingsBar = frame->GetSettingsBar();
            ASSERT_TRUE(legendBar->isVisible());
            ASSERT_TRUE(settingsBar->isVisible());
            EXPECT_EQ(legendBar->size(), c.legend);
            EXPECT_EQ(settingsBar->size(), c.settings);
            const QRect legend(legendBar->pos(), legendBar->frameGeometry().size());
            const QRect settings(settingsBar->pos(), settingsBar->frameGeometry().size());
            EXPECT_TRUE(area.contains(legend)) << "legend at " << legend.x() << "," << legend.y();
            EXPECT_TRUE(area.contains(settings)) << "settings at " << settings.x() << "," << settings.y();
            EXPECT_FALSE(legend.intersects(settings));
            const QRect band = TitleBand(*view);
            EXPECT_FALSE(band.isEmpty());
            EXPECT_FALSE(legend.intersects(band)) << "legend at " << legend.y() << ", band to " << band.bottom();
            EXPECT_FALSE(settings.intersects(band)) << "settings at " << settings.y() << ", band to " << band.bottom();
            const QWidget* active = QApplication::activeWindow();
            const char* activeName = active == settingsBar ? "settings" : active == legendBar ? "legend" : "other";
            EXPECT_EQ(active, frame.get()) << activeName;
            EXPECT_FALSE(legendBar->isAncestorOf(QApplication::focusWidget()));
            EXPECT_FALSE(settingsBar->isAncestorOf(QApplication::focusWidget()));
        }
        frame->hide();
        frame.reset();
        context.pMainFrame = nullptr;
    }
    World().Reset();
}

// The windows follow the report area on any monitor: on a second monitor
// they stay in the report area there, and one the desktop check brought back
// from past the monitor's edge still follows the report area once the frame
// moves back, as no place of the user's.
TEST_F(FrameTest, BarsFollowTheReportAreaOnAnyMonitorAndAfterTheDesktopCheckBroughtThemBack)
{
    using platform::gdi::RECT;
    using sheet_testing::World;
    struct Case {
        const char* name;
        std::vector<RECT> monitors;
        QPoint at;   // where the frame is when the report opens
        QPoint then; // where it is moved next
    };
    const Case cases[] = {
        {"frame on the second monitor", {{0, 0, 1024, 768}, {1024, 0, 2048, 768}}, {1100, 40}, {1100, 40}},
        {"frame reaching past the only monitor, then moved back", {{0, 0, 1024, 768}}, {600, 40}, {20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World().Reset();
        sheet_testing::RegisterTestPages();
        platform::gdi::SetMonitorRects(c.monitors);
        World().scripts[0].size = {160, 220};
        World().scripts[1].size = {315, 255};
        Load();
        frame->showNormal();
        frame->setGeometry(QRect(c.at, QSize(c_minFrameWidth, c_minFrameHeight)));
        QApplication::processEvents();
        const CViewOnScreen* view = ShowGraphReport(0, 1);
        frame->move(c.then);
        QApplication::processEvents();

        const QRect area(frame->centralWidget()->mapToGlobal(QPoint(0, 0)), frame->centralWidget()->size());
        const QRect band = TitleBand(*view);
        for (CDlgPropertySheet* bar : {static_cast<CDlgPropertySheet*>(frame->GetLegendBar()),
                                       static_cast<CDlgPropertySheet*>(frame->GetSettingsBar())}) {
            ASSERT_TRUE(bar->isVisible());
            const QRect place(bar->pos(), bar->frameGeometry().size());
            EXPECT_TRUE(area.contains(place)) << "at " << place.x() << "," << place.y() << " in " << area.x() << ".."
                                              << area.right();
            EXPECT_FALSE(place.intersects(band));
            EXPECT_FALSE(bar->PlacedByUser());
        }
        frame->hide();
        frame.reset();
        context.pMainFrame = nullptr;
    }
    World().Reset();
}

// The settings window stands beside the legend in the legend's place; when
// the user took the legend elsewhere or switched it off, the settings window
// takes the place at the right itself, below the title band.
TEST_F(FrameTest, TheSettingsTakeTheLegendsPlaceWhenTheLegendIsElsewhereOrOff)
{
    using sheet_testing::World;
    struct Case {
        const char* name;
        std::function<void(CFrameOrvia&)> legend; // what the user does with the legend
        bool beside;                                // the settings stay beside the legend's place
    };
    const Case cases[] = {
        {"legend left where it is", [](CFrameOrvia&) {}, true},
        {"legend dragged away",
         [](CFrameOrvia& f) { f.GetLegendBar()->move(f.GetLegendBar()->pos() + QPoint(-300, 200)); }, false},
        {"legend switched off", [](CFrameOrvia& f) { f.OnCommand(ID_TOGGLE_LEGEND_BAR); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CViewOnScreen* view = ShowMaximisedOverAGraphReport();
        c.legend(*frame);
        // The frame is resized: the windows of the program's own placing follow.
        frame->showNormal();
        frame->setGeometry(QRect(QPoint(10, 30), QSize(c_minFrameWidth + 60, c_minFrameHeight)));
        QApplication::processEvents();
        const QRect area(frame->centralWidget()->mapToGlobal(QPoint(0, 0)), frame->centralWidget()->size());
        const QWidget* legendBar = frame->GetLegendBar();
        const QWidget* settingsBar = frame->GetSettingsBar();
        const QRect settings(settingsBar->pos(), settingsBar->frameGeometry().size());
        const int rightmost = area.x() + area.width() - settings.width();
        EXPECT_TRUE(area.contains(settings)) << "settings at " << settings.x() << "," << settings.y();
        EXPECT_FALSE(settings.intersects(TitleBand(*view)));
        if (c.beside) {
            EXPECT_LT(settings.x(), rightmost - legendBar->frameGeometry().width());
        } else {
            EXPECT_GT(settings.x(), rightmost - legendBar->frameGeometry().width()) << "at " << settings.x();
        }
        frame->hide();
        frame.reset();
        context.pMainFrame = nullptr;
    }
    World().Reset();
}

// F6 on the report hands the keyboard to its settings window, as between a
// window's panes; there Escape, F6 and Shift+F6 each hand it back, and an
// Alt+letter the page does not take opens the frame's menu of that letter.
TEST_F(FrameTest, F6ReachesTheReportSettingsAndEscapeOrF6LeadsBack)
{
    ShowMaximisedOverAGraphReport();
    frame->activateWindow();
    QWidget* settingsBar = frame->GetSettingsBar();
    ASSERT_TRUE(settingsBar->isVisible());
    const auto activeIs = [](const QWidget* window) {
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000);
    };
    ASSERT_TRUE(activeIs(frame.get()));
    const auto press = [](QKeyCombination key) {
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(at, key.key(), key.keyboardModifiers());
    };
    for (const QKeyCombination back :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::Key_F6), QKeyCombination(Qt::SHIFT | Qt::Key_F6)}) {
        SCOPED_TRACE(QKeySequence(back).toString().toStdString());
        press(QKeyCombination(Qt::Key_F6));
        EXPECT_TRUE(activeIs(settingsBar));
        press(back);
        EXPECT_TRUE(activeIs(frame.get()));
    }
    press(QKeyCombination(Qt::Key_F6));
    ASSERT_TRUE(activeIs(settingsBar));
    press(QKeyCombination(Qt::ALT | Qt::Key_V));
    QAction* viewMenu = nullptr;
    for (QAction* menu : frame->menuBar()->actions())
        if (QKeySequence::mnemonic(menu->text()) == QKeySequence(Qt::ALT | Qt::Key_V)) viewMenu = menu;
    ASSERT_NE(viewMenu, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == viewMenu->menu(); }, 2000));
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    frame->hide();
    frame.reset();
    context.pMainFrame = nullptr;
    sheet_testing::World().Reset();
}

TEST_F(FrameTest, TogglesFlipTheirBarsAndCheckMarks)
{
    Load();
    EXPECT_EQ(Update(ID_TOGGLE_TOOL_BAR).Checked(), 1);
    EXPECT_EQ(Update(ID_TOGGLE_TOOL_BAR).Enabled(), true);
    frame->OnCommand(ID_TOGGLE_TOOL_BAR);
    EXPECT_TRUE(frame->GetToolBar()->isHidden());
    EXPECT_EQ(Update(ID_TOGGLE_TOOL_BAR).Checked(), 0);
    // The update pass after the command set the menu item too.
    EXPECT_FALSE(MenuItem(ID_TOGGLE_TOOL_BAR)->isChecked());
    frame->OnCommand(ID_TOGGLE_TOOL_BAR);
    EXPECT_FALSE(frame->GetToolBar()->isHidden());
    EXPECT_TRUE(MenuItem(ID_TOGGLE_TOOL_BAR)->isChecked());

    EXPECT_EQ(Update(ID_TOGGLE_LEGEND_BAR).Checked(), 1);
    frame->OnCommand(ID_TOGGLE_LEGEND_BAR);
    EXPECT_FALSE(frame->IsLegendOn());
    EXPECT_EQ(Update(ID_TOGGLE_LEGEND_BAR).Checked(), 0);
    frame->OnCommand(ID_TOGGLE_SETTINGS_BAR);
    EXPECT_FALSE(frame->IsSettingsOn());
    EXPECT_EQ(Update(ID_TOGGLE_SETTINGS_BAR).Checked(), 0);
}

TEST_F(FrameTest, AutoImportFollowsItsFlagAndMeterCommandsStayAvailable)
{
    Load();
    EXPECT_EQ(Update(32861).Enabled(), true);
    frame->EnableAutoImport(false);
    EXPECT_EQ(Update(32861).Enabled(), false);
    EXPECT_TRUE(frame->HasCommandHandler(32787));
    EXPECT_TRUE(frame->HasCommandHandler(32788));
}

TEST_F(FrameTest, F1OnAMenuItemOpensItsTopic)
{
    Load();
    platform::help::HelpRecorder help;
    QAction* item = MenuItem(ID_TOGGLE_TOOL_BAR);
    ASSERT_NE(item, nullptr);
    QMenu* popup = nullptr;
    for (QAction* action : frame->menuBar()->actions())
        if (action->menu() && action->menu()->actions().contains(item)) popup = action->menu();
    ASSERT_NE(popup, nullptr);
    popup->setActiveAction(item);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(popup, &f1);
    ASSERT_EQ(help.Calls().size(), 1u);
    EXPECT_EQ(help.Calls()[0].command, platform::help::HelpCommand::Context);
    EXPECT_EQ(help.Calls()[0].context, 0x10000u + 32780u);
    EXPECT_TRUE(help.Calls()[0].file.ends_with("VelBeaconENU.hlp")) << help.Calls()[0].file;

    // An item outside the help range opens nothing of its own.
    help.Clear();
    popup->setActiveAction(nullptr);
    QApplication::sendEvent(popup, &f1);
    EXPECT_TRUE(help.Calls().empty());
}

TEST_F(FrameTest, AFrameThatCannotLoadRaisesTheFailingCode)
{
    // The user key is not open: the registry's code, not 0.
    S_APP_CONTEXT bare;
    bare.hResources = bundle.get();
    bare.hErrorModule = context.hErrorModule;
    CFrameOrvia unregistered(&bare);
    EXPECT_EQ(Raised<ExResources>([&] { unregistered.LoadFrame(); }), E_GEN_KEY_FAILED_OPEN);
    EXPECT_NE(Log().find("IDR_MAINFRAME\tERROR: LoadFrame - failed."), std::string::npos) << Log();
    EXPECT_NE(Log().find("ExRegistry in CFrameOrvia::OnCreate"), std::string::npos) << Log();

    // A bundle without the menu: E_FAIL.
    CFrameOrvia missing(&context);
    EXPECT_EQ(Raised<ExResources>([&] { missing.LoadFrame(999); }), E_FAIL);
}

} // namespace
