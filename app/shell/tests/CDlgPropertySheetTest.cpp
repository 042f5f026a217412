// The report settings and legend windows show the active report view's page:
// each view's page is created once and parked while another view is active,
// a dirty page is applied at once, a window without a page stays hidden, a
// window fitted to its page comes back onto the desktop, and the system
// menu's Close asks the frame to switch the bar off.
#include "app/shell/sheets/CDlgLegend.h"
#include "app/shell/sheets/CDlgReportSettings.h"

#include "SheetDoubles.h"
#include "VelBeaconBundle.h"
#include "WidgetApplicationFirst.h"

#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/Monitors.h"
#include "platform/ui/CView.h"
#include "platform/ui/CommandMessages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using platform::com::ComError;
using platform::com::ComObject;
using platform::com::ComPtr;
using sheet_testing::kPageClasses;
using sheet_testing::PlainObject;
using sheet_testing::TestPage;
using sheet_testing::TestReport;
using sheet_testing::World;

namespace {

constexpr UINT SW_HIDE = CDlgPropertySheet::SW_HIDE;
constexpr UINT SW_SHOW = CDlgPropertySheet::SW_SHOW;

class TestView : public platform::ui::CView {
public:
    void OnDraw(platform::gdi::CDC*) override {}
};

// The main frame as the windows see it: it keeps the commands it receives.
class RecordingFrame : public QWidget {
public:
    std::vector<UINT> commands;

protected:
    bool event(QEvent* event) override
    {
        if (const auto id = platform::ui::CommandOf(*event)) {
            commands.push_back(*id);
            platform::ui::SetCommandResult(*event, true);
            return true;
        }
        return QWidget::event(event);
    }
};

enum class Kind { Legend, Settings };

const char* Name(Kind kind) { return kind == Kind::Legend ? "legend" : "settings"; }

class CDlgPropertySheetTest : public WidgetApplicationFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        World().Reset();
        sheet_testing::RegisterTestPages();
        bundle = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(bundle, nullptr);
        context.lcid = 2057;
        context.hResources = bundle.get();
        platform::gdi::DeviceCaps desktop;
        desktop.horzRes = 1024;
        desktop.vertRes = 768;
        platform::gdi::SetScreenDeviceCaps(desktop);
    }
    void TearDown() override
    {
        platform::gdi::SetMonitorRects(std::nullopt);
        platform::gdi::SetScreenDeviceCaps(std::nullopt);
        World().Reset();
    }

    std::unique_ptr<CDlgPropertySheet> MakeSheet(Kind kind)
    {
        std::unique_ptr<CDlgPropertySheet> sheet;
        if (kind == Kind::Legend)
            sheet = std::make_unique<CDlgLegend>(&context, &frame);
        else
            sheet = std::make_unique<CDlgReportSettings>(&context, &frame);
        EXPECT_TRUE(sheet->Create());
        return sheet;
    }
    // A report naming page `page` (or none for -1) as both its legend and its settings page.
    static ComPtr<ComObject<TestReport>> MakeReport(const std::string& name, int page)
    {
        ComObject<TestReport>* report = nullptr;
        EXPECT_EQ(ComObject<TestReport>::Create(&report), S_OK);
        ComPtr<ComObject<TestReport>> held;
        held.Attach(report);
        report->name = name;
        if (page >= 0) {
            report->legendPages = {kPageClasses[std::size_t(page)], kPageClasses[2]};
            report->settingsPages = report->legendPages;
        }
        return held;
    }
    static void AddView(CDlgPropertySheet& sheet, TestView& view, IUnknown* report)
    {
        sheet.AddView(&view, std::vector<IUnknown*>{report});
    }
    // The first view shows report a with page 0, the second report b with page 1.
    void AddBothViews(CDlgPropertySheet& sheet)
    {
        AddView(sheet, first, a.Get());
        AddView(sheet, second, b.Get());
    }
    // The live page of class `number`; null when there is none.
    static TestPage* Page(int number)
    {
        for (TestPage* page : World().live)
            if (page->Number() == number) return page;
        return nullptr;
    }
    template <class Call>
    static HRESULT Raised(Call call)
    {
        try {
            call();
        } catch (const ComError& e) {
            return e.Code();
        }
        return S_OK;
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
    RecordingFrame frame;
    TestView first, second;
    ComPtr<ComObject<TestReport>> a = MakeReport("a", 0);
    ComPtr<ComObject<TestReport>> b = MakeReport("b", 1);
};

