// Custom screens, My Shortcuts and the shortcut bar with the real frame and
// navigation offscreen on a database of each test's own: the groups from the
// stored reports and shortcuts, rows that no longer fit skipped at start,
// clicks and drags in the bar, its toggle, saving the active screen under a
// name and deleting a custom screen, and the end of the command ids.
#include "NavigationFixture.h"

#include "app/shell/screens/CDbScreen.h"
#include "app/shell/navigation/CDlgCreateCustomReport.h"
#include "app/shell/bars/COrvListCtrl.h"
#include "app/shell/bars/COrvShortcutBar.h"
#include "app/shell/bars/CWndShortcutBar.h"
#include "app/shell/navigation/ExNavigation.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CPelMEdit.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Bstr.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CommandUpdate.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/PopupMenus.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace navigation_testing;
using namespace VELORVIADATALib;
using platform::com::ComPtr;

constexpr const char* kTrendClsid = "{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}";
constexpr const char* kLogbookClsid = "{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}";
constexpr const char* kAverageDayClsid = "{C9324629-43BD-11D4-82B5-0000C0445AE9}";
constexpr UINT kTrend = 32828, kAverageDay = 32829, kFirstCustom = ID_CUSTOM_REPORT_FIRST;

// Chooses one command of each context menu the bar opens.
class MenuChoice : public platform::ui::PopupMenuRunner {
public:
    QAction* Track(QMenu& menu, const QPoint&) override
    {
        emit menu.aboutToShow();
        for (QAction* action : menu.actions())
            if (platform::ui::CommandId(action) == choose) return action;
        return nullptr;
    }
    unsigned choose = 0;
};

class CustomScreens : public Navigation {
protected:
    void SetUp() override
    {
        Navigation::SetUp();
        if (HasFatalFailure()) return;
        platform::ui::SetPopupMenuRunner(menus);
    }
    void TearDown() override
    {
        platform::ui::SetPopupMenuRunner(nullptr);
        Navigation::TearDown();
    }

