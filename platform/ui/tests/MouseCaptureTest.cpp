#include "platform/ui/MouseCapture.h"

#include "platform/ui/ModalAnswers.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform::ui;

namespace {

// Remembers every capture change it is told of.
class Window : public QWidget {
public:
    std::vector<HWND> lostTo;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CaptureChangedEvent::EventType()) {
            lostTo.push_back(static_cast<CaptureChangedEvent*>(e)->NewHolder());
            return true;
        }
        return QWidget::event(e);
    }
};

class MouseCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        ReleaseCapture();
    }
    void TearDown() override { ReleaseCapture(); }

    static HWND H(QWidget& w) { return WindowHandle(&w); }
};

TEST_F(MouseCapture, TakingAnswersThePreviousHolder)
{
    Window a, b;
    EXPECT_EQ(SetCapture(H(a)), 0u);
    EXPECT_EQ(GetCapture(), H(a));
    EXPECT_EQ(SetCapture(H(b)), H(a));
    EXPECT_EQ(GetCapture(), H(b));
    EXPECT_EQ(a.lostTo, std::vector<HWND>{H(b)});
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(b.lostTo, std::vector<HWND>{0});
    EXPECT_FALSE(ReleaseCapture());
}

TEST_F(MouseCapture, AWindowThatIsNotLiveTakesNothing)
{
    Window a;
    SetCapture(H(a));
    EXPECT_EQ(SetCapture(0xFFFFFFF0u), H(a));
    EXPECT_EQ(GetCapture(), H(a));
    EXPECT_TRUE(a.lostTo.empty());
}

TEST_F(MouseCapture, ADestroyedHolderHoldsNothing)
{
    auto a = std::make_unique<Window>();
    SetCapture(H(*a));
    a.reset();
    EXPECT_EQ(GetCapture(), 0u);
}

struct ReleaseCase {
    const char* name;
    bool previousHolder; // A held the capture before B took it
    bool destroyPrevious; // A is destroyed while B holds it
    bool restore;
    bool expectA; // otherwise nobody holds it afterwards
};

class CaptureRelease : public MouseCapture, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(CaptureRelease, GivesBackOrLeavesNobody)
{
    const ReleaseCase& c = GetParam();
    auto a = std::make_unique<Window>();
    const HWND aHandle = H(*a);
    Window b;
    if (c.previousHolder) SetCapture(aHandle);
    CaptureKeeper keeper(H(b));
    keeper.Take();
    EXPECT_TRUE(keeper.Holds());
    EXPECT_EQ(keeper.Previous(), c.previousHolder ? aHandle : 0u);
    if (c.destroyPrevious) a.reset();

    keeper.Release(c.restore);
    EXPECT_EQ(GetCapture(), c.expectA ? aHandle : 0u);
    EXPECT_EQ(keeper.Previous(), 0u);
    EXPECT_FALSE(keeper.Holds());
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureRelease,
                         ::testing::Values(ReleaseCase{"RestoreGivesItBack", true, false, true, true},
                                           ReleaseCase{"NoRestoreLeavesNobody", true, false, false, false},
                                           ReleaseCase{"NobodyBeforeLeavesNobody", false, false, true, false},
                                           ReleaseCase{"DestroyedPreviousLeavesNobody", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseCapture, TakingAgainKeepsTheFirstRemembered)
{
    Window a, b;
    SetCapture(H(a));
    CaptureKeeper keeper(H(b));
    keeper.Take();
    keeper.Take();
    EXPECT_EQ(keeper.Previous(), H(a));
    keeper.Release(true);
    EXPECT_EQ(GetCapture(), H(a));
}

TEST_F(MouseCapture, ReleasingAfterTheCaptureWasTakenAwayLeavesTheNewHolder)
{
    Window a, b, c;
    SetCapture(H(a));
    CaptureKeeper keeper(H(b));
    keeper.Take();
    SetCapture(H(c));
    keeper.Release(true);
    EXPECT_EQ(GetCapture(), H(c));
    EXPECT_EQ(keeper.Previous(), 0u);
}

TEST_F(MouseCapture, ShownWindowsGrabTheRealMouse)
{
    Window a, b;
    a.show();
    b.show();
    CaptureKeeper keeper(H(b));
    SetCapture(H(a));
    EXPECT_EQ(QWidget::mouseGrabber(), &a);
    keeper.Take();
    EXPECT_EQ(QWidget::mouseGrabber(), &b);
    keeper.Release(true);
    EXPECT_EQ(QWidget::mouseGrabber(), &a);
    ReleaseCapture();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A shown holder hidden while it holds the mouse (its page switched away, a
// parent hidden) gives it back and is told; the window it was in takes
// clicks again.
TEST_F(MouseCapture, AHolderHiddenGivesTheMouseBack)
{
    const struct {
        const char* name;
        bool hideParent;
    } cases[] = {{"holder hidden", false}, {"its parent hidden", true}};
    for (const auto& c : cases) {
        QWidget top;
        QWidget page(&top);
        Window holder;
        holder.setParent(&page);
        top.show();
        SetCapture(H(holder));
        ASSERT_EQ(QWidget::mouseGrabber(), &holder) << c.name;
        if (c.hideParent)
            page.hide();
        else
            holder.hide();
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.name;
        EXPECT_EQ(GetCapture(), 0u) << c.name;
        EXPECT_EQ(holder.lostTo, std::vector<HWND>{0}) << c.name;
    }
}

} // namespace

namespace {

// A dialog run modally while a window holds the mouse (a push button whose
// click opens it) runs with the mouse free, and the holder is told it lost it.
TEST_F(MouseCapture, AModalDialogRunsWithTheMouseFree)
{
    Window button;
    button.show();
    SetCapture(H(button));
    HWND duringRun = H(button);
    ScopedModalAnswers answers;
    answers->Push([&](QDialog& dialog) {
        duringRun = GetCapture();
        dialog.reject();
    });
    QDialog dialog;
    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
    EXPECT_EQ(duringRun, 0u);
    EXPECT_EQ(button.lostTo, std::vector<HWND>{0u});
}

} // namespace
