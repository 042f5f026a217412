/*
 * Drives a frame window holding one document and two views through commands, menu update passes,
 * activation, view destruction and captions. The targets write into one shared log, and several
 * tests compare it with the exact entries expected, so an extra call fails as surely as a missing
 * one. A command is offered to the active view, its document, the frame, the application and the
 * fallback, and stops at the first handler. The fixture leaves no view active, so a test that
 * wants a view or its document on the route must activate the view first.
 */
#include "DocViewTestParts.h"

#include "platform/ui/CCmdUI.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/WindowHandles.h"

#include "LoggingTarget.h"
#include "testing/WidgetApplication.h"

#include <QCoreApplication>
#include <QMenu>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace docview_testing;
using namespace platform::ui;
using routing_testing::LoggingTarget;

namespace {

constexpr UINT kCommand = 32776;

// Who has a handler for the command.
enum Has : unsigned { kView = 1, kDocument = 2, kFrame = 4, kApp = 8, kFallback = 16 };

class LoggingApp : public CWinApp {
public:
    LoggingApp(Log& log) : log_(log) {}
    void Handle(UINT id)
    {
        // With the command used here the entry reads "app:32776", the same name:id form that
        // LoggingTarget writes.
        MapCommand(id, [this, id] { log_.push_back("app:" + std::to_string(id)); });
    }

private:
    Log& log_;
};

// A frame with one document and two views, "a" active and "b" hidden, and
// an application with a fallback.
class Frame : public ::testing::Test {
protected:
    // The frame takes each view as a unique_ptr, so a and b are borrowed pointers that dangle once
    // the view is destroyed. The fixture never deletes the document itself: it goes when its last
    // view does, which documentDeleted then reports.
    void SetUp() override
    {
        app.SetFallback(&fallback);
        document = new LoggingDocument(log, &documentDeleted);
        a = static_cast<LoggingView*>(frame.CreateView(std::make_unique<LoggingView>("a", log), document));
        b = static_cast<LoggingView*>(frame.CreateView(std::make_unique<LoggingView>("b", log), document));
    }

    // Gives a handler to each target whose bit is set in has. kView means view a alone; b gets a
    // handler only in tests that ask for one by name.
    void Give(unsigned has, UINT id)
    {
        if (has & kView) a->Handle(id);
        if (has & kDocument) document->Handle(id);
        if (has & kFrame) frame.Handle(id);
        if (has & kApp) app.Handle(id);
        if (has & kFallback) fallback.Handle(id);
    }

    // Widgets need the application first.
    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    // Declared ahead of the targets because they are built with a reference to it. Members are
    // destroyed in reverse order, so the log and documentDeleted are still there while the frame
    // goes down.
    Log log;
    bool documentDeleted = false;
    LoggingApp app{log};
    LoggingTarget fallback{"fallback", log};
    LoggingFrame frame{log};
    LoggingDocument* document = nullptr;
    LoggingView* a = nullptr;
    LoggingView* b = nullptr;
};

// One line of the routing table: has combines Has bits, and handledBy is the name that stands
// before the colon in the expected log entry.
struct RouteCase {
    const char* what;
    unsigned has;
    bool activeView;
    const char* handledBy; // "" when nobody
};

class Routing : public Frame, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, TheFirstTargetWithAHandlerRunsIt)
{
    const RouteCase& c = GetParam();
    Give(c.has, kCommand);
    // Set in every case, so a route that wrongly asked the inactive view would show up as
    // "b:32776" in the log.
    b->Handle(kCommand); // never active: never asked
    if (c.activeView) frame.ActivateView(a);
    // Activating a view writes an entry of its own, which must not be counted as part of the
    // route.
    log.clear();
    const bool handled = SendCommand(WindowHandle(&frame), kCommand);
    // The result of SendCommand tells whether anyone ran the command, so it must be false exactly
    // when handledBy is empty.
    EXPECT_EQ(handled, *c.handledBy != '\0') << c.what;
    const Log expected = *c.handledBy ? Log{std::string(c.handledBy) + ":32776"} : Log{};
    EXPECT_EQ(log, expected) << c.what;
}

// The first six cases take handlers away from the front of the route one by one, so each next
// target gets its turn. The last two give a and the document handlers but activate nothing: the
// document is reached through the active view, so both are passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routing,
    ::testing::Values(RouteCase{"view first", kView | kDocument | kFrame | kApp | kFallback, true, "a"},
                      RouteCase{"then its document", kDocument | kFrame | kApp | kFallback, true, "doc"},
                      RouteCase{"then the frame", kFrame | kApp | kFallback, true, "frame"},
                      RouteCase{"then the application", kApp | kFallback, true, "app"},
                      RouteCase{"then the fallback", kFallback, true, "fallback"},
                      RouteCase{"nobody", 0, true, ""},
                      RouteCase{"no active view: view and document skipped", kView | kDocument | kFrame, false, "frame"},
                      RouteCase{"no active view: straight to the fallback", kView | kDocument | kFallback, false,
                                "fallback"}));

