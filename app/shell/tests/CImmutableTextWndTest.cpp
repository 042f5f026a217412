// The immutable text window keeps the text it was made with.
#include "app/shell/frame/CImmutableTextWnd.h"

#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

TEST(CImmutableTextWnd, SettingTheTextSucceedsAndChangesNothing)
{
    beacon_testing::EnsureWidgetApplication();
    CImmutableTextWnd window(QStringLiteral("Kept text"));
    for (const QString& attempt : {QStringLiteral("Other"), QString(), QStringLiteral("Kept text")}) {
        EXPECT_EQ(window.SetWindowText(attempt), TRUE);
        EXPECT_EQ(window.WindowText(), QStringLiteral("Kept text"));
        window.setWindowTitle(attempt);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Kept text"));
    }
    EXPECT_GT(window.sizeHint().width(), 0);
}