TEST_F(CDlgPropertySheetTest, EachWindowHasItsTemplateAndAsksForItsOwnPages)
{
    struct Case {
        Kind kind;
        unsigned templateId;
        const char* caption;
        const char* asked;
    };
    const Case cases[] = {
        {Kind::Legend, 1025, "Legend", "report: GetReportLegendPages"},
        {Kind::Settings, 1023, "Report Settings", "report: GetReportSettingsPages"},
    };
    for (const Case& c : cases) {
        World().Reset();
        auto sheet = MakeSheet(c.kind);
        EXPECT_EQ(sheet->GetTemplateId(), c.templateId);
        EXPECT_EQ(sheet->windowTitle().toStdString(), c.caption);
        EXPECT_TRUE(sheet->isHidden());
        auto report = MakeReport("report", 0);
        AddView(*sheet, first, report.Get());
        EXPECT_EQ(World().log, std::vector<std::string>{c.asked}) << Name(c.kind);
    }
}

TEST_F(CDlgPropertySheetTest, AReportWithoutPagesKeepsTheWindowHiddenAlthoughItIsOn)
{
    struct Case {
        const char* what;
        HRESULT pagesResult; // what the report answers when asked for pages
        bool onScreenReport; // false: an object that is no on-screen report
        HRESULT raised;      // what AddView passes on
    };
    const Case cases[] = {
        {"no pages", S_OK, true, S_OK},
        {"asking fails", E_OUTOFMEMORY, true, E_OUTOFMEMORY},
        {"no on-screen report", S_OK, false, E_NOINTERFACE},
    };
    for (Kind kind : {Kind::Legend, Kind::Settings}) {
        for (const Case& c : cases) {
            World().Reset();
            auto sheet = MakeSheet(kind);
            ASSERT_EQ(sheet->SetVisible(SW_SHOW), TRUE);
            auto report = MakeReport("report", -1);
            report->pagesResult = c.pagesResult;
            ComObject<PlainObject>* plain = nullptr;
            ASSERT_EQ(ComObject<PlainObject>::Create(&plain), S_OK);
            ComPtr<ComObject<PlainObject>> heldPlain;
            heldPlain.Attach(plain);
            IUnknown* object = c.onScreenReport ? static_cast<IUnknown*>(report.Get()) : plain;

            EXPECT_EQ(Raised([&] { AddView(*sheet, first, object); }), c.raised) << Name(kind) << ": " << c.what;
            sheet->ShowView(&first);
            EXPECT_TRUE(sheet->isHidden()) << Name(kind) << ": " << c.what;
            EXPECT_FALSE(sheet->HasPages()) << Name(kind) << ": " << c.what;
            EXPECT_EQ(sheet->CurrentState(), CDlgPropertySheet::PS_NO_PAGES) << Name(kind) << ": " << c.what;
            EXPECT_TRUE(World().live.empty()) << Name(kind) << ": " << c.what;
        }
    }
}

