/*
 * Drives scroll, spin and button elements by calling their mouse handlers directly with chosen
 * coordinates, and checks the notices they send to one shared listener. The elements have no
 * window of their own: their capture is held by the host widget passed to the constructor. Time
 * comes from a virtual clock installed for the fixture's lifetime, so a held button repeats when a
 * test advances the clock and no test has to wait. The log stores that virtual time with each
 * scroll report, which lets a test compare positions and timing in one step.
 */
#include "controls/elements/CPelScrollElement.h"
#include "controls/elements/CPelSpinElement.h"

#include "platform/ui/MouseCapture.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/VirtualTimerClock.h"

#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Every notice with the virtual time it came at.
struct Log : CPelElementListener {
    // Has to be set before the first scroll notice, because OnElementScrolled reads the time
    // through it.
    std::shared_ptr<ui::VirtualTimerClock> clock;
    std::vector<std::pair<std::uint64_t, long>> scrolled;
    std::vector<bool> spun;
    int clicks = 0;
    void OnElementScrolled(CPelElement*, long position) override { scrolled.emplace_back(clock->NowMs(), position); }
    void OnElementSpun(CPelElement*, bool up) override { spun.push_back(up); }
    void OnElementClicked(CPelElement*) override { ++clicks; }
};

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// The second base is constructed before the members, so the application exists when the QWidget
// member is made. Creating it in SetUp would be too late, since members are built before SetUp
// runs.
class Elements : public ::testing::Test, private WidgetApplicationFirst {
protected:
    void SetUp() override
    {
        log.clock = clock;
        host.resize(100, 240);
        host.show();
        // A vertical bar whose shaft is 200 pixels long (16..216).
        scroll.SetRect({0, 0, 16, 232});
        scroll.SetVisible(true);
    }
    using Reports = std::vector<std::pair<std::uint64_t, long>>;

    // The order of these members matters. The clock is installed before an element exists that
    // could start a timer, and the scroll element comes last because it keeps working with the log
    // and the host; being destroyed in reverse order, it goes before both.
    std::shared_ptr<ui::VirtualTimerClock> clock = std::make_shared<ui::VirtualTimerClock>();
    ui::ScopedTimerClock scoped{clock};
    QWidget host;
    Log log;
    CPelScrollElement scroll{&log, &host};
};

TEST_F(Elements, TheThumbIsProportionalAndTheTopPositionIsAtTheTop)
{
    // The thumb takes 40 of the shaft's 200 pixels, which leaves 160 pixels of travel for the 100
    // steps from 0 to 100: 160 / 100 = 1.6.
    EXPECT_DOUBLE_EQ(scroll.PixelsPerUnit(), 1.6);
    EXPECT_EQ(scroll.Thumb().bottom - scroll.Thumb().top, 40);
    // A vertical bar grows upwards: the top value puts the thumb at the shaft's start, 16, and
    // position 0 puts its lower edge at the shaft's end, 216.
    ASSERT_TRUE(scroll.SetPosition(100));
    EXPECT_EQ(scroll.Thumb().top, 16);
    ASSERT_TRUE(scroll.SetPosition(0));
    EXPECT_EQ(scroll.Thumb().bottom, 216);
    // A range with a single position leaves nothing to scroll, so the thumb fills the whole shaft.
    scroll.SetRange(7, 7);
    EXPECT_EQ(scroll.Thumb().top, 16);
    EXPECT_EQ(scroll.Thumb().bottom, 216);
    // Placing the thumb from code sends no notice; reports are for what the user does.
    EXPECT_TRUE(log.scrolled.empty());
}

TEST_F(Elements, PositionsOutsideTheRangeAreRefusedAndANewRangeTakesThePositionAlong)
{
    ASSERT_TRUE(scroll.SetPosition(80));
    // A refused position leaves the old one in place instead of being moved to the nearest end.
    EXPECT_FALSE(scroll.SetPosition(101));
    EXPECT_EQ(scroll.GetPosition(), 80);
    // Position 80 no longer fits in 0..50 and is pulled to 50, again without a notice.
    scroll.SetRange(0, 50);
    EXPECT_EQ(scroll.GetPosition(), 50);
    EXPECT_TRUE(log.scrolled.empty());
}

TEST_F(Elements, AHeldArrowReportsAtOnceAfterTheDelayThenEveryIntervalAndStopsAtTheEnd)
{
    scroll.SetRange(0, 5);
    scroll.OnLButtonDown(MK_LBUTTON, 8, 4); // the increase arrow at the top
    // The first repeat comes after 200 ms and the next ones 50 ms apart, so position 5 is reached
    // at 350. The remaining 150 ms would show up as extra reports if the element went on telling
    // at the end of its range.
    clock->Advance(500);
    scroll.OnLButtonUp(0, 8, 4);
    EXPECT_EQ(log.scrolled, (Reports{{0, 1}, {200, 2}, {250, 3}, {300, 4}, {350, 5}}));
    EXPECT_FALSE(scroll.IsCaptured());
    clock->Advance(500);
    EXPECT_EQ(log.scrolled.size(), 5u);
}