    ComPtr<IReports> Reports()
    {
        ComPtr<IReports> reports;
        EXPECT_EQ(systemData.As(reports), S_OK);
        return reports;
    }
    ComPtr<IMyOrvia> MyOrvia()
    {
        ComPtr<IMyOrvia> myOrvia;
        EXPECT_EQ(systemData.As(myOrvia), S_OK);
        return myOrvia;
    }
    // Stores a custom report of the control; its sequence.
    std::int16_t StoreCustom(const char* clsid, const char* name)
    {
        platform::com::Bstr guid(clsid), text(name), version("1.0"), settings("");
        _S_REPORT_INFO info{RPTGRP_CUSTOM, 0, guid.Get(), text.Get(), version.Get(), settings.Get()};
        EXPECT_EQ(Reports()->AddReport(&info), S_OK);
        return info.nSequence;
    }
    std::size_t StoredCustomReports()
    {
        _S_REPORT_INFO_MINI* minis = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(Reports()->GetAllReportsForGroup(RPTGRP_CUSTOM, &minis, &count), S_OK);
        for (std::int16_t i = 0; i < count; ++i) SysFreeString(minis[i].pszRptGUID);
        CoTaskMemFree(minis);
        return std::size_t(count);
    }
    void StoreShortcuts(const std::vector<_S_MY_ORVIA_ITEM>& items)
    {
        for (_S_MY_ORVIA_ITEM item : items) EXPECT_EQ(MyOrvia()->AddItem(&item), S_OK);
    }
    std::vector<_S_MY_ORVIA_ITEM> StoredShortcuts()
    {
        _S_MY_ORVIA_ITEM* items = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(MyOrvia()->GetAllItems(&items, &count), S_OK);
        std::vector<_S_MY_ORVIA_ITEM> stored(items, items + count);
        CoTaskMemFree(items);
        return stored;
    }
    // Starts with the one stored patient and shows the frame.
    void Start()
    {
        StoredPatientId("Able");
        ASSERT_TRUE(navigation->Startup(0));
        frame->show();
        QApplication::processEvents();
    }
    COrvListCtrl* List(int group) const { return frame->GetShortcutBar()->GetListCtrl(group); }
    std::vector<std::uint32_t> Ids(int group) const
    {
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < List(group)->GetItemCount(); ++i) ids.push_back(List(group)->GetItemData(i));
        return ids;
    }
    std::vector<std::string> Texts(int group) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < List(group)->GetItemCount(); ++i) texts.push_back(List(group)->GetItemText(i).toStdString());
        return texts;
    }
    std::vector<std::string> CustomNames() const
    {
        CScreens custom;
        navigation->GetScreens(custom, RPTGRP_CUSTOM);
        std::vector<std::string> names;
        for (const CScreen& screen : custom) names.push_back(screen.GetName());
        return names;
    }
    int Index(int group, std::uint32_t id) const
    {
        const auto ids = Ids(group);
        return int(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }
    QPoint At(int group, int item) const { return List(group)->IconRect(item).center(); }
    void Open(int group)
    {
        frame->GetShortcutBar()->SelectGroup(group);
        QApplication::processEvents();
    }
    std::size_t LogCount(const std::string& context) const
    {
        const std::string log = ErrorLog();
        std::size_t count = 0;
        for (auto at = log.find(context); at != std::string::npos; at = log.find(context, at + 1)) ++count;
        return count;
    }
    std::optional<bool> Enabled(UINT id)
    {
        platform::ui::CCmdUI ui(id);
        navigation->OnCmdMsg(id, platform::ui::CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.Enabled();
    }

    std::shared_ptr<MenuChoice> menus = std::make_shared<MenuChoice>();
};

TEST_F(CustomScreens, StartFillsTheGroupsFromTheScreensAndTheStoredShortcutsInOrder)
{
    const std::int16_t morning = StoreCustom(kTrendClsid, "Morning Trend");
    StoreCustom(kLogbookClsid, "evening logbook");
    StoreShortcuts({{0, MOI_STATIC, 0, 32827}, {0, MOI_DYNAMIC, 1, morning}, {0, MOI_STATIC, 2, 32787}});
    Start();

    EXPECT_EQ(Ids(0), (std::vector<std::uint32_t>{32823, 32787, 32824, 32825}));
    EXPECT_EQ(Ids(1), (std::vector<std::uint32_t>{32826, 32827, 32828, 32829, 32830, 32831, 32832}));
    EXPECT_EQ(Ids(2), (std::vector<std::uint32_t>{kFirstCustom, kFirstCustom + 1}));
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"Morning Trend", "evening logbook"}));
    EXPECT_EQ(Ids(3), (std::vector<std::uint32_t>{32827, kFirstCustom, 32787}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"Logbook", "Morning Trend", "Download Meter"}));
    // A custom screen looks like its report kind.
    CScreens all;
    navigation->GetScreens(all, RPTGRP_UNKNOWN);
    const CScreen* custom = all.Find(kFirstCustom, RPTGRP_CUSTOM);
    const CScreen* trend = all.Find(kTrend, RPTGRP_STANDARD);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->nNameId, trend->nNameId);
    EXPECT_EQ(custom->nBitmap1, trend->nBitmap1);
    EXPECT_EQ(custom->nSequence, morning);
    EXPECT_EQ(navigation->GetNextCustomCommandId(), kFirstCustom + 2);
}

TEST_F(CustomScreens, ABadStoredReportAndAStaleShortcutAreSkippedWithOneLogLineEachAndStayStored)
{
    StoreCustom(kTrendClsid, "Morning Trend");
    StoreCustom("{00000000-0000-0000-0000-000000000000}", "Gone Kind");
    StoreCustom(kLogbookClsid, "Evening Logbook");
    StoreShortcuts({{0, MOI_DYNAMIC, 0, 999}, {0, MOI_STATIC, 1, 32826}});
    Start();

    EXPECT_EQ(CustomNames(), (std::vector<std::string>{"Morning Trend", "Evening Logbook"}));
    EXPECT_EQ(Ids(2), (std::vector<std::uint32_t>{kFirstCustom, kFirstCustom + 1}));
    EXPECT_EQ(Ids(3), (std::vector<std::uint32_t>{32826}));
    EXPECT_EQ(LogCount("ExNavigation in CNavigation::AddCustomScreen"), 1u) << ErrorLog();
    EXPECT_EQ(LogCount("ExNavigation in CWndShortcutBar::RefreshMyShortcuts"), 1u) << ErrorLog();
    EXPECT_EQ(LogCount("ExNavigation in CNavigation::Startup"), 0u) << ErrorLog();
    EXPECT_EQ(StoredCustomReports(), 3u);
    EXPECT_EQ(StoredShortcuts().size(), 2u);
}

