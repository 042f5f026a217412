// The shortcut bar offscreen on the program's English bundle, over a
// navigation double that keeps its lists in memory and refills the bar as
// the navigation does: the groups and their items, clicks, the context
// menus and their commands, copy and paste, reordering, the bar's size and
// its colours on grabbed images.
#include "app/shell/bars/COrvListBar.h"
#include "app/shell/bars/COrvMyShortcutsListCtrl.h"
#include "app/shell/bars/COrvShortcutBar.h"
#include "app/shell/bars/CWndShortcutBar.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/bars/IShortcutBarNavigation.h"

#include "SchemeRgb.h"
#include "ShellFixture.h"
#include "VelBeaconBundle.h"
#include "WidgetApplicationFirst.h"

#include "platform/ui/CommandMessages.h"
#include "platform/ui/PopupMenus.h"
#include "testing/WidgetApplication.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace VELORVIADATALib;
using ::testing::HasSubstr;

namespace {

// Command ids of the list's menus under short names. The tests use them both as the command
// MenuAnswer is told to choose and as keys of the expected item states.
constexpr unsigned kOpen = COrvListCtrl::ID_OPEN_SHORTCUT, kCopy = COrvListCtrl::ID_COPY_SHORTCUT,
                   kDelete = COrvListCtrl::ID_DELETE_CUSTOM_REPORT, kRemove = COrvListCtrl::ID_REMOVE_SHORTCUT,
                   kPaste = COrvListCtrl::ID_PASTE_SHORTCUT, kHide = COrvListCtrl::ID_TOGGLE_NAVIGATION_BAR;

// Keeps the screens and My Shortcuts in memory; every change refills the
// bar's groups as the navigation does through the frame.
class NavigationDouble : public IShortcutBarNavigation {
public:
    void GetScreens(CScreens& out, _E_REPORT_GROUP group) const override
    {
        // Only a request for RPTGRP_UNKNOWN empties the list first, and it then gets every screen.
        // A request for one group appends to what is already there, so a caller may collect
        // several groups in one list.
        if (group == RPTGRP_UNKNOWN) out.RemoveAll();
        for (const CScreen& s : screens)
            if (group == RPTGRP_UNKNOWN || s.eGroup == group) out.AddTail(s);
    }
    const std::vector<_S_MY_ORVIA_ITEM>& GetMyShortcuts() const override { return shortcuts; }
    void AddShortcut(std::uint32_t id) override
    {
        // Refused, the bar shows My Shortcuts as stored again, as the navigation does.
        if (failure) bar->RefreshMyShortcuts();
        // Throws before the list is touched, so a refused shortcut leaves the stored ones as they
        // were.
        Fail();
        shortcuts.push_back(Item(id));
        Saved();
    }
    void RemoveShortcut(std::uint32_t id, std::int32_t position) override
    {
        Fail();
        // The same screen may be stored more than once, so type and id are not enough to find the
        // entry: the position must match as well. With 32828, 32828, 32787 stored, removing 32828
        // at position 1 takes the second entry. When nothing matches, the list is only renumbered
        // and shown again.
        const _S_MY_ORVIA_ITEM wanted = Item(id);
        auto it = std::find_if(shortcuts.begin(), shortcuts.end(), [&](const _S_MY_ORVIA_ITEM& s) {
            return s.eType == wanted.eType && s.nId == wanted.nId && s.nOrder == position;
        });
        if (it != shortcuts.end()) shortcuts.erase(it);
        Saved();
    }
    void ReorderShortcuts(const std::vector<std::uint32_t>& ids) override
    {
        // Noted before Fail, so a refused attempt is counted too.
        reorders.push_back(ids);
        Fail();
        shortcuts.clear();
        for (std::uint32_t id : ids) shortcuts.push_back(Item(id));
        // The order is renumbered here without Saved, so the bar is not refilled. The list that
        // asked for the new order already shows it.
        for (std::size_t i = 0; i < shortcuts.size(); ++i) shortcuts[i].nOrder = std::int32_t(i);
    }
    void DeleteCustomScreen(std::uint32_t id) override
    {
        deleted.push_back(id);
        Fail();
        // Must be worked out while the screen is still in the list: Item recognises a custom
        // screen by finding it there. After the removal the same id would come back as MOI_STATIC
        // and its shortcuts would stay behind.
        const _S_MY_ORVIA_ITEM gone = Item(id);
        std::erase_if(shortcuts, [&](const _S_MY_ORVIA_ITEM& s) { return s.eType == gone.eType && s.nId == gone.nId; });
        screens.Remove(id, RPTGRP_CUSTOM);
        // Both groups are refilled: Custom Reports loses the screen here, and Saved then renumbers
        // and shows the shortcuts that are left. The empty name selects no report.
        bar->RefreshCustomReports("");
        Saved();
    }

