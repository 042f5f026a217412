// The standard sheet parts: pages shown one at a time in one place, the tab
// strip in step with the page shown, the buttons by id, the sheet sized round them.
#include "platform/ui/PropertySheetFrame.h"

#include "testing/WidgetApplication.h"

#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::ui::PropertySheetFrame;

class PropertySheetFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        sheet = std::make_unique<QWidget>();
        frame = std::make_unique<PropertySheetFrame>(sheet.get());
        small = new QWidget;
        small->resize(100, 50);
        large = new QWidget;
        large->resize(200, 80);
        frame->AddPage(small, "Small");
        frame->AddPage(large, "Large");
    }
    std::unique_ptr<QWidget> sheet;
    std::unique_ptr<PropertySheetFrame> frame;
    QWidget* small = nullptr;
    QWidget* large = nullptr;
};

TEST_F(PropertySheetFrameTest, BuildShowsTheFirstPageInAStripThatFitsTheLargest)
{
    struct Case {
        int first;
        int shown;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{5, 0}, Case{-1, 0}}) {
        SetUp();
        frame->Build(c.first);
        EXPECT_EQ(frame->GetActiveIndex(), c.shown) << c.first;
        EXPECT_EQ(frame->GetTabControl()->currentIndex(), c.shown) << c.first;
        EXPECT_EQ(small->isVisibleTo(sheet.get()), c.shown == 0) << c.first;
        EXPECT_EQ(large->isVisibleTo(sheet.get()), c.shown == 1) << c.first;
    }
    const QRect strip = frame->GetTabControl()->geometry();
    EXPECT_EQ(strip.topLeft(), QPoint(7, 7));
    EXPECT_TRUE(strip.contains(QRect(small->pos(), QSize(200, 80))));
    EXPECT_EQ(small->pos(), large->pos());
    EXPECT_EQ(frame->GetTabControl()->objectName(), "12320");
    EXPECT_EQ(frame->GetTabControl()->tabText(1), "Large");
    for (int id : {1, 2, 0x3021, 9}) {
        QPushButton* button = frame->GetButton(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->objectName(), QString::number(id));
        EXPECT_GT(button->y(), strip.bottom());
        EXPECT_LE(button->geometry().bottom() + 1 + 7, sheet->height());
    }
    EXPECT_EQ(frame->GetButton(3), nullptr);
    EXPECT_EQ(sheet->width(), strip.right() + 1 + 7);
}

// A page whose layout needs more room than the page's present size gets
// that room: nothing of it reaches past the strip or the sheet.
TEST_F(PropertySheetFrameTest, APageLaidOutByALayoutGetsItsMinimumAndEveryPageFillsTheArea)
{
    auto* laidOut = new QWidget;
    laidOut->resize(120, 40);
    auto* wide = new QWidget(laidOut);
    wide->setFixedSize(300, 120);
    (new QVBoxLayout(laidOut))->addWidget(wide);
    frame->AddPage(laidOut, "Laid out");
    frame->Build(2);
    const QRect strip = frame->GetTabControl()->geometry();
    EXPECT_GE(laidOut->width(), laidOut->minimumSizeHint().width());
    EXPECT_GE(laidOut->height(), laidOut->minimumSizeHint().height());
    EXPECT_TRUE(strip.contains(laidOut->geometry()));
    EXPECT_GE(sheet->width(), strip.right() + 1);
    for (QWidget* page : {small, large}) EXPECT_EQ(page->geometry(), laidOut->geometry());
}

TEST_F(PropertySheetFrameTest, APageOutsideThePagesChangesNothingAndTheStripSwitchesPages)
{
    frame->Build(0);
    EXPECT_FALSE(frame->SetActivePage(2));
    EXPECT_EQ(frame->GetActivePage(), small);
    small->move(small->pos() + QPoint(3, 4)); // a sheet moved the page shown
    frame->GetTabControl()->setCurrentIndex(1);
    EXPECT_EQ(frame->GetActivePage(), large);
    EXPECT_EQ(large->pos(), small->pos());
    EXPECT_FALSE(small->isVisibleTo(sheet.get()));
    EXPECT_EQ(frame->GetPageIndex(large), 1);
    EXPECT_EQ(frame->GetPageIndex(sheet.get()), -1);
}

} // namespace
