/*
 * Checks the two-way mapping between widgets and window numbers. A number is handed out when a
 * widget's handle is asked for, stays the same while the widget lives, and leads to null once it
 * is destroyed. Numbers are not reused for later widgets, so a stale handle cannot reach a
 * different window.
 */
#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace platform::ui;

namespace {

class WindowHandles : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
};

TEST_F(WindowHandles, AWidgetKeepsOneHandleForItsLife)
{
    QWidget widget;
    const HWND handle = WindowHandle(&widget);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(WindowHandle(&widget), handle);
    EXPECT_EQ(WindowFromHandle(handle), &widget);
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(WindowHandle(nullptr), 0u);
}

TEST_F(WindowHandles, ADestroyedWidgetsHandleStandsForNothing)
{
    auto parent = std::make_unique<QWidget>();
    // Owned by its parent, so the reset below deletes both widgets and must end both handles; the
    // pointer must not be used after that.
    auto* child = new QWidget(parent.get());
    const HWND parentHandle = WindowHandle(parent.get());
    const HWND childHandle = WindowHandle(child);
    parent.reset();
    EXPECT_EQ(WindowFromHandle(parentHandle), nullptr);
    EXPECT_EQ(WindowFromHandle(childHandle), nullptr);
    EXPECT_FALSE(IsWindow(childHandle));

    // A widget made afterwards, even at the same address, gets a new number.
    QWidget next;
    EXPECT_NE(WindowHandle(&next), parentHandle);
    EXPECT_NE(WindowHandle(&next), childHandle);
    EXPECT_EQ(WindowFromHandle(parentHandle), nullptr);
}

TEST_F(WindowHandles, ManyWindowsEachHaveTheirOwnNumber)
{
    std::vector<std::unique_ptr<QWidget>> widgets;
    std::vector<HWND> handles;
    for (int i = 0; i < 500; ++i) {
        widgets.push_back(std::make_unique<QWidget>());
        handles.push_back(WindowHandle(widgets.back().get()));
    }
    EXPECT_EQ(std::set<HWND>(handles.begin(), handles.end()).size(), handles.size());
    // Destroys every second widget. Their pointers become null, so the comparison below expects
    // null for the even indexes and the living widget for the odd ones.
    for (std::size_t i = 0; i < widgets.size(); i += 2) widgets[i].reset();
    for (std::size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(WindowFromHandle(handles[i]), widgets[i].get()) << "window " << i;
}

TEST_F(WindowHandles, NumbersNeverHandedOutStandForNothing)
{
    QWidget widget;
    const HWND live = WindowHandle(&widget);
    // Tries 0, small and large numbers, and numbers near the live handle, which must not be
    // mistaken for it.
    for (const HWND number : {HWND{0}, HWND{1}, live + 1, live + 0x1000, HWND{0xFFFFFFFF}})
        EXPECT_EQ(WindowFromHandle(number), nullptr) << std::hex << number;
}

} // namespace