    CScreens screens;
    std::vector<_S_MY_ORVIA_ITEM> shortcuts;
    CWndShortcutBar* bar = nullptr;
    // While this holds a value, each changing call throws ExNavigation with it; reset it to let
    // changes through again. Reading the lists is not affected.
    std::optional<HRESULT> failure;
    std::vector<std::vector<std::uint32_t>> reorders;
    std::vector<std::uint32_t> deleted;

private:
    void Fail() const
    {
        if (failure) throw ExNavigation(*failure);
    }
    // Turns a command id into the form a shortcut is stored in. A custom screen is stored by its
    // sequence as MOI_DYNAMIC, so 33792 with sequence 5 becomes {0, MOI_DYNAMIC, 0, 5}. An id that
    // belongs to no custom screen is stored as it is, as MOI_STATIC. The order is 0 until the
    // caller renumbers.
    _S_MY_ORVIA_ITEM Item(std::uint32_t id)
    {
        for (const CScreen& s : screens)
            if (s.nCmdId == id && s.eGroup == RPTGRP_CUSTOM) return {0, MOI_DYNAMIC, 0, s.nSequence};
        return {0, MOI_STATIC, 0, std::int32_t(id)};
    }
    void Saved()
    {
        // Closes the gaps a removal leaves before the bar reads the list, because RemoveShortcut
        // compares the position it is given with nOrder.
        for (std::size_t i = 0; i < shortcuts.size(); ++i) shortcuts[i].nOrder = std::int32_t(i);
        bar->RefreshMyShortcuts();
    }
};

// The main window the bar sits in: it takes the commands the bar sends.
class FrameDouble : public QWidget {
public:
    std::vector<UINT> commands;

protected:
    bool event(QEvent* e) override
    {
        // A command is recorded and answered as handled, and goes no further. Other events take
        // the normal widget path, without which the frame would not show or lay out.
        if (const auto id = platform::ui::CommandOf(*e)) {
            commands.push_back(*id);
            platform::ui::SetCommandResult(*e, true);
            return true;
        }
        return QWidget::event(e);
    }
};

// Opens each popup, keeps its item states and chooses a command.
class MenuAnswer : public platform::ui::PopupMenuRunner {
public:
    QAction* Track(QMenu& menu, const QPoint&) override
    {
        // No menu is shown on screen, so the signal is sent by hand. It has to come first:
        // anything connected to it may still change the items whose states are read below.
        emit menu.aboutToShow();
        enabled.clear();
        defaultItem = menu.defaultAction() ? platform::ui::CommandId(menu.defaultAction()) : 0;
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            const unsigned id = platform::ui::CommandId(a);
            // Actions without a command id are left out of the map, so the expected tables name
            // commands only.
            if (id) enabled[id] = a->isEnabled();
            if (id && id == choose) chosen = a;
        }
        // Null when `choose` is 0 or the menu lacks that command, which stands for a menu closed
        // without a choice.
        return chosen;
    }
    unsigned choose = 0;
    std::map<unsigned, bool> enabled;
    unsigned defaultItem = 0;
};