TEST_F(CDlgPropertySheetTest, TwoViewsKeepBothPagesEachCreatedOnceTheHiddenOneParked)
{
    auto sheet = MakeSheet(Kind::Legend);
    World().scripts[1].size = {200, 100};
    AddBothViews(*sheet);
    EXPECT_FALSE(sheet->HasPages()); // no view active yet
    sheet->SetVisible(SW_SHOW);
    EXPECT_TRUE(sheet->isHidden());

    World().log.clear();
    sheet->ShowView(&first);
    // Created parked, then fitted and shown at the window's origin.
    const std::vector<std::string> created = {
        "page 0: created",
        "page 0: SetObjects 1",
        "page 0: SetPageSite site",
        "page 0: GetPageInfo",
        "page 0: Activate 500,500,620,580 modal",
        "page 0: Show 5",
        "page 0: GetPageInfo",
        "page 0: Move 0,0,120,80",
        "page 0: Move 0,0,120,80",
        "page 0: Show 5",
    };
    EXPECT_EQ(World().log, created);
    TestPage* pageA = Page(0);
    ASSERT_NE(pageA, nullptr);
    ASSERT_EQ(pageA->Objects().size(), 1u);
    EXPECT_EQ(pageA->Objects()[0].Get(), static_cast<IUnknown*>(a.Get()));
    EXPECT_EQ(pageA->Site(), sheet->GetPageSite());
    EXPECT_EQ(pageA->Widget()->parentWidget(), sheet.get());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->HasPages());
    EXPECT_EQ(sheet->size(), QSize(120, 80));

    sheet->ShowView(&second);
    TestPage* pageB = Page(1);
    ASSERT_NE(pageB, nullptr);
    EXPECT_EQ(pageA->Widget()->geometry(), QRect(500, 500, 120, 80));
    EXPECT_EQ(pageB->Widget()->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(sheet->size(), QSize(200, 100));

    sheet->ShowView(&first);
    EXPECT_EQ(World().created[0], 1);
    EXPECT_EQ(World().created[1], 1);
    EXPECT_EQ(World().created[2], 0); // only the first page a report names
    EXPECT_EQ(pageB->Widget()->geometry(), QRect(500, 500, 200, 100));
    EXPECT_EQ(pageA->Widget()->geometry(), QRect(0, 0, 120, 80));
    EXPECT_EQ(sheet->size(), QSize(120, 80));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->SiteReferences(), 2u);

    sheet->ShowView(nullptr);
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_FALSE(sheet->HasPages());
    EXPECT_EQ(pageA->Widget()->geometry(), QRect(500, 500, 120, 80));
}

TEST_F(CDlgPropertySheetTest, ADirtyPageIsAppliedAtOnceAndItsFailureIsTheAnswer)
{
    struct Case {
        DWORD flags;
        HRESULT applyResult;
        bool applied;
        HRESULT answer;
    };
    const Case cases[] = {
        {PROPPAGESTATUS_DIRTY, S_OK, true, S_OK},
        {PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE, S_OK, true, S_OK},
        {PROPPAGESTATUS_VALIDATE, S_OK, false, S_OK},
        {PROPPAGESTATUS_CLEAN, S_OK, false, S_OK},
        {PROPPAGESTATUS_DIRTY, E_FAIL, true, E_FAIL},
        {PROPPAGESTATUS_DIRTY, HRESULT(0x8004020F), true, HRESULT(0x8004020F)},
    };
    for (Kind kind : {Kind::Legend, Kind::Settings}) {
        for (const Case& c : cases) {
            World().Reset();
            World().scripts[0].applyResult = c.applyResult;
            auto sheet = MakeSheet(kind);
            auto report = MakeReport("report", 0);
            AddView(*sheet, first, report.Get());
            sheet->ShowView(&first);
            World().log.clear();
            EXPECT_EQ(Page(0)->Site()->OnStatusChange(c.flags), c.answer) << Name(kind) << " " << c.flags;
            EXPECT_EQ(World().Lines("page 0: Apply").size(), c.applied ? 1u : 0u) << Name(kind) << " " << c.flags;
        }
    }
}

TEST_F(CDlgPropertySheetTest, ALegendGrownByItsApplyResizesTheWindow)
{
    struct Case {
        Kind kind;
        QSize after;
    };
    const Case cases[] = {
        {Kind::Legend, QSize(180, 140)},
        {Kind::Settings, QSize(120, 80)}, // the settings window only applies
    };
    for (const Case& c : cases) {
        World().Reset();
        World().scripts[0].sizeAfterApply = {180, 140};
        auto sheet = MakeSheet(c.kind);
        auto report = MakeReport("report", 0);
        AddView(*sheet, first, report.Get());
        sheet->ShowView(&first);
        sheet->SetVisible(SW_SHOW);
        ASSERT_EQ(sheet->size(), QSize(120, 80));
        EXPECT_EQ(Page(0)->Site()->OnStatusChange(PROPPAGESTATUS_DIRTY), S_OK);
        EXPECT_EQ(sheet->size(), c.after) << Name(c.kind);
        EXPECT_EQ(Page(0)->Widget()->geometry(), QRect(QPoint(0, 0), c.after)) << Name(c.kind);
        EXPECT_TRUE(sheet->isVisible());
    }
}