TEST_F(Elements, DraggingFarFromTheShaftSnapsBackAndReturningResumes)
{
    ASSERT_TRUE(scroll.SetPosition(50));
    // Position 50 lies 50 steps below the top, so the thumb starts at 16 + 50 * 1.6 = 96. The copy
    // is taken before the drag because the moves below are measured from where the thumb was
    // grabbed.
    const gdi::RECT thumb = scroll.Thumb();
    scroll.OnLButtonDown(MK_LBUTTON, 8, thumb.top + 5);
    EXPECT_EQ(scroll.Tracking(), CPelScrollElement::kThumb);
    scroll.OnMouseMove(MK_LBUTTON, 8, thumb.top + 5 + 16); // 10 positions down
    EXPECT_EQ(scroll.GetPosition(), 40);
    scroll.OnMouseMove(MK_LBUTTON, 16 + 41, thumb.top + 5 + 16); // more than 40 pixels right of the shaft
    EXPECT_EQ(scroll.GetPosition(), 50);
    // 14 pixels beside the shaft is still near enough, so the drag goes on from the original grab
    // point: 32 pixels / 1.6 = 20 positions below 50.
    scroll.OnMouseMove(MK_LBUTTON, 30, thumb.top + 5 + 32);
    EXPECT_EQ(scroll.GetPosition(), 30);
    scroll.OnLButtonUp(0, 30, thumb.top + 5 + 32);
    // The snap back is reported like a move, while the release adds nothing because 30 was already
    // told. The times are 0 since the clock is not advanced.
    EXPECT_EQ(log.scrolled, (Reports{{0, 40}, {0, 50}, {0, 30}}));
    EXPECT_EQ(scroll.Tracking(), CPelScrollElement::kIdle);
}

TEST_F(Elements, WithoutThumbTrackingOnlyTheReleaseReports)
{
    scroll.SetTrackThumb(false);
    ASSERT_TRUE(scroll.SetPosition(50));
    // Both moves are measured from this one value, so it must be read before the press.
    const int grab = scroll.Thumb().top + 5;
    scroll.OnLButtonDown(MK_LBUTTON, 8, grab);
    scroll.OnMouseMove(MK_LBUTTON, 8, grab + 16);
    scroll.OnMouseMove(MK_LBUTTON, 8, grab + 32);
    EXPECT_TRUE(log.scrolled.empty());
    scroll.OnLButtonUp(0, 8, grab + 32);
    // 32 pixels down are 20 positions, and the intermediate 40 is not told.
    EXPECT_EQ(log.scrolled, (Reports{{0, 30}}));
}

TEST_F(Elements, PlacementAndDraggingAgreeForAnyRange)
{
    // The second range runs backwards, with its larger value at the bottom, and the third crosses
    // zero.
    const std::pair<long, long> ranges[] = {{10, 110}, {110, 10}, {-50, 50}};
    for (const auto& [bottom, top] : ranges) {
        for (bool horizontal : {false, true}) {
            scroll.SetHorizontal(horizontal);
            scroll.SetRect(horizontal ? gdi::RECT{0, 0, 232, 16} : gdi::RECT{0, 0, 16, 232});
            scroll.SetRange(bottom, top);
            // Seven off the centre gives a thumb place that is no whole pixel: for 10..110 the
            // position is 67, and (110 - 67) * 1.6 = 68.8. Turning the rounded pixel back into a
            // position must still give 67.
            const long middle = (bottom + top) / 2 + 7;
            ASSERT_TRUE(scroll.SetPosition(middle));
            const gdi::RECT thumb = scroll.Thumb();
            // Grabbing the thumb and moving it by nothing keeps the position.
            scroll.OnLButtonDown(MK_LBUTTON, thumb.left + 3, thumb.top + 3);
            scroll.OnMouseMove(MK_LBUTTON, thumb.left + 3, thumb.top + 3);
            scroll.OnLButtonUp(0, thumb.left + 3, thumb.top + 3);
            EXPECT_EQ(scroll.GetPosition(), middle) << bottom << ".." << top << (horizontal ? " horizontal" : "");
        }
    }
}

TEST_F(Elements, HoldingAPageAreaScrollsUntilTheThumbReachesThePointer)
{
    ASSERT_TRUE(scroll.SetPosition(0)); // thumb at the bottom
    // The thumb covers 176..216 here, so y 100 is in the page area above it. Each page is 10
    // positions or 16 pixels.
    scroll.OnLButtonDown(MK_LBUTTON, 8, 100);
    clock->Advance(1000);
    scroll.OnLButtonUp(0, 8, 100);
    ASSERT_FALSE(log.scrolled.empty());
    EXPECT_EQ(log.scrolled.front(), (std::pair<std::uint64_t, long>{0, 10}));
    // These bounds allow for the page step: the thumb has come up to the pointer but has not
    // passed it by a page or more.
    EXPECT_LE(scroll.Thumb().top, 100);
    EXPECT_GT(scroll.Thumb().bottom, 100 - 16);
    const std::size_t reports = log.scrolled.size();
    // After the release no timer may be left that scrolls on.
    clock->Advance(500);
    EXPECT_EQ(log.scrolled.size(), reports);
}