// The frame and the bar are widgets built together with the fixture, before SetUp runs, and Qt
// needs its application object by then. Bases are constructed before members and in the order
// listed, so WidgetApplicationFirst has to stay in front.
class CWndShortcutBarTest : public WidgetApplicationFirst, public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        bundle = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(bundle, nullptr);
        context.hResources = bundle.get();
        for (int i = 0; i < c_standardScreenCount; ++i)
            navigation.screens.AddTail(CScreen(&context, &c_standardScreens[i]));
        // These become 33792 and 33793, the first and second item of Custom Reports. Shortcuts
        // refer to them by the sequences 5 and 9 instead.
        AddCustom("Morning Trend", 5, 3);
        AddCustom("Evening Logbook", 9, 4);
        platform::ui::SetPopupMenuRunner(menus);
        frame.resize(300, 900);
        navigation.bar = &bar;
    }
    void TearDown() override
    {
        // The runner is set for the whole process, not for this fixture, so it is taken back
        // before the next test.
        platform::ui::SetPopupMenuRunner(nullptr);
        ShellFixture::TearDown();
    }

    // A custom screen saved from standard screen `from` with command id 33792 upward.
    void AddCustom(const std::string& name, std::int32_t sequence, int from)
    {
        CScreen screen(&context, &c_standardScreens[from]);
        screen.eGroup = RPTGRP_CUSTOM;
        screen.nSequence = sequence;
        // Counted before the screen is added: with only the standard screens present the offset is
        // 0, and the next custom screen gets 1. The standard screens must therefore already be in
        // the list.
        screen.nCmdId = 33792 + std::uint32_t(navigation.screens.GetCount() - c_standardScreenCount);
        screen.SetName(name);
        navigation.screens.AddTail(screen);
    }
    // Builds the groups from what the navigation holds at this moment. A test sets its shortcuts
    // before the call, or refreshes the group itself afterwards.
    void Show()
    {
        ASSERT_TRUE(bar.Create(&frame, 0, 0, 0, 0, 0, 59393));
        // The frame has no layout, so the bar is given its place by hand. The tests of size,
        // clicks and colours depend on this geometry.
        bar.setGeometry(0, 0, bar.GetBarWidth(), frame.height());
        bar.Build();
        frame.show();
        QCoreApplication::processEvents();
    }
    COrvListCtrl* List(int group) const { return bar.GetListCtrl(group); }
    static std::vector<std::string> Texts(const COrvListCtrl* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i).toStdString());
        return texts;
    }
    static std::vector<std::uint32_t> Ids(const COrvListCtrl* list)
    {
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < list->GetItemCount(); ++i) ids.push_back(list->GetItemData(i));
        return ids;
    }
    static QPoint At(const COrvListCtrl* list, int item)
    {
        // A negative item gives a point 2 pixels above the lower edge. It is empty ground only
        // while the list is taller than its items, which the 900 pixel high frame provides for.
        return item < 0 ? QPoint(10, list->height() - 2) : list->IconRect(item).center();
    }
    // Opens the group and its context menu at `item` (-1: below the items), choosing `command`.
    void ContextMenu(int group, int item, unsigned command = 0)
    {
        // The group is opened and its pending events are handled before the point is computed,
        // since At reads the list's current height and icon places.
        bar.SelectGroup(group);
        QCoreApplication::processEvents();
        COrvListCtrl* list = List(group);
        // Set on each call, so a command chosen earlier is not chosen again by a menu that is only
        // meant to be looked at.
        menus->choose = command;
        QContextMenuEvent request(QContextMenuEvent::Mouse, At(list, item), list->mapToGlobal(At(list, item)));
        QCoreApplication::sendEvent(list, &request);
        QCoreApplication::processEvents();
    }
    void Click(COrvListCtrl* list, int pressItem, int releaseItem)
    {
        QTest::mousePress(list, Qt::LeftButton, {}, At(list, pressItem));
        QTest::mouseRelease(list, Qt::LeftButton, {}, At(list, releaseItem));
        QCoreApplication::processEvents();
    }

    // The context holds a plain pointer to this bundle, so it must stay alive as long as the bar
    // and the screens may read from it.
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    NavigationDouble navigation;
    FrameDouble frame;
    // Declared after the frame and the navigation, so it is destroyed before them. A parent widget
    // deletes the children it still has, which must not happen to a member.
    CWndShortcutBar bar{&context, &navigation};
    std::shared_ptr<MenuAnswer> menus = std::make_shared<MenuAnswer>();
};