TEST_F(Frame, PostedCommandsRunWhenTheLoopRuns)
{
    Give(kFrame, kCommand);
    EXPECT_TRUE(PostCommand(WindowHandle(&frame), kCommand));
    EXPECT_TRUE(log.empty());
    // Delivers what is queued for the frame without running a whole event loop; until then the log
    // has to stay empty.
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(log, Log{"frame:32776"});
}

// Command handlers and update handlers are chosen separately, because an item's enabled state can
// depend on the first while its text and check mark come from the second.
struct UpdateCase {
    const char* what;
    unsigned has;       // command handlers
    unsigned updates;   // update handlers (each checks the item and says who it is in the text)
    bool enabled;
    const char* text;   // "" when no update handler ran
};

class UpdatePasses : public Frame, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdatePasses, TheFirstUpdateHandlerOnTheRouteDecides)
{
    const UpdateCase& c = GetParam();
    Give(c.has, kCommand);
    // Builds a handler that leaves its owner's name as the item text. It never calls Enable, so
    // the enabled state checked below comes from whether the route has a command handler. The
    // captured pointer is good because the names are string literals.
    auto says = [](const char* who) { return [who](CCmdUI& ui) { ui.SetText(who); ui.SetCheck(1); }; };
    if (c.updates & kView) a->UpdateWith(kCommand, says("a"));
    if (c.updates & kDocument) document->UpdateWith(kCommand, says("doc"));
    if (c.updates & kFrame) frame.UpdateWith(kCommand, says("frame"));
    if (c.updates & kFallback) fallback.Update(kCommand, says("fallback"));
    frame.ActivateView(a);

    QMenu menu;
    QAction* item = menu.addAction("item");
    SetCommandId(item, kCommand);
    frame.AddCommandBar(&menu);
    // Emitted by hand, which sets off the update pass without putting a menu on the screen.
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(item->isEnabled(), c.enabled) << c.what;
    if (*c.text) {
        EXPECT_EQ(item->text().toStdString(), c.text) << c.what;
        EXPECT_TRUE(item->isChecked()) << c.what;
    } else {
        EXPECT_EQ(item->text().toStdString(), "item") << c.what;
    }
    // The single entry allowed is the one from ActivateView above; a command handler run by the
    // pass would add a second.
    EXPECT_TRUE(log.size() == 1 && log.front() == "a:activate(1,a,none)") << "an update pass runs no command";
}

// In the first case the view sets the text although only the frame handles the command, and the
// item is enabled. With the fallback's update handler alone the text still becomes "fallback", but
// the item is disabled, as nobody could run the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdatePasses,
    ::testing::Values(UpdateCase{"view's update handler", kFrame, kView | kDocument | kFrame, true, "a"},
                      UpdateCase{"document's", kFrame, kDocument | kFrame, true, "doc"},
                      UpdateCase{"frame's", kFrame, kFrame | kFallback, true, "frame"},
                      UpdateCase{"fallback's, without any handler", 0, kFallback, false, "fallback"},
                      UpdateCase{"no update handler, the application handles", kApp, 0, true, ""},
                      UpdateCase{"no update handler, the fallback handles", kFallback, 0, true, ""},
                      UpdateCase{"nothing at all", 0, 0, false, ""}));

TEST_F(Frame, EachCommandIsFollowedByAnUpdatePass)
{
    bool on = false;
    frame.Handle(kCommand, [&on] { on = !on; });
    frame.UpdateWith(kCommand, [&on](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(on ? 1 : 0);
    });
    QMenu menu;
    // The item sits one level down, so the test also shows that the pass goes into submenus.
    QMenu* sub = menu.addMenu("sub");
    QAction* item = sub->addAction("toggle");
    SetCommandId(item, kCommand);
    frame.AddCommandBar(&menu);
    // No aboutToShow is emitted here, so the check mark can change only through the pass that
    // follows the command. The first command turns on to true and checks the item, the second
    // turns it back.
    SendCommand(WindowHandle(&frame), kCommand);
    EXPECT_TRUE(item->isChecked());
    SendCommand(WindowHandle(&frame), kCommand);
    EXPECT_FALSE(item->isChecked());
}

TEST_F(Frame, ACommandSentStraightToAViewIsFollowedByTheFramesUpdatePass)
{
    bool on = false;
    // The handler is on the inactive view while the update handler is on the frame, so the item is
    // checked only if the frame runs a pass for a command it did not route.
    b->Handle(kCommand, [&on] { on = true; });
    frame.UpdateWith(kCommand, [&on](CCmdUI& ui) { ui.SetCheck(on ? 1 : 0); });
    QMenu menu;
    QAction* item = menu.addAction("print");
    SetCommandId(item, kCommand);
    frame.AddCommandBar(&menu);
    frame.ActivateView(a);
    EXPECT_TRUE(SendCommand(WindowHandle(b), kCommand)) << "an inactive view takes commands sent to it";
    EXPECT_TRUE(item->isChecked());
}

