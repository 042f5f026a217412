/*
 * Checks how a command id finds its handler and how menu items take their state from the same
 * tables. RunCommand looks in a target's own table, and an application then asks its fallback;
 * UpdateCommandItems walks a menu's actions and lets update handlers set each item. The last tests
 * send and post commands to a window by its handle. Handlers write to a log or a list, so a test
 * sees both what ran and that nothing else did.
 */
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/CommandUpdate.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/WindowHandles.h"

#include "LoggingTarget.h"
#include "testing/WidgetApplication.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;
using routing_testing::LoggingTarget;

namespace {

struct TableCase {
    const char* what;
    UINT id;
    bool handled;
    const char* logged; // "" when nothing ran
};

class OwnTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(OwnTable, RunsTheHandlerOfTheId)
{
    const TableCase& c = GetParam();
    std::vector<std::string> log;
    LoggingTarget target("t", log);
    target.Handle(32776);
    // Both ends belong to the range: 34303 is handled, 34304 is not.
    target.HandleRange(33792, 34303);
    target.Update(32777, [](CCmdUI& ui) { ui.Enable(); }); // an update handler alone handles nothing
    EXPECT_EQ(target.RunCommand(c.id), c.handled) << c.what;
    // The log is looked into only when something ran, as front() needs a non-empty vector.
    EXPECT_EQ(log.empty() ? std::string() : log.front(), c.logged) << c.what;
    // One command runs at most one handler.
    EXPECT_LE(log.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnTable,
                         ::testing::Values(TableCase{"single id", 32776, true, "t:32776"},
                                           TableCase{"first of range", 33792, true, "t:33792"},
                                           TableCase{"last of range", 34303, true, "t:34303"},
                                           TableCase{"past the range", 34304, false, ""},
                                           TableCase{"update handler only", 32777, false, ""},
                                           TableCase{"unknown id", 1, false, ""}));

TEST(CommandTarget, ALaterEntryForTheSameIdWins)
{
    std::vector<std::string> log;
    class Target : public CCmdTarget {
    public:
        explicit Target(std::vector<std::string>& log)
        {
            // 150 lies in the range and also has its own entry, mapped later, which wins; 151 has
            // only the range. The other way round, the range would take 150 as well.
            MapCommandRange(100, 200, [&log](UINT) { log.push_back("range"); });
            MapCommand(150, [&log] { log.push_back("single"); });
        }
    } target(log);
    target.RunCommand(150);
    target.RunCommand(151);
    EXPECT_EQ(log, (std::vector<std::string>{"single", "range"}));
}

TEST(CommandTarget, AskingForTheHandlerDoesNotRunIt)
{
    std::vector<std::string> log;
    LoggingTarget target("t", log);
    target.Handle(7);
    CmdHandlerInfo info;
    // With an info to fill in, OnCmdMsg only reports the target that would handle the command; the
    // handler is not called.
    EXPECT_TRUE(target.OnCmdMsg(7, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.target, &target);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(target.HasCommandHandler(8));
}

TEST(CommandTarget, AHandlerThatDestroysItsTargetFinishes)
{
    std::vector<std::string> log;
    class Destroyer : public CCmdTarget {
    public:
        Destroyer(std::unique_ptr<Destroyer>& self, std::vector<std::string>& log)
        {
            // The handler destroys the target, and with it the table it is stored in, and then
            // still uses its captured log. This works only if RunCommand keeps the handler alive
            // until it returns.
            MapCommand(5, [&self, &log] {
                self.reset();
                log.push_back("after");
            });
        }
    };
    // Declared first and filled in a second step, because the constructor needs a reference to the
    // very pointer that will own the object.
    std::unique_ptr<Destroyer> self;
    self = std::make_unique<Destroyer>(self, log);
    EXPECT_TRUE(self->RunCommand(5));
    // The handler has reset the pointer, so the target is not to be touched after RunCommand.
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"after"});
}

// One arrangement of application and fallback, with the log entry expected from it.
struct AppCase {
    const char* what;
    bool appHandles;
    bool fallbackSet;
    bool fallbackHandles;
    const char* logged;
};

class ApplicationRoute : public ::testing::TestWithParam<AppCase> {};

TEST_P(ApplicationRoute, OwnTableThenFallback)
{
    const AppCase& c = GetParam();
    std::vector<std::string> log;
    class App : public CWinApp {
    public:
        App(bool handles, std::vector<std::string>& log)
        {
            if (handles) MapCommand(32785, [&log] { log.push_back("app"); });
        }
    } app(c.appHandles, log);
    LoggingTarget fallback("fallback", log);
    // The fallback exists in every case; whether it has a handler and whether the application
    // knows it are varied separately.
    if (c.fallbackHandles) fallback.Handle(32785);
    if (c.fallbackSet) app.SetFallback(&fallback);
    // Constructing the application is enough to make GetApp return it.
    EXPECT_EQ(CWinApp::GetApp(), &app);
    // The command counts as handled exactly in the cases that expect a log entry.
    EXPECT_EQ(app.RunCommand(32785), std::string(c.logged) != "") << c.what;
    EXPECT_EQ(log.empty() ? std::string() : log.front(), c.logged) << c.what;
    EXPECT_LE(log.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplicationRoute,
                         ::testing::Values(AppCase{"application first", true, true, true, "app"},
                                           AppCase{"fallback next", false, true, true, "fallback:32785"},
                                           AppCase{"fallback without handler", false, true, false, ""},
                                           AppCase{"no fallback", false, false, false, ""}));

// May share its name with the parameterised suite, which is registered with the prefix "Cases/".
TEST(ApplicationRoute, NoApplicationOnceItIsGone)
{
    { CWinApp app; }
    EXPECT_EQ(CWinApp::GetApp(), nullptr);
}

class UpdatePass : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }

    // Adds an item whose text is its id, so a text set by an update handler can be told from the
    // original.
    QAction* Item(QMenu& menu, UINT id)
    {
        QAction* action = menu.addAction(QString::number(id));
        SetCommandId(action, id);
        return action;
    }
};

struct ItemCase {
    const char* what;
    UINT id;
    bool enabled;
    bool checkable;
    bool checked;
    // When empty, the item's text is not compared.
    const char* text;
};

// Takes the parameter from WithParamInterface, since UpdatePass already derives from Test and
// TestWithParam would bring in a second Test base.
class UpdatePassItems : public UpdatePass, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(UpdatePassItems, ItemsTakeWhatTheRouteSays)
{
    const ItemCase& c = GetParam();
    std::vector<std::string> log;
    LoggingTarget route("r", log);
    route.Handle(10);                                            // handler only: enabled
    route.Update(11, [](CCmdUI& ui) { ui.Enable(false); });      // disabled although handled
    route.Handle(11);
    route.Update(12, [](CCmdUI& ui) { ui.SetCheck(1); });        // checked, enabled by its handler
    route.Handle(12);
    route.Update(13, [](CCmdUI& ui) { ui.SetCheck(1); });        // checked, no handler: disabled
    // No command handler is mapped for these ids, so it is Enable() that turns the items on. The
    // id comes from the item being updated: 21 gives "Item 21".
    route.UpdateRange(20, 29, [](CCmdUI& ui) { ui.Enable(); ui.SetText("Item " + QString::number(ui.Id())); });
    // SetCheck(0) still makes the item checkable, only not checked.
    route.Update(14, [](CCmdUI& ui) { ui.SetCheck(0); ui.Enable(true); });

    QMenu menu;
    QMenu* sub = menu.addMenu("sub");
    // Item 25 goes into the submenu, while the pass is given only the top menu's actions: it has
    // to descend by itself to reach the item.
    QAction* item = (c.id == 25 ? Item(*sub, c.id) : Item(menu, c.id));
    // Added last, which is what the check on actions().back() below relies on.
    Item(menu, 99); // no handler at all
    UpdateCommandItems(route, menu.actions());