TEST_F(CWndShortcutBarTest, GroupsListTheirScreensWithTheDownloadEntrySecond)
{
    // The dynamic entry carries sequence 9, not a command id. It has to turn up in the group as
    // Evening Logbook with 33793.
    navigation.shortcuts = {{0, MOI_STATIC, 0, 32828}, {0, MOI_DYNAMIC, 1, 9}, {0, MOI_STATIC, 2, 32787}};
    Show();
    ASSERT_NE(bar.GetListBar(3), nullptr);
    EXPECT_EQ(bar.GetShortcutBar()->GetActiveIndex(), 0);
    const std::vector<std::string> titles{"Personal", "Reports", "Custom Reports", "My Shortcuts"};
    for (int g = 0; g < 4; ++g) EXPECT_EQ(bar.GetListBar(g)->GetTitle().toStdString(), titles[std::size_t(g)]);
    EXPECT_EQ(Texts(List(0)), (std::vector<std::string>{"Welcome", "Download Meter", "Diary", "Web Links"}));
    EXPECT_EQ(Ids(List(0)), (std::vector<std::uint32_t>{32823, 32787, 32824, 32825}));
    EXPECT_EQ(Ids(List(1)), (std::vector<std::uint32_t>{32826, 32827, 32828, 32829, 32830, 32831, 32832}));
    EXPECT_EQ(Texts(List(2)), (std::vector<std::string>{"Morning Trend", "Evening Logbook"}));
    EXPECT_EQ(Ids(List(2)), (std::vector<std::uint32_t>{33792, 33793}));
    EXPECT_EQ(Texts(List(3)), (std::vector<std::string>{"Trend", "Evening Logbook", "Download Meter"}));
    EXPECT_EQ(Ids(List(3)), (std::vector<std::uint32_t>{32828, 33793, 32787}));
    // Only the last group has the list type that can be reordered and pasted into.
    EXPECT_NE(dynamic_cast<COrvMyShortcutsListCtrl*>(List(3)), nullptr);
    EXPECT_EQ(dynamic_cast<COrvMyShortcutsListCtrl*>(List(2)), nullptr);
    // Each list has one picture per item at the pictures' own size.
    ASSERT_NE(List(0)->GetImageList(), nullptr);
    EXPECT_EQ(List(0)->GetImageList()->Count(), 4);
    EXPECT_EQ(List(0)->GetImageList()->Width(), 32);

    bar.Clear();
    EXPECT_EQ(bar.GetListBar(0), nullptr);
    EXPECT_EQ(bar.GetShortcutBar()->GetBarCount(), 0);
}

