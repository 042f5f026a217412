/*
 * Sets the pointer position, window cursors and clipboard text, then reads each back, and converts
 * points between a child window and the screen. Handles that belong to no window and null pointers
 * are tried as well.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/Clipboard.h"

#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace platform::ui;
using platform::gdi::POINT;

namespace {

class Cursor : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
};

TEST_F(Cursor, PositionReadsBackWhereItWasPut)
{
    ASSERT_TRUE(SetCursorPos(12, 34));
    POINT at;
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at, (POINT{12, 34}));
    EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(Cursor, ClientAndScreenCoordinatesConvert)
{
    QWidget top;
    top.setGeometry(100, 50, 200, 100);
    QWidget child(&top);
    child.setGeometry(10, 20, 50, 50);
    top.show();
    const HWND handle = WindowHandle(&child);
    // The expected values are computed from Qt's own mapping, because the window system may place
    // the window elsewhere than asked.
    const QPoint origin = child.mapToGlobal(QPoint(0, 0));

    POINT p{3, 4};
    ASSERT_TRUE(ClientToScreen(handle, &p));
    EXPECT_EQ(p, (POINT{origin.x() + 3, origin.y() + 4}));
    ASSERT_TRUE(ScreenToClient(handle, &p));
    EXPECT_EQ(p, (POINT{3, 4}));
    EXPECT_EQ(origin - top.mapToGlobal(QPoint(0, 0)), QPoint(10, 20));

    // No window has this handle: the call fails and must leave the point as it was.
    EXPECT_FALSE(ClientToScreen(0xFFFFFFF0u, &p));
    EXPECT_EQ(p, (POINT{3, 4}));
}

TEST_F(Cursor, AWindowShowsTheShapeItWasGivenAndAnswersThePreviousOne)
{
    QWidget window;
    const HWND handle = WindowHandle(&window);
    EXPECT_EQ(SetWindowCursor(handle, CursorShape::IBeam), CursorShape::Arrow);
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(SetWindowCursor(handle, CursorShape::Arrow), CursorShape::IBeam);
    EXPECT_EQ(GetWindowCursor(handle), CursorShape::Arrow);
    // An unknown handle answers Arrow too, so the result alone does not tell failure from a
    // previous arrow.
    EXPECT_EQ(SetWindowCursor(0xFFFFFFF0u, CursorShape::IBeam), CursorShape::Arrow);
}

TEST_F(Cursor, ClipboardKeepsTextUntilEmptied)
{
    // Letters outside ASCII show that the encoding survives both directions.
    SetClipboardText("Grüße");
    EXPECT_EQ(GetClipboardText(), "Grüße");
    EmptyClipboard();
    EXPECT_EQ(GetClipboardText(), "");
}

} // namespace
