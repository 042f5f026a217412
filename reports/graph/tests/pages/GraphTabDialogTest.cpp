// The graph tab dialog of the one-page summary's page, in a parent that
// records its notifications.
#include "PageFixture.h"

#include "platform/ui/NotifyRecorder.h"

using namespace page_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

// Tabs 0, 1 and 2 start as trend, average day and target range. The tests address tabs by these
// indexes, so changing the order in SetTypes changes what they mean.
class GraphTabDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ThisControlModule().Init(1033));
        parent.resize(500, 400);
        parent.show();
        tabs.SetTypes({GT_TREND, GT_AVERAGE_DAY, GT_TARGET_RANGE});
        ASSERT_TRUE(tabs.CreateIn(&parent));
        // Drops whatever creation may have sent, so that a test counts only the notifications it
        // causes itself.
        parent.Clear();
    }
    std::vector<long> OfferedTypes()
    {
        std::vector<long> types;
        for (LONG i = 0; i < tabs.TypeCombo().GetCount(); ++i) types.push_back(tabs.TypeCombo().GetItemData(i));
        return types;
    }
    // Sends a key to the combo box instead of setting a type, so the result follows from the
    // offered order: one Down from GT_TARGET_RANGE reaches GT_HYPO_MEASUREMENTS.
    void ChooseNextType()
    {
        QWidget* window = tabs.TypeCombo().ControlWidget();
        window->setFocus();
        QTest::keyClick(window, Qt::Key_Down);
    }

    // Declared before tabs, so that the dialog is destroyed while the widget it was created in
    // still exists.
    platform::ui::NotifyRecorder parent;
    CDlgGraphTab tabs;
};

TEST_F(GraphTabDialog, TheFirstTabNeverOffersNoGraph)
{
    const std::vector<long> shown{GT_TREND, GT_AVERAGE_DAY, GT_AVERAGE_WEEK, GT_TARGET_RANGE, GT_HYPO_MEASUREMENTS};
    EXPECT_EQ(OfferedTypes(), shown);
    tabs.SelectTab(1);
    std::vector<long> withNone{GT_NONE};
    withNone.insert(withNone.end(), shown.begin(), shown.end());
    EXPECT_EQ(OfferedTypes(), withNone);
    // Going back shows that GT_NONE is taken out again, not just left out at creation.
    tabs.SelectTab(0);
    EXPECT_EQ(OfferedTypes(), shown);
}

TEST_F(GraphTabDialog, OnlyTheShownTabsDialogSitsInTheDialog)
{
    tabs.SelectTab(1);
    // Controls carry their numeric identifier, written in decimal, as their Qt object name.
    const QPoint placeholder = tabs.findChild<QWidget*>(QString::number(CDlgGraphTab::IDC_PLACEHOLDER))->pos();
    EXPECT_EQ(tabs.TabDialog(1)->pos(), placeholder);
    EXPECT_EQ(tabs.TabDialog(1)->focusPolicy(), Qt::TabFocus);
    // Dialogs of the other tabs are moved to the parking position; without a focus policy the Tab
    // key cannot land in them there.
    for (int tab : {0, 2}) {
        EXPECT_EQ(tabs.TabDialog(tab)->pos(), QPoint(CDlgGraphTab::kParked, CDlgGraphTab::kParked)) << tab;
        EXPECT_EQ(tabs.TabDialog(tab)->focusPolicy(), Qt::NoFocus) << tab;
    }
}

TEST_F(GraphTabDialog, ATypeChangeRebuildsTheTabsDialogAndNotifiesThePage)
{
    tabs.SelectTab(2);
    ASSERT_NE(dynamic_cast<CDlgGraphSettings*>(tabs.TabDialog(2)), nullptr);
    ChooseNextType(); // target range -> hypo measurements: no dialog
    EXPECT_EQ(tabs.GetType(2), GT_HYPO_MEASUREMENTS);
    EXPECT_EQ(tabs.TabDialog(2), nullptr);
    ASSERT_EQ(parent.Notifications().size(), 1u);
    EXPECT_EQ(parent.Notifications()[0].idFrom, unsigned(CDlgGraphTab::ID_TYPE_CHANGED));
    EXPECT_EQ(parent.Notifications()[0].code, 0u);

    tabs.SelectTab(1);
    ChooseNextType(); // average day -> average week: shown level, preset to ranges
    auto* show = dynamic_cast<CDlgSettingsShow*>(tabs.TabDialog(1));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->GetShownLevel(), SDT_RANGE);
    EXPECT_EQ(tabs.GetShownLevel(1), SDT_RANGE);
}

TEST_F(GraphTabDialog, PassedDatesReachOnlyTrendTabs)
{
    // Set to ranges first, so that the switch to individual readings made by PutDates can be seen.
    tabs.SetShownLevel(0, SDT_RANGE);
    EXPECT_TRUE(tabs.PutDates(DATERANGE_PAST_24_HR, 0, 0, true));
    EXPECT_EQ(tabs.GetShownLevel(0), SDT_INDIVIDUAL);
    EXPECT_EQ(tabs.GetShownLevel(1), SDT_RANGE); // the average day keeps its level
    // The same dates again return false: the trend tab is already at SDT_INDIVIDUAL.
    EXPECT_FALSE(tabs.PutDates(DATERANGE_PAST_24_HR, 0, 0, true));
}

} // namespace