TEST_F(CustomScreens, CustomScreensPastTheLastCommandIdAreNotLoadedAndSaveAsIsDisabled)
{
    const int free = int(ID_CUSTOM_REPORT_LAST - ID_CUSTOM_REPORT_FIRST + 1);
    for (int i = 0; i < free + 2; ++i) StoreCustom(kTrendClsid, ("Trend " + std::to_string(i)).c_str());
    Start();

    CScreens custom;
    navigation->GetScreens(custom, RPTGRP_CUSTOM);
    EXPECT_EQ(custom.GetCount(), std::size_t(free));
    EXPECT_EQ(CustomNames().back(), "Trend " + std::to_string(free - 1));
    EXPECT_EQ(LogCount("ExNavigation in CNavigation::AddCustomScreen"), 2u);
    EXPECT_EQ(StoredCustomReports(), std::size_t(free + 2));
    navigation->DisplayScreen(kTrend);
    EXPECT_EQ(Enabled(ID_SAVE_AS_CUSTOM_REPORT), false);
}

TEST_F(CustomScreens, AClickOnAnItemShowsItsScreen)
{
    StoreCustom(kTrendClsid, "Morning Trend");
    Start();
    for (auto [group, id] : {std::pair{1, kAverageDay}, std::pair{2, kFirstCustom}}) {
        Open(group);
        QTest::mouseClick(List(group), Qt::LeftButton, {}, At(group, Index(group, id)));
        QApplication::processEvents();
        EXPECT_EQ(ActiveScreen(), id);
    }
}

TEST_F(CustomScreens, ADragInMyShortcutsStoresTheNewOrder)
{
    StoreShortcuts({{0, MOI_STATIC, 0, 32826}, {0, MOI_STATIC, 1, 32827}, {0, MOI_STATIC, 2, 32828}});
    Start();
    Open(3);
    QTest::mousePress(List(3), Qt::LeftButton, {}, At(3, 0));
    QTest::mouseMove(List(3), At(3, 2));
    QTest::mouseRelease(List(3), Qt::LeftButton, {}, At(3, 2));
    QTest::mouseMove(List(3), At(3, 0));

    const auto stored = StoredShortcuts();
    ASSERT_EQ(stored.size(), 3u);
    const std::int32_t ids[] = {32827, 32828, 32826};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].nId, ids[i]);
        EXPECT_EQ(stored[i].nOrder, i);
    }
    EXPECT_EQ(Ids(3), (std::vector<std::uint32_t>{32827, 32828, 32826}));
}

// A removal from the bar whose store the database refuses part way (after
// the first item's write) leaves every shortcut as stored, the bar showing
// them, and is told.
TEST_F(CustomScreens, AStoreOfShortcutsRefusedPartWayLeavesEveryShortcutAsStored)
{
    StoreShortcuts({{0, MOI_STATIC, 0, 32826}, {0, MOI_STATIC, 1, 32827}, {0, MOI_STATIC, 2, 32828}});
    Start();
    Open(3);
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON MY_ORVIA WHEN (SELECT count(*) FROM MY_ORVIA) >= 1 "
            "BEGIN SELECT RAISE(ABORT, 'refused part way'); END");
    answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    menus->choose = COrvListCtrl::ID_REMOVE_SHORTCUT;
    QContextMenuEvent request(QContextMenuEvent::Mouse, At(3, 0), List(3)->mapToGlobal(At(3, 0)));
    QApplication::sendEvent(List(3), &request);
    QApplication::processEvents();

    EXPECT_EQ(answers->RunIds().size(), 1u) << "the refused store was not told";
    EXPECT_EQ(answers->Unanswered(), 0u);
    const auto stored = StoredShortcuts();
    ASSERT_EQ(stored.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].nId, std::int32_t(32826 + i));
        EXPECT_EQ(stored[i].nOrder, i);
    }
    EXPECT_EQ(Ids(3), (std::vector<std::uint32_t>{32826, 32827, 32828}));
}