TEST_F(CWndShortcutBarTest, APersonalGroupShowsTheDownloadEntryOnlyWithASecondScreen)
{
    struct Case {
        int personalScreens;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {{0, {}}, {1, {32823}}, {2, {32823, 32787, 32824}}};
    CScreens all = navigation.screens;
    Show();
    for (const Case& c : cases) {
        navigation.screens.RemoveAll();
        int personal = 0;
        // The counter moves for personal screens only, because the left side of the test lets
        // other groups pass first. With a limit of 1 the first personal screen compares 0 < 1 and
        // stays, the second 1 < 1 and is dropped.
        for (const CScreen& s : all)
            if (s.eGroup != RPTGRP_PERSONAL || personal++ < c.personalScreens) navigation.screens.AddTail(s);
        bar.Build();
        EXPECT_EQ(Ids(List(0)), c.ids) << c.personalScreens;
    }
}

TEST_F(CWndShortcutBarTest, ShortcutsWhoseScreenIsGoneAreLeftOutWithALogLineEach)
{
    navigation.shortcuts = {
        {0, MOI_STATIC, 0, 32829}, {0, MOI_DYNAMIC, 1, 77}, {0, MOI_STATIC, 2, 32999}, {0, MOI_DYNAMIC, 3, 5}};
    Show();
    EXPECT_EQ(Ids(List(3)), (std::vector<std::uint32_t>{32829, 33792}));
    // The two entries without a screen, sequence 77 and id 32999, are missing from the bar but not
    // deleted from the stored list.
    EXPECT_EQ(navigation.shortcuts.size(), 4u);
    const std::string log = FolderLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_THAT(log, HasSubstr("0xcfff0004"));
    EXPECT_THAT(log, HasSubstr("[ExNavigation in CWndShortcutBar::RefreshMyShortcuts]"));
}

TEST_F(CWndShortcutBarTest, TheBarIsAsWideAsItsStringAndAsHighAsTheFrame)
{
    Show();
    EXPECT_EQ(bar.GetBarWidth(), 96);
    EXPECT_EQ(bar.sizeHint(), QSize(96, 900));
    EXPECT_EQ(bar.width(), 96);
    EXPECT_EQ(bar.GetShortcutBar()->geometry(), QRect(0, 0, 96, 900));
    EXPECT_EQ(bar.GetId(), 59393u);

    // This context was never given a bundle, and Create has to report that by returning false.
    S_APP_CONTEXT bare;
    CWndShortcutBar without(&bare, &navigation);
    QWidget parent;
    EXPECT_FALSE(without.Create(&parent, 0, 0, 0, 0, 0, 1));
}

TEST_F(CWndShortcutBarTest, AClickShowsTheItemsScreenOnlyWhenPressAndReleaseHitIt)
{
    Show();
    bar.SelectGroup(1);
    QCoreApplication::processEvents();
    struct Case {
        int press, release;
        std::vector<UINT> commands;
    };
    // Item 2 of Reports is 32828 and item 0 is 32826. Letting go on a neighbour, or pressing below
    // the items, sends nothing.
    const Case cases[] = {{2, 2, {32828}}, {2, 3, {}}, {-1, -1, {}}, {0, 0, {32826}}};
    for (const Case& c : cases) {
        frame.commands.clear();
        Click(List(1), c.press, c.release);
        EXPECT_EQ(frame.commands, c.commands) << c.press << " " << c.release;
    }
}

TEST_F(CWndShortcutBarTest, ContextMenuStatesFollowTheListTheItemAndTheCopySource)
{
    Show();
    struct Case {
        int group;
        int item; // -1: below the items, the group menu
        bool copied;
        std::map<unsigned, bool> enabled;
        unsigned defaultItem;
    };
    navigation.shortcuts = {{0, MOI_STATIC, 0, 32826}};
    bar.RefreshMyShortcuts();
    // Delete is enabled for custom reports only, Remove for My Shortcuts only, and Copy everywhere
    // but there. Paste needs both My Shortcuts and an earlier copy; either one alone leaves it
    // disabled.
    const Case cases[] = {
        {0, 0, false, {{kOpen, true}, {kCopy, true}, {kDelete, false}, {kRemove, false}, {kHide, true}}, kOpen},
        {1, 2, true, {{kOpen, true}, {kCopy, true}, {kDelete, false}, {kRemove, false}, {kHide, true}}, kOpen},
        {2, 1, false, {{kOpen, true}, {kCopy, true}, {kDelete, true}, {kRemove, false}, {kHide, true}}, kOpen},
        {3, 0, true, {{kOpen, true}, {kCopy, false}, {kDelete, false}, {kRemove, true}, {kHide, true}}, kOpen},
        {1, -1, true, {{kPaste, false}, {kHide, true}}, 0},
        {2, -1, false, {{kPaste, false}, {kHide, true}}, 0},
        {3, -1, false, {{kPaste, false}, {kHide, true}}, 0},
        {3, -1, true, {{kPaste, true}, {kHide, true}}, 0},
    };
    for (const Case& c : cases) {
        if (c.copied) ContextMenu(1, 0, kCopy);
        // The copy source is shared by all lists, which is how a copy made in Reports can be
        // pasted in My Shortcuts. Each row starts without one because the row before ends with a
        // refill.
        ASSERT_EQ(COrvListCtrl::HasCopySource(), c.copied);
        ContextMenu(c.group, c.item);
        EXPECT_EQ(menus->enabled, c.enabled) << c.group << " " << c.item << " " << c.copied;
        EXPECT_EQ(menus->defaultItem, c.defaultItem) << c.group << " " << c.item;
        // Refilling any group forgets the copy.
        bar.RefreshCustomReports("");
        EXPECT_FALSE(COrvListCtrl::HasCopySource());
    }
}

TEST_F(CWndShortcutBarTest, PastedShortcutsAreSelectedAndRemovedByPosition)
{
    Show();
    ContextMenu(1, 2, kCopy);
    ContextMenu(3, -1, kPaste);
    EXPECT_FALSE(COrvListCtrl::HasCopySource()); // the paste refilled My Shortcuts
    ContextMenu(1, 2, kCopy);
    ContextMenu(3, -1, kPaste);
    ContextMenu(0, 1, kCopy); // the download entry
    ContextMenu(3, -1, kPaste);
    EXPECT_EQ(Ids(List(3)), (std::vector<std::uint32_t>{32828, 32828, 32787}));
    EXPECT_EQ(List(3)->GetSelectedItem(), 2);

    // Position 1 is the second of two equal shortcuts; the first must survive.
    ContextMenu(3, 1, kRemove);
    EXPECT_EQ(Ids(List(3)), (std::vector<std::uint32_t>{32828, 32787}));
    EXPECT_EQ(navigation.shortcuts.size(), 2u);

    // A failing paste is logged and changes nothing: the copy waits for another paste.
    ContextMenu(2, 0, kCopy);
    const std::uint32_t copied = Ids(List(2)).at(0);
    navigation.failure = HRESULT(0xCFFF0004);
    ContextMenu(3, -1, kPaste);
    // The refused AddShortcut refills My Shortcuts before it throws, and a refill normally forgets
    // the copy. The source must outlast that refill for the later paste to work.
    EXPECT_TRUE(COrvListCtrl::HasCopySource()) << "the refused paste emptied the clipboard";
    // RemoveShortcut throws before any refill, so the copy is still waiting afterwards.
    ContextMenu(3, 0, kRemove);
    EXPECT_EQ(Ids(List(3)), (std::vector<std::uint32_t>{32828, 32787}));
    const std::string log = FolderLog();
    EXPECT_THAT(log, HasSubstr("[ExNavigation in COrvMyShortcutsListCtrl::OnPasteShortcut]"));
    EXPECT_THAT(log, HasSubstr("[ExNavigation in COrvMyShortcutsListCtrl::OnRemoveShortcut]"));
    navigation.failure.reset();
    ContextMenu(3, -1, kPaste);
    EXPECT_EQ(Ids(List(3)), (std::vector<std::uint32_t>{32828, 32787, copied}));
}

TEST_F(CWndShortcutBarTest, OpenDeleteAndHideCommandsReachTheirTargets)
{
    navigation.shortcuts = {{0, MOI_DYNAMIC, 0, 5}, {0, MOI_STATIC, 1, 32824}};
    Show();
    ContextMenu(1, 1, kOpen);
    ContextMenu(0, 0, kHide);
    // Open sends the command id of the item's screen, here 32827, while Hide sends its own id.
    EXPECT_EQ(frame.commands, (std::vector<UINT>{32827, kHide}));

    ContextMenu(2, 0, kDelete);
    EXPECT_EQ(navigation.deleted, std::vector<std::uint32_t>{33792});
    EXPECT_EQ(Texts(List(2)), std::vector<std::string>{"Evening Logbook"});
    // Deleting the report also took its shortcut, stored under sequence 5.
    EXPECT_EQ(Ids(List(3)), std::vector<std::uint32_t>{32824});

    navigation.failure = HRESULT(0xCFFF0004);
    ContextMenu(2, 0, kDelete);
    EXPECT_EQ(Texts(List(2)), std::vector<std::string>{"Evening Logbook"});
    EXPECT_THAT(FolderLog(), HasSubstr("[ExNavigation in COrvListCtrl::OnDeleteCustomReport]"));
}

TEST_F(CWndShortcutBarTest, DraggingInMyShortcutsStoresTheNewOrderOnTheNextMove)
{
    navigation.shortcuts = {{0, MOI_STATIC, 0, 32826}, {0, MOI_STATIC, 1, 32827}, {0, MOI_STATIC, 2, 32828}};
    Show();
    auto drag = [](COrvListCtrl* list, int from, int to) {
        QTest::mousePress(list, Qt::LeftButton, {}, At(list, from));
        QTest::mouseMove(list, At(list, to));
        QTest::mouseRelease(list, Qt::LeftButton, {}, At(list, to));
    };
    bar.SelectGroup(3);
    QCoreApplication::processEvents();
    auto* shortcuts = static_cast<COrvMyShortcutsListCtrl*>(List(3));
    drag(shortcuts, 0, 2);
    EXPECT_TRUE(shortcuts->IsReordered());
    // Letting go of the button changes only the list on screen. The order is handed to the
    // navigation by the next mouse move, so a test that stops here sees nothing stored.
    EXPECT_TRUE(navigation.reorders.empty());
    QTest::mouseMove(shortcuts, At(shortcuts, 0));
    EXPECT_FALSE(shortcuts->IsReordered());
    ASSERT_EQ(navigation.reorders.size(), 1u);
    // The first item was dropped on the third, so the other two move up one place.
    EXPECT_EQ(navigation.reorders[0], (std::vector<std::uint32_t>{32827, 32828, 32826}));
    EXPECT_EQ(navigation.shortcuts[2].nOrder, 2);

    bar.SelectGroup(1);
    QCoreApplication::processEvents();
    // The same drag in Reports must neither move an item nor store anything, so the count of
    // reorders stays at 1.
    drag(List(1), 0, 2);
    QTest::mouseMove(List(1), At(List(1), 0));
    EXPECT_EQ(Ids(List(1)).front(), 32826u);
    EXPECT_EQ(navigation.reorders.size(), 1u);

    // A failing store is logged; the list keeps showing the dragged order.
    bar.SelectGroup(3);
    QCoreApplication::processEvents();
    navigation.failure = HRESULT(0xCFFF0004);
    // Starts from 32827, 32828, 32826 as left by the first drag, and swaps the first two.
    drag(shortcuts, 0, 1);
    QTest::mouseMove(shortcuts, At(shortcuts, 2));
    EXPECT_EQ(Ids(shortcuts), (std::vector<std::uint32_t>{32828, 32827, 32826}));
    EXPECT_THAT(FolderLog(), HasSubstr("[ExNavigation in COrvMyShortcutsListCtrl::OnMouseMove]"));
}

TEST_F(CWndShortcutBarTest, RefreshingCustomReportsSelectsTheNamedOneIgnoringCase)
{
    Show();
    // Added after the bar was built, so the report appears only with the refresh below, as the
    // third item.
    AddCustom("Noon Summary", 11, 3);
    bar.RefreshCustomReports("noon SUMMARY");
    EXPECT_EQ(List(2)->GetSelectedItem(), 2);
    bar.RefreshCustomReports("");
    EXPECT_EQ(List(2)->GetSelectedItem(), -1);
}

TEST_F(CWndShortcutBarTest, ListsAndTitlesPaintInTheSchemeColours)
{
    Show();
    const QImage shot = bar.grab().toImage();
    COrvListCtrl* list = List(0);
    // Points are mapped from the child widget to the bar, because the image covers the whole bar.
    // They match image pixels one to one only at a device pixel ratio of 1.
    const QPoint belowItems = list->mapTo(&bar, QPoint(list->width() / 2, list->height() - 3));
    EXPECT_EQ(shot.pixel(belowItems), SchemeRgb(COrvScheme::CLR_LIST_SELECT_BACK));
    const COrvListBar* title = bar.GetListBar(1);
    const QPoint face = title->mapTo(&bar, QPoint(3, title->TitleRect().height() / 2));
    EXPECT_EQ(shot.pixel(face), SchemeRgb(COrvScheme::CLR_FRAME_BACK));
    // The download entry's picture is drawn as the bundle holds it.
    const QRect icon = list->IconRect(1);
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(bundle->ResourcePath("bitmaps/318.png"))));
    EXPECT_EQ(shot.pixel(list->mapTo(&bar, icon.topLeft())), picture.pixel(0, 0));
    EXPECT_EQ(shot.pixel(list->mapTo(&bar, icon.center())), picture.pixel(16, 16));
}

} // namespace
