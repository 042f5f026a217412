#include "platform/ui/Notifications.h"

#include "platform/ui/NotifyRecorder.h"
#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
};

TEST_F(NotificationsTest, ParentHasItWithSenderIdAndCodeWhenTheCallReturns)
{
    NotifyRecorder parent(nullptr, 9);
    QWidget child(&parent);
    EXPECT_EQ(NotifyParent(&child, 57, 2), 9);
    ASSERT_EQ(parent.Notifications().size(), 1u);
    EXPECT_EQ(parent.Notifications()[0], (NotifyHeader{WindowHandle(&child), 57, 2}));
}

TEST_F(NotificationsTest, WithoutParentNothingIsSent)
{
    QWidget orphan;
    EXPECT_EQ(NotifyParent(&orphan, 1, 1), 0);
    EXPECT_EQ(NotifyParent(nullptr, 1, 1), 0);
    EXPECT_EQ(SendNotify(nullptr, &orphan, 1, 1), 0);
}

TEST_F(NotificationsTest, AWindowThatDoesNotHandleItAnswersZero)
{
    QWidget parent;
    QWidget child(&parent);
    EXPECT_EQ(NotifyParent(&child, 3, 4), 0);
}

} // namespace