TEST_F(CustomScreens, HideSendsTheToggleWhoseCheckMarkAndStoredStateFollow)
{
    Start();
    auto* dock = frame->findChild<QDockWidget*>(QStringLiteral("NavigationBar"));
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    Open(1);
    menus->choose = COrvListCtrl::ID_TOGGLE_NAVIGATION_BAR;
    QContextMenuEvent request(QContextMenuEvent::Mouse, At(1, 0), List(1)->mapToGlobal(At(1, 0)));
    QApplication::sendEvent(List(1), &request);
    QApplication::processEvents();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(frame->IsNavBarOn());
    platform::ui::CCmdUI ui(ID_TOGGLE_NAVIGATION_BAR);
    frame->OnCmdMsg(ID_TOGGLE_NAVIGATION_BAR, platform::ui::CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(ui.Checked(), 0);

    frame->SavePersistentSettings();
    CFrameOrvia again(&context);
    again.LoadFrame();
    EXPECT_FALSE(again.IsNavBarOn());
    EXPECT_FALSE(again.findChild<QDockWidget*>(QStringLiteral("NavigationBar"))->isVisible());
    frame->OnCommand(ID_TOGGLE_NAVIGATION_BAR);
    EXPECT_TRUE(dock->isVisible());
}

TEST_F(CustomScreens, TheWelcomeScreensUserCommandsOpenTheirShortcutBarGroup)
{
    Start();
    const struct {
        int command;
        int group;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        navigation->DisplayScreen(ID_SCREEN_WELCOME);
        Open(3);
        if (c.command == 0) answers->Push(ModalAnswers::EndWith(IDCANCEL)); // the download
        ClickWelcomeButton(frame->GetActiveView(), c.command);
        EXPECT_EQ(frame->GetShortcutBar()->GetShortcutBar()->GetActiveIndex(), c.group) << c.command;
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// ---- Save As ------------------------------------------------------------------

// What the user does in the name dialog, and what must follow.
struct SaveCase {
    const char* name;
    UINT active;                  // the screen shown when saving
    const char* entered;          // the name typed
    std::vector<int> messages;    // answers to the messages OK raises, in order
    std::vector<QString> titles;  // the messages' titles
    bool closes;                  // OK closes the dialog
    std::vector<std::string> after; // custom screens afterwards
    const char* kind;             // the control of the saved screen (null: nothing saved)
    bool byEnter = false;         // Enter in the name in place of OK
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SaveAs : public CustomScreens, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAs, ChecksTheNameAndSavesTheActiveScreensKind)
{
    const SaveCase& c = GetParam();
    const std::int16_t morning = StoreCustom(kTrendClsid, "Morning Trend");
    Start();
    navigation->DisplayScreen(c.active);
    const CScreen* before = navigation->GetActiveScreen();
    // The view of the custom screen shown, which a replacement destroys.
    QPointer<QWidget> morningView;
    if (before && before->eGroup == RPTGRP_CUSTOM) morningView = dynamic_cast<QWidget*>(before->GetView());

    answers->Push([&](QDialog& dialog) {
        auto* name = dynamic_cast<CPelMEdit*>(dialog.findChild<platform::ui::ControlSite*>(
            QString::number(CDlgCreateCustomReport::IDC_NAME)));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->GetEditMask(), std::string(40, 'X'));
        name->Set_Text(c.entered);
        for (int answer : c.messages) answers->Push(ModalAnswers::EndWith(answer));
        if (c.byEnter) {
            QWidget* field = name->ControlWidget() ? name->ControlWidget() : name;
            QApplication::setActiveWindow(&dialog);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            field->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            static_cast<CDlgCreateCustomReport&>(dialog).OnOK();
        }
        if (!c.closes) {
            EXPECT_TRUE(dialog.isVisible());
            QWidget* focus = dialog.focusWidget();
            if (std::string(c.entered).empty()) {
                EXPECT_TRUE(focus && (focus == name || name->isAncestorOf(focus)));
            }
            dialog.done(IDCANCEL);
        }
    });
    frame->OnCommand(ID_SAVE_AS_CUSTOM_REPORT);
    QApplication::processEvents();

    std::vector<QString> titles(answers->Titles().begin() + 1, answers->Titles().end());
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(CustomNames(), c.after);
    EXPECT_EQ(StoredCustomReports(), c.after.size());
    if (!c.kind) {
        EXPECT_EQ(ActiveScreen(), c.active);
        return;
    }
    const CScreen* saved = navigation->GetActiveScreen();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetName(), c.after[saved->nCmdId - kFirstCustom]);
    EXPECT_STREQ(saved->szClsid, c.kind);
    EXPECT_EQ(List(2)->GetSelectedItem(), int(saved->nCmdId - kFirstCustom));
    CDbScreen db(&context);
    CScreens stored;
    db.LoadCustomScreens(stored);
    EXPECT_STREQ(stored.FindBySequence(RPTGRP_CUSTOM, saved->nSequence)->szClsid, c.kind);
    if (saved->GetName() == "Morning Trend") {
        // Replacing keeps the command id and sequence and renews the view.
        EXPECT_EQ(saved->nCmdId, kFirstCustom);
        EXPECT_EQ(saved->nSequence, morning);
        EXPECT_NE(saved->GetView(), nullptr);
        if (before && before->eGroup == RPTGRP_CUSTOM) {
            EXPECT_TRUE(morningView.isNull());
        }
    }
}

constexpr int kContinue = 3;
const SaveCase kSaveCases[] = {
    {"EmptyNameIsRequired", kTrend, "", {kContinue}, {QStringLiteral("Required Field")}, false, {"Morning Trend"},
     nullptr},
    {"StandardNameInOtherLettersIsInUse", kTrend, "LOGBOOK", {kContinue}, {QStringLiteral("Report Name")}, false,
     {"Morning Trend"}, nullptr},
    {"CustomNameRefusedStaysOpen", kTrend, "morning trend", {kNo}, {QStringLiteral("Replace Report")}, false,
     {"Morning Trend"}, nullptr},
    {"CustomNameReplacedKeepsIdAndTakesTheKind", kAverageDay, "MORNING TREND", {kYes},
     {QStringLiteral("Replace Report")}, true, {"MORNING TREND"}, kAverageDayClsid},
    {"NewNameAddsAScreen", kAverageDay, "Average Monday", {}, {}, true, {"Morning Trend", "Average Monday"},
     kAverageDayClsid},
    {"EnterInTheNameIsOk", kAverageDay, "Average Monday", {}, {}, true, {"Morning Trend", "Average Monday"},
     kAverageDayClsid, true},
    {"EnterInAnEmptyNameIsOkToo", kTrend, "", {kContinue}, {QStringLiteral("Required Field")}, false,
     {"Morning Trend"}, nullptr, true},
    {"SavingACustomScreenCopiesItsKind", kFirstCustom, "Trend Again", {}, {}, true, {"Morning Trend", "Trend Again"},
     kTrendClsid},
    {"ReplacingTheActiveCustomScreenRenewsItsView", kFirstCustom, "Morning Trend", {kYes},
     {QStringLiteral("Replace Report")}, true, {"Morning Trend"}, kTrendClsid},
};
INSTANTIATE_TEST_SUITE_P(Table, SaveAs, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomScreens, TheRequiredFieldMessageNamesTheField)
{
    Start();
    navigation->DisplayScreen(kTrend);
    std::string text;
    answers->Push([&](QDialog& dialog) {
        answers->Push([&](QDialog& message) {
            auto* site = message.findChild<platform::ui::ControlSite*>(QStringLiteral("206"));
            ASSERT_NE(site, nullptr);
            text = platform::com::BstrToUtf8(site->Driver().Get(PelControlsLib::PelStockDisp::Caption).bstrVal);
            message.done(kContinue);
        });
        static_cast<CDlgCreateCustomReport&>(dialog).OnOK();
        dialog.done(IDCANCEL);
    });
    frame->OnCommand(ID_SAVE_AS_CUSTOM_REPORT);
    EXPECT_EQ(text, resources->FindString(CDlgCreateCustomReport::kNameFieldStringId).value() + " must be filled in.");
}

TEST_F(CustomScreens, DeletingTheActiveCustomScreenShowsWelcomeAndRemovesItsRowShortcutsAndItem)
{
    const std::int16_t morning = StoreCustom(kTrendClsid, "Morning Trend");
    StoreCustom(kLogbookClsid, "Evening Logbook");
    StoreShortcuts({{0, MOI_DYNAMIC, 0, morning}, {0, MOI_STATIC, 1, 32826}, {0, MOI_DYNAMIC, 2, morning}});
    Start();
    navigation->DisplayScreen(kFirstCustom);
    EXPECT_EQ(Enabled(ID_DELETE_CURRENT_REPORT), true);
    frame->OnCommand(ID_DELETE_CURRENT_REPORT);

    EXPECT_EQ(ActiveScreen(), ID_SCREEN_WELCOME);
    EXPECT_EQ(Enabled(ID_DELETE_CURRENT_REPORT), false);
    EXPECT_EQ(CustomNames(), std::vector<std::string>{"Evening Logbook"});
    EXPECT_EQ(StoredCustomReports(), 1u);
    EXPECT_EQ(Ids(2), std::vector<std::uint32_t>{kFirstCustom + 1});
    EXPECT_EQ(Ids(3), std::vector<std::uint32_t>{32826});
    ASSERT_EQ(StoredShortcuts().size(), 1u);
    EXPECT_EQ(StoredShortcuts()[0].nOrder, 0);

    // The id is not given again before the next shut-down, and afterwards numbering restarts.
    navigation->DisplayScreen(kTrend);
    answers->Push([](QDialog& dialog) {
        dynamic_cast<CPelMEdit*>(dialog.findChild<platform::ui::ControlSite*>(QStringLiteral("1108")))
            ->Set_Text("New Trend");
        static_cast<CDlgCreateCustomReport&>(dialog).OnOK();
    });
    frame->OnCommand(ID_SAVE_AS_CUSTOM_REPORT);
    EXPECT_EQ(ActiveScreen(), kFirstCustom + 2);
    navigation->Shutdown();
    ASSERT_TRUE(navigation->Startup(0));
    EXPECT_EQ(Ids(2), (std::vector<std::uint32_t>{kFirstCustom, kFirstCustom + 1}));
    EXPECT_EQ(CustomNames(), (std::vector<std::string>{"Evening Logbook", "New Trend"}));
}

TEST_F(CustomScreens, ShortcutsArePastedTwiceAndOneIsRemovedByPosition)
{
    Start();
    navigation->AddShortcut(kTrend);
    navigation->AddShortcut(32787);
    navigation->AddShortcut(kTrend);
    EXPECT_EQ(Ids(3), (std::vector<std::uint32_t>{kTrend, 32787, kTrend}));
    navigation->RemoveShortcut(kTrend, 2);
    EXPECT_EQ(Ids(3), (std::vector<std::uint32_t>{kTrend, 32787}));
    // A command that is no screen changes nothing.
    navigation->RemoveShortcut(40000, -1);
    const auto stored = StoredShortcuts();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].nId, 32787);
    EXPECT_EQ(stored[1].nOrder, 1);
    EXPECT_THROW(navigation->AddShortcut(40000), ExNavigation);
    EXPECT_EQ(StoredShortcuts().size(), 2u);
}

} // namespace
