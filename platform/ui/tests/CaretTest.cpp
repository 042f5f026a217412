/*
 * Checks the caret functions: who owns the caret, when it is visible, where it is drawn and when
 * it ends. There is one caret at a time, so its state outlives a single call and each test has to
 * leave none behind. The tests create it for the fixture's window, change it through the free
 * functions, and read the effect back from them or from the window's pixels.
 */
#include "platform/ui/Caret.h"

#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace platform::ui;
using platform::gdi::POINT;

namespace {

class Caret : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        window_ = std::make_unique<QWidget>();
        window_->resize(60, 30);
        // Fixed colours make a caret pixel black and any other pixel white, whatever the desktop's
        // theme.
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        window_->show();
        handle_ = WindowHandle(window_.get());
    }
    // The caret belongs to no fixture object, so one left over would be carried into the next
    // test.
    void TearDown() override { DestroyCaret(); }

    // Renders the window anew on each call, so a change of the caret shows without waiting for a
    // paint event.
    QRgb PixelAt(int x, int y) const { return window_->grab().toImage().pixel(x, y); }

    std::unique_ptr<QWidget> window_;
    HWND handle_ = 0;
};

TEST_F(Caret, StartsHiddenAndEachHideNeedsAShow)
{
    ASSERT_TRUE(CreateCaret(handle_, 2, 12));
    EXPECT_EQ(CaretOwner(), handle_);
    EXPECT_FALSE(IsCaretVisible());
    EXPECT_TRUE(ShowCaret(handle_));
    EXPECT_TRUE(IsCaretVisible());
    EXPECT_TRUE(HideCaret(handle_));
    // 0 stands for whichever window owns the caret. This is the second hide in a row, so the first
    // show after it leaves the caret hidden and only the next one brings it back.
    EXPECT_TRUE(HideCaret(0));
    EXPECT_TRUE(ShowCaret(handle_));
    EXPECT_FALSE(IsCaretVisible());
    EXPECT_TRUE(ShowCaret(0));
    EXPECT_TRUE(IsCaretVisible());
    EXPECT_FALSE(ShowCaret(handle_)); // already showing
}

TEST_F(Caret, IsDrawnWhereItStandsWhileShown)
{
    // 2 x 10 at (20, 5) covers x 20 to 21 and y 5 to 14, so (21, 14) is its last pixel and x 22
    // and y 15 lie just outside.
    ASSERT_TRUE(CreateCaret(handle_, 2, 10));
    ASSERT_TRUE(SetCaretPos(20, 5));
    POINT at;
    ASSERT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at, (POINT{20, 5}));
    EXPECT_EQ(PixelAt(21, 10), qRgb(255, 255, 255));
    ShowCaret(handle_);
    EXPECT_EQ(PixelAt(20, 5), qRgb(0, 0, 0));
    EXPECT_EQ(PixelAt(21, 14), qRgb(0, 0, 0));
    EXPECT_EQ(PixelAt(22, 5), qRgb(255, 255, 255));
    EXPECT_EQ(PixelAt(20, 15), qRgb(255, 255, 255));
    HideCaret(handle_);
    EXPECT_EQ(PixelAt(20, 5), qRgb(255, 255, 255));
}

TEST_F(Caret, WidthZeroIsTheBorderWidth)
{
    // The border is one pixel wide here: x 10 is black and x 11 already white.
    ASSERT_TRUE(CreateCaret(handle_, 0, 10));
    SetCaretPos(10, 0);
    ShowCaret(handle_);
    EXPECT_EQ(PixelAt(10, 0), qRgb(0, 0, 0));
    EXPECT_EQ(PixelAt(11, 0), qRgb(255, 255, 255));
}

TEST_F(Caret, CallsNamingAnotherWindowChangeNothing)
{
    QWidget other;
    const HWND otherHandle = WindowHandle(&other);
    ASSERT_TRUE(CreateCaret(handle_, 1, 10));
    EXPECT_FALSE(ShowCaret(otherHandle));
    EXPECT_FALSE(IsCaretVisible());
    ShowCaret(handle_);
    EXPECT_FALSE(HideCaret(otherHandle));
    EXPECT_TRUE(IsCaretVisible());
    // Refused calls, for an unknown window or a negative width, leave the present caret and its
    // owner as they were.
    EXPECT_FALSE(CreateCaret(0xFFFFFFF0u, 1, 10));
    EXPECT_FALSE(CreateCaret(otherHandle, -1, 10));
    EXPECT_EQ(CaretOwner(), handle_);
}

TEST_F(Caret, ANewCaretReplacesTheOld)
{
    QWidget other;
    const HWND otherHandle = WindowHandle(&other);
    ASSERT_TRUE(CreateCaret(handle_, 1, 10));
    ShowCaret(handle_);
    ASSERT_TRUE(CreateCaret(otherHandle, 1, 10));
    EXPECT_EQ(CaretOwner(), otherHandle);
    // The new caret starts hidden, although the old one was showing.
    EXPECT_FALSE(IsCaretVisible());
    // Reads the first window, where no trace of the old caret may remain.
    EXPECT_EQ(PixelAt(0, 0), qRgb(255, 255, 255));
}

TEST_F(Caret, GoesWithItsOwner)
{
    ASSERT_TRUE(CreateCaret(handle_, 1, 10));
    ShowCaret(handle_);
    // Destroys the window while its caret is showing; from here on PixelAt must not be called.
    window_.reset();
    EXPECT_EQ(CaretOwner(), 0u);
    EXPECT_FALSE(IsCaretVisible());
    POINT at;
    EXPECT_FALSE(GetCaretPos(&at));
    EXPECT_FALSE(SetCaretPos(1, 1));
    EXPECT_FALSE(DestroyCaret());
}

TEST_F(Caret, NoCaretAfterDestroying)
{
    ASSERT_TRUE(CreateCaret(handle_, 1, 10));
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(CaretOwner(), 0u);
    EXPECT_FALSE(ShowCaret(handle_));
    EXPECT_FALSE(DestroyCaret());
}

} // namespace