// Each time it is fitted, a window on any monitor stays where it is; one off
// every monitor comes back onto the nearest, and that pull-back is the
// program's own placing, not the user's, whose moves still count as theirs.
TEST_F(CDlgPropertySheetTest, AWindowWhollyOffEveryMonitorIsBroughtBackOntoTheNearestWhenFitted)
{
    using platform::gdi::RECT;
    struct Case {
        const char* where;
        QPoint from;
        QPoint to;
    };
    struct Desktop {
        const char* name;
        std::optional<std::vector<RECT>> monitors; // none: the one screen of the fixture
        std::vector<Case> cases;
    };
    // The window is 100 x 80. Each allowed area ends 30 pixels above its
    // monitor's bottom.
    const Desktop desktops[] = {
        {"one screen of 1024 x 768 (the area ends at 738)",
         std::nullopt,
         {
             {"inside", {300, 200}, {300, 200}},
             {"partly left", {-60, 200}, {-60, 200}},
             {"partly below the area", {300, 700}, {300, 700}},
             {"in the bottom strip's first row", {300, 737}, {300, 737}},
             {"left", {-100, 200}, {0, 200}},
             {"left and below", {-150, 900}, {0, 658}},
             {"right", {1024, 200}, {924, 200}},
             {"right and below", {1200, 738}, {924, 658}},
             {"above", {300, -80}, {300, 0}},
             {"above and partly right", {980, -300}, {924, 0}},
             {"above and partly left", {-20, -300}, {0, 0}},
             {"below", {300, 738}, {300, 658}},
             {"below and partly right", {1000, 800}, {924, 658}},
             {"below and partly left", {-30, 800}, {0, 658}},
         }},
        {"the primary of 1024 x 768, a second of 1280 x 1024 to its right 100 pixels higher, a third of 800 x 600 "
         "to its left",
         std::vector<RECT>{{0, 0, 1024, 768}, {1024, -100, 2304, 924}, {-800, 0, 0, 600}},
         {
             {"on the second monitor", {1500, 700}, {1500, 700}},
             {"on the second monitor above the primary", {1500, -90}, {1500, -90}},
             {"on the third monitor", {-700, 300}, {-700, 300}},
             {"right of the second", {2400, 300}, {2204, 300}},
             {"below the second", {1500, 900}, {1500, 814}},
             {"left of the third", {-1000, 100}, {-800, 100}},
             {"below the third", {-500, 650}, {-500, 490}},
             {"above the primary", {300, -200}, {300, 0}},
         }},
    };
    World().scripts[0].size = {100, 80};
    auto sheet = MakeSheet(Kind::Legend);
    auto report = MakeReport("report", 0);
    AddView(*sheet, first, report.Get());
    sheet->ShowView(&first);
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        platform::gdi::SetMonitorRects(desktop.monitors);
        for (const Case& c : desktop.cases) {
            sheet->SetVisible(SW_HIDE);
            sheet->move(c.from);
            EXPECT_TRUE(sheet->PlacedByUser()) << c.where;
            sheet->SetVisible(SW_SHOW);
            EXPECT_EQ(sheet->pos(), c.to) << c.where;
            EXPECT_EQ(sheet->size(), QSize(100, 80)) << c.where;
            EXPECT_EQ(sheet->PlacedByUser(), c.from == c.to) << c.where;
        }
    }
}