TEST_F(Frame, AHandlerThatDestroysItsOwnViewEndsTheRouteCleanly)
{
    // Destroys the view while its own handler is still running, so the routing code must not touch
    // the view once the handler returns.
    a->Handle(kCommand, [this] { frame.DestroyView(a); });
    frame.ActivateView(a);
    QMenu menu;
    QAction* item = menu.addAction("close");
    SetCommandId(item, kCommand);
    frame.AddCommandBar(&menu);
    log.clear();
    EXPECT_TRUE(SendCommand(WindowHandle(&frame), kCommand));
    // The command is logged before the handler's body runs, hence before the deactivation that the
    // destruction causes.
    EXPECT_EQ(log, (Log{"a:32776", "a:activate(0,none,a)"}));
    EXPECT_EQ(frame.GetActiveView(), nullptr);
    // Fatal on purpose, since the next line reads through the document pointer. View b still holds
    // the document, which is why it survives.
    ASSERT_FALSE(documentDeleted);
    EXPECT_EQ(document->GetViews(), std::vector<CView*>{b});
    EXPECT_FALSE(item->isEnabled()) << "the pass after the command finds no handler left";
}

TEST_F(Frame, ActivationTellsBothViews)
{
    auto* pane = frame.findChild<QStackedWidget*>();
    ASSERT_NE(pane, nullptr);
    frame.ActivateView(a);
    EXPECT_EQ(pane->currentWidget(), a);
    frame.ActivateView(b);
    // Activating the view that is already active must add nothing to the log.
    frame.ActivateView(b);
    EXPECT_EQ(pane->currentWidget(), b);
    frame.ActivateView(nullptr);
    EXPECT_NE(pane->currentWidget(), b);
    // The arguments are the on or off flag, the view becoming active and the view that was active.
    // Going from a to b tells a first with 0 and then b with 1, both with the same pair.
    EXPECT_EQ(log, (Log{"a:activate(1,a,none)", "a:activate(0,b,a)", "b:activate(1,b,a)", "b:activate(0,none,b)"}));
    EXPECT_EQ(frame.GetActiveDocument(), nullptr);
}

// The document lives as long as one view is left. Destroying the inactive a changes neither the
// document nor the active view; destroying b ends both.
TEST_F(Frame, DestroyingTheLastViewsDeletesTheDocument)
{
    frame.ActivateView(b);
    frame.DestroyView(a);
    EXPECT_FALSE(documentDeleted);
    EXPECT_EQ(frame.GetActiveView(), b);
    frame.DestroyView(b);
    EXPECT_TRUE(documentDeleted);
    EXPECT_EQ(frame.GetActiveView(), nullptr);
}

struct CaptionCase {
    const char* what;
    const char* app;
    const char* title;
    bool active;
    const char* caption;
};

class Captions : public Frame, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, TitleThenApplication)
{
    const CaptionCase& c = GetParam();
    frame.SetAppTitle(c.app);
    if (c.active) frame.ActivateView(a);
    // Set after the activation, so the caption has to follow a title that changes while its view
    // is already active.
    document->SetTitle(c.title);
    EXPECT_EQ(frame.windowTitle().toStdString(), c.caption) << c.what;
}

// The separator appears only when both parts are there: "F M. L" and "Beacon" give "F M. L -
// Beacon", while an empty title or application name leaves the other part alone.
INSTANTIATE_TEST_SUITE_P(Cases, Captions,
                         ::testing::Values(CaptionCase{"patient open", "Beacon", "F M. L", true, "F M. L - Beacon"},
                                           CaptionCase{"no view active", "Beacon", "F L", false, "Beacon"},
                                           CaptionCase{"empty title", "Beacon", "", true, "Beacon"},
                                           CaptionCase{"no application name", "", "F L", true, "F L"}));

TEST_F(Frame, TheCaptionFollowsTheActiveDocument)
{
    frame.SetAppTitle("Beacon");
    document->SetTitle("F L");
    LoggingDocument other(log);
    // This document is on the stack, so destroying its last view must not delete it.
    other.SetAutoDelete(false);
    other.SetTitle("No patient");
    auto* c = frame.CreateView(std::make_unique<LoggingView>("c", log), &other);
    frame.ActivateView(a);
    EXPECT_EQ(frame.windowTitle().toStdString(), "F L - Beacon");
    frame.ActivateView(c);
    EXPECT_EQ(frame.windowTitle().toStdString(), "No patient - Beacon");
    frame.DestroyView(c);
    // No other view takes over when the active one is destroyed, so the caption falls back to the
    // application name although a is still there.
    EXPECT_EQ(frame.windowTitle().toStdString(), "Beacon");
}

} // namespace
