/*
 * Checks message numbers registered by name and the delivery of messages to windows by handle. A
 * name maps to one number in the whole process, whatever its case or the calling thread. A sent
 * message reaches the widget's event() as a WindowMessageEvent before the call returns, and the
 * result set on that event becomes the return value. A posted one waits in Qt's event queue, so
 * its sender learns only whether it was queued.
 */
#include "platform/ui/WindowMessages.h"

#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

struct NameCase {
    const char* first;
    const char* second;
    bool same;
};

class RegisteredNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RegisteredNames, SameNameSameNumberWhateverTheCase)
{
    const NameCase& c = GetParam();
    const UINT first = RegisterWindowMessage(c.first);
    const UINT second = RegisterWindowMessage(c.second);
    // Registered messages lie in 0xC000 to 0xFFFF, apart from the fixed message numbers below.
    for (const UINT number : {first, second}) {
        EXPECT_GE(number, 0xC000u);
        EXPECT_LE(number, 0xFFFFu);
    }
    EXPECT_EQ(first == second, c.same) << c.first << " / " << c.second;
}

// Case is ignored beyond ASCII: "ß" matches "SS", although the two spellings differ in length.
// Blanks do count, so a trailing one makes another name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisteredNames,
    ::testing::Values(NameCase{"CWndPelScrollHost_OnScroll", "CWndPelScrollHost_OnScroll", true},
                      NameCase{"CWndPelScrollHost_OnScroll", "cwndpelscrollhost_onscroll", true},
                      NameCase{"{980C0E70-7884-11d4-A207-00E0291C5B71}", "{980C0E70-7884-11D4-A207-00E0291C5B71}", true},
                      NameCase{"{980C0E70-7884-11d4-A207-00E0291C5B71}", "{7D9C83E0-786F-11d4-A207-00E0291C5B71}", false},
                      NameCase{"c_MeterNotify", "c_MeterNotify ", false},
                      NameCase{"Größe", "GRÖSSE", true}));

TEST(RegisteredMessages, AnEmptyNameIsRefused)
{
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(RegisteredMessages, EveryThreadGetsTheSameNumber)
{
    const UINT here = RegisterWindowMessage("WM_ATLGETHOST");
    // The async policy forces a second thread; the default one could run the call lazily on this
    // thread. The lower-case spelling checks both rules at once.
    auto there = std::async(std::launch::async, [] { return RegisterWindowMessage("wm_atlgethost"); });
    EXPECT_EQ(there.get(), here);
}

// Answers a message with wParam + lParam and remembers what it got.
class Receiver : public QWidget {
public:
    std::vector<std::pair<WPARAM, LPARAM>> got;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessageEvent::EventType()) return QWidget::event(e);
        auto* message = static_cast<WindowMessageEvent*>(e);
        // An unknown message is left unhandled and without a result, which the sender sees as 0.
        if (message->Message() != RegisterWindowMessage("CWndPelScrollHost_OnScroll")) return false;
        got.emplace_back(message->WParam(), message->LParam());
        message->SetResult(static_cast<LRESULT>(message->WParam()) + message->LParam());
        return true;
    }
};

class Delivery : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
    const UINT scroll = RegisterWindowMessage("CWndPelScrollHost_OnScroll");
};

TEST_F(Delivery, SentMessagesArriveAtOnceWithTheirParameters)
{
    Receiver parent;
    EXPECT_EQ(SendMessage(WindowHandle(&parent), scroll, 57, 120), 177);
    EXPECT_EQ(parent.got, (std::vector<std::pair<WPARAM, LPARAM>>{{57, 120}}));
    // The parameters add up to 3, so a result of 0 shows that the receiver did not answer.
    EXPECT_EQ(SendMessage(WindowHandle(&parent), RegisterWindowMessage("another"), 1, 2), 0);
}

TEST_F(Delivery, PostedMessagesArriveWhenTheLoopRuns)
{
    Receiver parent;
    ASSERT_TRUE(PostMessage(WindowHandle(&parent), scroll, 1, -5));
    EXPECT_TRUE(parent.got.empty());
    // Delivers only what is queued for this widget, so the test needs no running event loop. The
    // negative lParam must keep its sign on the way.
    QCoreApplication::sendPostedEvents(&parent);
    EXPECT_EQ(parent.got, (std::vector<std::pair<WPARAM, LPARAM>>{{1, -5}}));
}

TEST_F(Delivery, AWindowThatIsNotLiveGetsNothing)
{
    auto gone = std::make_unique<Receiver>();
    const HWND handle = WindowHandle(gone.get());
    gone.reset();
    // A dead handle makes sending return 0, which a live window may also answer; posting reports
    // the failure as false.
    EXPECT_EQ(SendMessage(handle, scroll, 1, 1), 0);
    EXPECT_FALSE(PostMessage(handle, scroll, 1, 1));
}

} // namespace