// The program's place stays the program's when a window manager framing the
// window shifts it by the frame's edges; a move beyond them is the user's.
TEST_F(CDlgPropertySheetTest, APlaceShiftedOnlyByTheWindowFrameIsStillTheProgramsOwn)
{
    World().scripts[0].size = {100, 80};
    auto sheet = MakeSheet(Kind::Legend);
    auto report = MakeReport("report", 0);
    AddView(*sheet, first, report.Get());
    sheet->ShowView(&first);
    sheet->SetVisible(SW_SHOW);
    QCoreApplication::processEvents();
    const QSize edges = sheet->frameGeometry().size() - sheet->size();
    struct Case {
        const char* name;
        QPoint shift;
        bool user;
    };
    const Case cases[] = {{"not moved", {0, 0}, false},
                          {"shifted by the frame's edges", {edges.width(), edges.height()}, false},
                          {"shifted back up and left by them", {-edges.width(), -edges.height()}, false},
                          {"moved a little farther", {0, edges.height() + 1}, true},
                          {"dragged away", {-150, 90}, true}};
    for (const Case& c : cases) {
        sheet->PlaceAt({300, 200});
        sheet->move(sheet->pos() + c.shift);
        EXPECT_EQ(sheet->PlacedByUser(), c.user) << c.name;
    }
}

TEST_F(CDlgPropertySheetTest, CloseAsksTheFrameToSwitchTheBarOff)
{
    struct Case {
        Kind kind;
        UINT command;
        bool sent; // delivered before Close returns; else posted
    };
    const Case cases[] = {
        {Kind::Legend, 32783, false},
        {Kind::Settings, 32782, true},
    };
    for (const Case& c : cases) {
        frame.commands.clear();
        auto sheet = MakeSheet(c.kind);
        auto report = MakeReport("report", 0);
        AddView(*sheet, first, report.Get());
        sheet->ShowView(&first);
        sheet->SetVisible(SW_SHOW);
        sheet->close();
        EXPECT_EQ(frame.commands, c.sent ? std::vector<UINT>{c.command} : std::vector<UINT>{}) << Name(c.kind);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.commands, std::vector<UINT>{c.command}) << Name(c.kind);
        EXPECT_TRUE(sheet->isVisible()) << Name(c.kind); // the frame's command hides it
    }
}