    EXPECT_EQ(item->isEnabled(), c.enabled) << c.what;
    EXPECT_EQ(item->isCheckable(), c.checkable) << c.what;
    EXPECT_EQ(item->isChecked(), c.checked) << c.what;
    if (*c.text) {
        EXPECT_EQ(item->text().toStdString(), c.text) << c.what;
    }
    EXPECT_FALSE(menu.actions().back()->isEnabled());
    EXPECT_TRUE(log.empty()) << "an update pass runs no command";
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatePassItems,
                         ::testing::Values(ItemCase{"handler only", 10, true, false, false, ""},
                                           ItemCase{"update disables", 11, false, false, false, ""},
                                           ItemCase{"checked and handled", 12, true, true, true, ""},
                                           ItemCase{"checked without handler", 13, false, true, true, ""},
                                           ItemCase{"unchecked, enabled by update", 14, true, true, false, ""},
                                           ItemCase{"text by range", 21, true, false, false, "Item 21"},
                                           ItemCase{"submenu item", 25, true, false, false, "Item 25"},
                                           ItemCase{"unknown", 40, false, false, false, ""}));

TEST_F(UpdatePass, AnUpdateHandlerThatRemovesALaterItemIsSafe)
{
    QMenu menu;
    Item(menu, 1);
    QAction* later = Item(menu, 2);
    class Route : public CCmdTarget {
    public:
        // Takes the test's pointer by reference, so that the handler can null it after the delete
        // and the test can see that it ran.
        explicit Route(QAction*& victim)
        {
            MapUpdate(1, [&victim](CCmdUI& ui) {
                delete victim;
                victim = nullptr;
                ui.Enable();
            });
        }
    } route(later);
    // actions() returns a list made before the pass, so it still holds the second action's address
    // after the first item's handler has deleted that action. The pass must notice this and not
    // touch it.
    UpdateCommandItems(route, menu.actions());
    EXPECT_EQ(later, nullptr);
    EXPECT_TRUE(menu.actions().front()->isEnabled());
}

TEST_F(UpdatePass, DefaultMarksTheMenusDefaultItem)
{
    QMenu menu;
    QAction* item = Item(menu, 3);
    class Route : public CCmdTarget {
    public:
        Route() { MapUpdate(3, [](CCmdUI& ui) { ui.SetDefault(); }); }
    } route;
    UpdateCommandItems(route, menu.actions());
    EXPECT_EQ(menu.defaultAction(), item);
}

// A window that offers WM_COMMAND to its own table.
class CommandWindow : public QWidget, public CCmdTarget {
public:
    std::vector<UINT> ran;
    // The range takes in 32776 and 32787 but not 1, the id sent to show a command without a
    // handler.
    CommandWindow() { MapCommandRange(32700, 32900, [this](UINT id) { ran.push_back(id); }); }

protected:
    bool event(QEvent* e) override
    {
        if (const auto id = CommandOf(*e)) {
            // Stores the outcome in the event, from where it becomes SendCommand's return value.
            // Events that carry no command go on to QWidget.
            SetCommandResult(*e, RunCommand(*id));
            return true;
        }
        return QWidget::event(e);
    }
};

TEST_F(UpdatePass, SendRunsAtOncePostRunsLater)
{
    CommandWindow window;
    const HWND handle = WindowHandle(&window);
    EXPECT_TRUE(SendCommand(handle, 32776));
    EXPECT_FALSE(SendCommand(handle, 1)) << "no handler";
    // True means only that the command was queued; the next check shows that it has not run yet.
    EXPECT_TRUE(PostCommand(handle, 32787));
    EXPECT_EQ(window.ran, std::vector<UINT>{32776});
    // Delivers the window's queued events at once, as no event loop runs in the test.
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.ran, (std::vector<UINT>{32776, 32787}));
}

TEST_F(UpdatePass, CommandsToAWindowThatIsGoneAreRefused)
{
    // Declared outside the block, so that the number outlasts the window it named.
    HWND handle = 0;
    {
        CommandWindow window;
        handle = WindowHandle(&window);
    }
    EXPECT_FALSE(PostCommand(handle, 32776));
    EXPECT_FALSE(SendCommand(handle, 32776));
}

} // namespace
