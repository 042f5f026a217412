/*
 * Tests a widget that hosts a scroll bar control and passes its movements on to the parent window.
 * When the position changes, the host sends its parent a registered message with its own id and
 * the new position. The parent here records these messages, so the tests can compare them.
 */
#include "VelUtilities/CWndPelScrollHost.h"

#include "PelControlsRegistered.h"

#include "platform/ui/WindowMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A parent window recording the scroll messages it receives.
class ScrollParent : public QWidget {
public:
    std::vector<std::pair<platform::ui::WPARAM, platform::ui::LPARAM>> scrolls;

protected:
    bool event(QEvent* e) override
    {
        // Events other than window messages go to QWidget as usual. Window messages all end here,
        // but only scroll messages are recorded.
        if (e->type() != platform::ui::WindowMessageEvent::EventType()) return QWidget::event(e);
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(e);
        if (message->Message() == CWndPelScrollHost::c_MsgScroll) scrolls.emplace_back(message->WParam(), message->LParam());
        return true;
    }
};

class CWndPelScrollHostTest : public PelControlsRegistered {
protected:
    void SetUp() override
    {
        // The base class has to run first: without the registered controls, Create fails, as the
        // last test shows.
        PelControlsRegistered::SetUp();
        parent = std::make_unique<ScrollParent>();
        // Create makes the host a child of the parent, which then deletes it, so a plain pointer
        // is enough here.
        host = new CWndPelScrollHost;
        // The rectangle gives edges, not sizes: 210 - 10 and 36 - 20 make a host of 200 by 16.
        ASSERT_TRUE(host->Create(parent.get(), platform::gdi::RECT{10, 20, 210, 36}, 57));
        // The range has to hold the positions 120 and 30 that the tests set later.
        host->GetScrollBar()->SetTopPosition(0);
        host->GetScrollBar()->SetBottomPosition(500);
        parent->show();
    }

    std::unique_ptr<ScrollParent> parent;
    CWndPelScrollHost* host = nullptr;
};

TEST_F(CWndPelScrollHostTest, MovingTheThumbTellsTheParentTheHostsIdAndPosition)
{
    EXPECT_EQ(CWndPelScrollHost::c_MsgScroll, platform::ui::RegisterWindowMessage("CWndPelScrollHost_OnScroll"));
    EXPECT_TRUE(host->isVisibleTo(parent.get()));
    EXPECT_EQ(host->GetScrollBar()->ControlId(), 100);
    // Drops whatever was recorded during setup, so exactly one message is expected from the move.
    parent->scrolls.clear();
    host->GetScrollBar()->SetScrollPosition(120);
    ASSERT_EQ(parent->scrolls.size(), 1u);
    // The id is the host's 57, not the 100 of the bar inside it, so a parent with several hosts
    // can tell them apart.
    EXPECT_EQ(parent->scrolls[0].first, 57u);
    EXPECT_EQ(parent->scrolls[0].second, 120);
}

TEST_F(CWndPelScrollHostTest, TheBarFillsTheHostAfterAResize)
{
    EXPECT_EQ(host->geometry(), QRect(10, 20, 200, 16));
    EXPECT_EQ(host->GetScrollBar()->geometry(), QRect(0, 0, 200, 16));
    // Resizing the host alone must carry through to the bar and to the control's own widget.
    host->resize(300, 18);
    EXPECT_EQ(host->GetScrollBar()->geometry(), QRect(0, 0, 300, 18));
    EXPECT_EQ(host->GetScrollBar()->ControlWidget()->size(), QSize(300, 18));
}

TEST_F(CWndPelScrollHostTest, WithoutParentTheChangeIsDropped)
{
    host->setParent(nullptr);
    // Once detached, the host is no longer deleted by the parent, so this pointer takes it over.
    std::unique_ptr<CWndPelScrollHost> orphan(host);
    parent->scrolls.clear();
    orphan->GetScrollBar()->SetScrollPosition(30);
    // The bar still moves; only the message is dropped.
    EXPECT_EQ(orphan->GetScrollBar()->GetScrollPosition(), 30);
    EXPECT_TRUE(parent->scrolls.empty());
}

TEST(CWndPelScrollHostWithoutControls, FailsAndStaysWithoutParent)
{
    beacon_testing::EnsureWidgetApplication();
    // Replaces the registry before Create runs, so the control's class cannot be found.
    beacon::testing::TempRegistry nothingRegistered;
    QWidget parent;
    CWndPelScrollHost host;
    EXPECT_FALSE(host.Create(&parent, platform::gdi::RECT{0, 0, 100, 16}, 57));
    // After the failure the host is not left as a child of the window, and the reason can be read
    // from the bar's CreateError.
    EXPECT_EQ(host.parentWidget(), nullptr);
    EXPECT_EQ(host.GetScrollBar()->CreateError(), REGDB_E_CLASSNOTREG);
}

} // namespace