TEST_F(CDlgPropertySheetTest, TheSiteGivesTheLocaleAndDeclinesTheRest)
{
    auto sheet = MakeSheet(Kind::Settings);
    IPropertyPageSite* site = sheet->GetPageSite();
    LCID lcid = 0;
    EXPECT_EQ(site->GetLocaleID(nullptr), E_POINTER);
    EXPECT_EQ(site->GetLocaleID(&lcid), S_OK);
    EXPECT_EQ(lcid, 2057u);
    IUnknown* container = site;
    EXPECT_EQ(site->GetPageContainer(&container), E_NOTIMPL);
    EXPECT_EQ(container, nullptr);
    EXPECT_EQ(site->TranslateAccelerator(nullptr), E_NOTIMPL);
    EXPECT_EQ(site->OnStatusChange(PROPPAGESTATUS_DIRTY), S_OK); // no page to apply

    void* object = nullptr;
    EXPECT_EQ(site->QueryInterface(IPropertyPageSite::Iid, &object), S_OK);
    EXPECT_EQ(object, site);
    EXPECT_EQ(site->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, site);
    EXPECT_EQ(sheet->SiteReferences(), 2u);
    site->Release();
    site->Release();
    EXPECT_EQ(site->QueryInterface(IPropertyPage::Iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(sheet->SiteReferences(), 0u);
}

TEST_F(CDlgPropertySheetTest, SetVisibleTakesOnlyShowAndHide)
{
    struct Case {
        UINT command;
        BOOL result;
        bool visibleAfterwards; // from a visible window
    };
    const Case cases[] = {
        {SW_SHOW, TRUE, true}, {SW_HIDE, TRUE, false}, {1, FALSE, true},
        {3, FALSE, true},      {9, FALSE, true},       {0xFFFFFFFFu, FALSE, true},
    };
    auto sheet = MakeSheet(Kind::Legend);
    auto report = MakeReport("report", 0);
    AddView(*sheet, first, report.Get());
    sheet->ShowView(&first);
    for (const Case& c : cases) {
        for (bool shown : {true, false}) {
            sheet->SetVisible(shown ? SW_SHOW : SW_HIDE);
            World().log.clear();
            EXPECT_EQ(sheet->SetVisible(c.command), c.result) << c.command;
            const bool expected = c.result ? c.visibleAfterwards : shown;
            EXPECT_EQ(sheet->isVisible(), expected) << c.command << " from " << shown;
            if (!c.result) {
                EXPECT_TRUE(World().log.empty()) << c.command;
            }
        }
    }
}

TEST_F(CDlgPropertySheetTest, RemovingTheCurrentViewHidesTheWindowAndLetsItsPageGo)
{
    auto sheet = MakeSheet(Kind::Legend);
    AddBothViews(*sheet);
    sheet->ShowView(&second);
    sheet->ShowView(&first);
    sheet->SetVisible(SW_SHOW);
    ASSERT_TRUE(sheet->isVisible());

    World().log.clear();
    sheet->RemoveView(&first);
    const std::vector<std::string> gone = {"page 0: Deactivate", "page 0: SetPageSite null", "page 0: released"};
    EXPECT_EQ(World().log, gone);
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_FALSE(sheet->HasPages());
    EXPECT_EQ(Page(0), nullptr);
    EXPECT_EQ(sheet->SiteReferences(), 1u); // the other view's page

    sheet->RemoveView(&first); // already gone: nothing
    sheet->ShowView(&second);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(World().created[1], 1);
}

TEST_F(CDlgPropertySheetTest, ClosingTheWindowLetsEveryPageGo)
{
    auto sheet = MakeSheet(Kind::Settings);
    AddBothViews(*sheet);
    sheet->ShowView(&first);
    sheet->ShowView(&second);
    ASSERT_EQ(World().live.size(), 2u);
    sheet.reset();
    EXPECT_TRUE(World().live.empty());
    EXPECT_EQ(World().Lines("page 0: Deactivate").size(), 1u);
    EXPECT_EQ(World().Lines("page 1: Deactivate").size(), 1u);
}

TEST_F(CDlgPropertySheetTest, AddingAViewAgainReplacesItsPage)
{
    auto sheet = MakeSheet(Kind::Legend);
    AddView(*sheet, first, a.Get());
    sheet->ShowView(&first);
    ASSERT_NE(Page(0), nullptr);
    AddView(*sheet, first, b.Get());
    EXPECT_EQ(Page(0), nullptr);
    EXPECT_EQ(sheet->CurrentState(), CDlgPropertySheet::PS_LISTED);
    sheet->ShowView(&first);
    ASSERT_NE(Page(1), nullptr);
    EXPECT_EQ(Page(1)->Objects()[0].Get(), static_cast<IUnknown*>(b.Get()));
}

TEST_F(CDlgPropertySheetTest, APageThatCannotBeMadeIsPassedOnAndLetGo)
{
    struct Case {
        const char* what;
        std::function<void(TestReport&)> script;
        HRESULT raised;
    };
    const Case cases[] = {
        {"class not registered",
         [](TestReport& r) { r.legendPages = {"{5A1E0C01-4B3D-4E51-9C7A-2F4D6E8A0BFF}"_guid}; }, REGDB_E_CLASSNOTREG},
        {"activation fails", [](TestReport&) { World().scripts[0].activateResult = E_OUTOFMEMORY; }, E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        World().Reset();
        auto sheet = MakeSheet(Kind::Legend);
        auto report = MakeReport("report", 0);
        c.script(*report.Get());
        AddView(*sheet, first, report.Get());
        EXPECT_EQ(Raised([&] { sheet->ShowView(&first); }), c.raised) << c.what;
        EXPECT_TRUE(World().live.empty()) << c.what;
        EXPECT_EQ(sheet->SiteReferences(), 0u) << c.what;
        EXPECT_EQ(sheet->CurrentState(), CDlgPropertySheet::PS_LISTED) << c.what;
        EXPECT_TRUE(sheet->isHidden()) << c.what;
    }
}

} // namespace