TEST_F(Elements, AnElementGivesTheCaptureBackToItsPreviousHolderUnlessForced)
{
    QWidget other;
    other.show();
    const ui::HWND otherHandle = ui::WindowHandle(&other);
    CPelButtonElement button(&log, &host);
    ui::SetCapture(otherHandle);
    button.SetCapture();
    button.SetCapture(); // the first holder stays remembered
    // Remembering the holder again on the second call would store the host itself, and the capture
    // could then not go back to the other window.
    EXPECT_EQ(button.PreviousCapture(), otherHandle);
    EXPECT_EQ(ui::GetCapture(), ui::WindowHandle(&host));
    button.ReleaseCapture(true, false);
    EXPECT_EQ(ui::GetCapture(), otherHandle);

    button.SetCapture();
    button.ReleaseCapture(false, true); // forced: only the element's own state
    EXPECT_FALSE(button.IsCaptured());
    EXPECT_EQ(button.PreviousCapture(), 0u);
    EXPECT_EQ(ui::GetCapture(), ui::WindowHandle(&host));
    // The forced release left the capture with the host, so the test has to drop it or it would
    // reach into the next one.
    ui::ReleaseCapture();

    CPelButtonElement hostless(&log, nullptr);
    hostless.SetRect({0, 0, 5, 5});
    hostless.Invalidate(); // no window yet: nothing to repaint
    EXPECT_EQ(hostless.HostHandle(), 0u);
}

TEST_F(Elements, ButtonsClickOnlyOnAReleaseOverThem)
{
    CPelButtonElement button(&log, &host);
    button.SetRect({0, 0, 20, 20});
    button.SetVisible(true);
    button.OnLButtonDown(MK_LBUTTON, 5, 5);
    button.OnMouseMove(MK_LBUTTON, 30, 5);
    // The pointer is outside the 20 pixel wide button at x 30, so the press ends without a click.
    button.OnLButtonUp(0, 30, 5);
    EXPECT_EQ(log.clicks, 0);
    button.OnLButtonDown(MK_LBUTTON, 5, 5);
    button.OnMouseMove(MK_LBUTTON, 30, 5);
    EXPECT_FALSE(button.IsPressed());
    button.OnMouseMove(MK_LBUTTON, 6, 5);
    EXPECT_TRUE(button.IsPressed());
    button.OnLButtonUp(0, 6, 5);
    EXPECT_EQ(log.clicks, 1);
    button.SetEnabled(false);
    button.OnLButtonDown(MK_LBUTTON, 5, 5);
    // A disabled button must not take the capture, or it would hold the mouse for a press it
    // ignores.
    EXPECT_FALSE(button.IsCaptured());
}

TEST_F(Elements, ARepeatButtonPausesWhileThePointerIsOff)
{
    CPelRepeatButtonElement button(&log, &host);
    button.SetRect({0, 0, 20, 20});
    button.OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(log.clicks, 1);
    clock->Advance(250); // 200 and 250
    EXPECT_EQ(log.clicks, 3);
    button.OnMouseMove(MK_LBUTTON, 40, 5);
    // The repeats due at 300 and 350 pass without a click while the pointer is off.
    clock->Advance(100);
    EXPECT_EQ(log.clicks, 3);
    button.OnMouseMove(MK_LBUTTON, 5, 5);
    // One click after 50 ms shows that coming back resumes the 50 ms rhythm and does not start the
    // 200 ms delay over.
    clock->Advance(50);
    EXPECT_EQ(log.clicks, 4);
    button.OnLButtonUp(0, 5, 5);
    clock->Advance(200);
    EXPECT_EQ(log.clicks, 4);
}

TEST_F(Elements, ASpinReportsUpForItsUpperHalfAlsoOnADoubleClick)
{
    CPelSpinElement spin(&log, &host);
    spin.SetRect({0, 0, 16, 20});
    spin.OnLButtonDown(MK_LBUTTON, 5, 3);
    spin.OnLButtonUp(0, 5, 3);
    spin.OnLButtonDblClk(MK_LBUTTON, 5, 15);
    spin.OnLButtonUp(0, 5, 15);
    // The halves of the 20 pixel high spin meet at 10, so y 9 still counts as up and y 15 above as
    // down.
    spin.OnLButtonDblClk(MK_LBUTTON, 5, 9);
    // Giving up the capture ends the press just as a button release does; a repeat timer left
    // running would add reports in the 500 ms below.
    spin.ReleaseCapture(false, false);
    EXPECT_EQ(log.spun, (std::vector<bool>{true, false, true}));
    clock->Advance(500);
    EXPECT_EQ(log.spun.size(), 3u);
}

} // namespace
