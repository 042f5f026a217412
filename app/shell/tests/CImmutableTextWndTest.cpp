// The immutable text window keeps the text it was made with.
#include "app/shell/frame/CImmutableTextWnd.h"

#include "testing/WidgetApplication.h"

#include <QImage>
#include <QPushButton>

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

// A button it holds shows its text whatever renames the button afterwards,
// in what it reports and in what it paints.
TEST(CImmutableTextWnd, AHeldButtonKeepsTheTextWhateverRenamesIt)
{
    beacon_testing::EnsureWidgetApplication();
    QPushButton button(QStringLiteral("&Save"));
    CImmutableTextWnd keeper(QStringLiteral("Export"));
    keeper.SubclassButton(&button);
    button.resize(120, 30);
    const QImage kept = button.grab().toImage();
    button.setText(QStringLiteral("&Open"));
    EXPECT_EQ(button.grab().toImage(), kept);
    EXPECT_EQ(button.text(), QStringLiteral("Export"));
}
