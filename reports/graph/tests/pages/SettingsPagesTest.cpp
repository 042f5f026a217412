// The graph reports' settings pages over a report double and a recording
// site: the page protocol, when a page is dirty, what Apply writes, the
// report's own changes shown again, help and the Tab cycle.
#include "PageFixture.h"

#include "VelUtilities/CPelPush.h"
#include "platform/ui/Notifications.h"

#include <algorithm>

using namespace page_testing;
using namespace VELGRIDREPORTSLib;

namespace {

// Drives the graph reports' settings pages as their host would: a test sets the report double,
// opens a page over it, acts as the user, then reads the double's log and the site's statuses to
// see what the page wrote and told. Values the page must show at the start go into the report
// before Open, because the page takes them over there. Registering the environment in a
// namespace-scope initializer puts it in place before the tests run; googletest owns the object
// from then on, so it must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new InstallationEnvironment);

// The whole mask a page sends its site at the first change. The tests compare it for equality, so
// a page sending just one of the two flags would fail.
constexpr DWORD kDirty = PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE;

class SettingsPages : public PageTest {
protected:
    // The user picks `range` in the page's date-range group; for a chosen
    // range with `start` and `end` as the dates-dialog would give them.
    static void UserRange(CReportSettingsPage& p, _E_DATE_RANGE range, DATE start = 0, DATE end = 0)
    {
        CDlgReportDateRangeGroup* group = p.Group();
        // A fatal assertion in a helper ends the helper, not the test that called it; the test
        // runs on with the range unpicked.
        ASSERT_NE(group, nullptr);
        // Selecting is skipped when a chosen range is asked for and the group shows one already,
        // so that the notification below is then the one report of a change. For the other kinds
        // SelectDateRange alone has to make the page notice.
        if (range != DATERANGE_RANGE || group->GetDateRange() != DATERANGE_RANGE) {
            group->SelectDateRange(range);
        }
        if (range == DATERANGE_RANGE) {
            // The dates go in before the notification, so that the group already holds them when
            // the page hears of the change. The group is named as the sender, under its control id
            // in the page's dialog.
            group->PutDates(range, start, end);
            platform::ui::SendNotify(p.Dialog(), group, CReportSettingsPage::IDC_DATE_RANGE_GROUP,
                                     CDlgDateRangeGroup::NOTIFY_DATE_RANGE_CHANGED);
        }
    }
    std::vector<std::string> LogSince(size_t from) const
    {
        return {report->log.begin() + static_cast<std::ptrdiff_t>(from), report->log.end()};
    }
};

// A page holds one site at a time: a second one is refused until SetPageSite(nullptr) lets the
// first go, after which the refused site is accepted.
TEST_F(SettingsPages, ASecondSiteIsRefusedUntilTheFirstIsLetGo)
{
    ComObject<CoReportTrendPropertyPage>* made = nullptr;
    ASSERT_EQ(ComObject<CoReportTrendPropertyPage>::Create(&made), S_OK);
    // Attach takes over the reference that Create handed out without adding another, so `page`
    // alone keeps the object alive and TearDown can let its site go.
    page.Attach(static_cast<IPropertyPage*>(made));
    ComPtr<ComObject<TestPageSite>> other;
    ASSERT_EQ(ComObject<TestPageSite>::Create(other.ReleaseAndGetAddressOf()), S_OK);

    EXPECT_EQ(page->SetPageSite(site.Get()), S_OK);
    EXPECT_EQ(page->SetPageSite(other.Get()), E_UNEXPECTED);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(page->SetPageSite(other.Get()), S_OK);
}

// The page is made by hand, not by Open, so it has no site, objects or window. Null arguments are
// checked before the missing window: Move(nullptr) gives E_POINTER, while Move with valid bounds
// gives E_UNEXPECTED.
TEST_F(SettingsPages, WindowCallsWithoutAWindowOrWithNullArguments)
{
    ComObject<CoReportTimeRangeOnlyPropertyPage>* made = nullptr;
    ASSERT_EQ(ComObject<CoReportTimeRangeOnlyPropertyPage>::Create(&made), S_OK);
    page.Attach(static_cast<IPropertyPage*>(made));
    const platform::gdi::RECT bounds{0, 0, 100, 100};
    MSG* message = reinterpret_cast<MSG*>(&parent); // never read: only its presence counts
    EXPECT_EQ(page->SetObjects(1, nullptr), E_POINTER);
    EXPECT_EQ(page->Activate(platform::ui::WindowHandle(&parent), nullptr, TRUE), E_POINTER);
    EXPECT_EQ(page->Show(5), E_UNEXPECTED);
    EXPECT_EQ(page->Move(&bounds), E_UNEXPECTED);
    EXPECT_EQ(page->Move(nullptr), E_POINTER);
    EXPECT_EQ(page->TranslateAccelerator(nullptr), E_POINTER);
    EXPECT_EQ(page->TranslateAccelerator(message), E_UNEXPECTED);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // Lets the windowless page go; below, the same calls are made on a page that has its window.
    page.Reset();

    Open<CoReportTimeRangeOnlyPropertyPage>();
    EXPECT_EQ(page->TranslateAccelerator(message), S_FALSE); // keys reach the controls through the window system
    EXPECT_EQ(page->Show(0), S_OK);
    EXPECT_EQ(page->Move(&bounds), S_OK);
}

TEST_F(SettingsPages, GetPageInfoGivesTheTemplatesSizeInPixels)
{
    Open<CoReportTrendPropertyPage>();
    PROPPAGEINFO info{};
    EXPECT_EQ(page->GetPageInfo(nullptr), E_POINTER);
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    // The expected size is computed from the dialog template itself, so the test holds no pixel
    // numbers that would change with the font or the template.
    const auto found = CDialogTemplate::Find(ThisControlModule().GetResourceInstance(), CReportShowLevelPage::IDD);
    ASSERT_TRUE(found);
    EXPECT_EQ(info.size.cx, found->SizeInPixels().cx);
    EXPECT_EQ(info.size.cy, found->SizeInPixels().cy);
    // The structure was zeroed before the call, so these two checks say that the page put neither
    // a title nor a help context into it.
    EXPECT_EQ(info.pszTitle, nullptr);
    EXPECT_EQ(info.dwHelpContext, 0u);
}

TEST_F(SettingsPages, TheSiteHearsOnlyOfRealChanges)
{
    auto& p = Open<CoReportTrendPropertyPage>();
    // Opening fills the controls from the report, and that must not count as a change by the user.
    EXPECT_TRUE(site->statuses.empty());

    // Same kind, same start, same day of the end (only its time differs): no change.
    UserRange(p, DATERANGE_RANGE, report->start, report->end - 0.25);
    // DATE counts in days, so the 0.25 taken off the end is six hours. The page compares the end
    // by its day, and the site must hear nothing.
    EXPECT_FALSE(Dirty());
    EXPECT_TRUE(site->statuses.empty());

    // One whole day later is a real change, and the site hears of it exactly once.
    UserRange(p, DATERANGE_RANGE, report->start, report->end + 1);
    EXPECT_TRUE(Dirty());
    EXPECT_EQ(site->statuses, std::vector<DWORD>{kDirty});

    // Dirty already: the site hears nothing more.
    UserRange(p, DATERANGE_PAST_7_DAYS);
    EXPECT_EQ(site->statuses, std::vector<DWORD>{kDirty});

    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_FALSE(Dirty());
    // Apply ends the dirty state with a status of 0, so the site has heard two calls in all:
    // dirty, then clean.
    EXPECT_EQ(site->statuses, (std::vector<DWORD>{kDirty, 0}));
}

// The trend's shown-level dialog and a range picked in the group.
struct ShortRangeCase {
    const char* name;
    _E_DATE_RANGE range;
    double days; // of a chosen range
    // The pick must switch the shown level from SDT_RANGE to SDT_INDIVIDUAL.
    bool individualForced;
    // Whether radio button 1437, the choice of ranges, can still be checked after the pick. In the
    // cases below it is the opposite of individualForced.
    bool rangesEnabled;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShortRangeCase; without it a failure would print the structure's raw bytes.
void PrintTo(const ShortRangeCase& c, std::ostream* os) { *os << c.name; }

class ShortRangeRule : public SettingsPages, public ::testing::WithParamInterface<ShortRangeCase> {};

TEST_P(ShortRangeRule, ShortRangesKeepTheLevelFromRanges)
{
    const ShortRangeCase& c = GetParam();
    // Every case starts from ranges shown over 14 days, which is long enough for them. The
    // assertion after Open makes sure of that start, so a later SDT_INDIVIDUAL can come from the
    // pick alone.
    report->level = SDT_RANGE;
    report->range = DATERANGE_PAST_14_DAYS;
    auto& p = Open<CoReportTrendPropertyPage>();
    ASSERT_NE(p.ShowDialog(), nullptr);
    ASSERT_EQ(p.ShowDialog()->GetShownLevel(), SDT_RANGE);

    // The dates count for DATERANGE_RANGE and are ignored for the other kinds. With 1.9 days the
    // range runs from 46100.0 to 46101.9 and forces the individual level; with 2.0 it ends at
    // 46102.0 and leaves ranges allowed.
    UserRange(p, c.range, 46100.0, 46100.0 + c.days);

    EXPECT_EQ(p.ShowDialog()->GetShownLevel(), c.individualForced ? SDT_INDIVIDUAL : SDT_RANGE);
    EXPECT_EQ(Child<CPelRadio>(p.ShowDialog(), 1437)->GetEnabled(), c.rangesEnabled);
    // A forced check counts as the user's: Apply writes it.
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(report->level, c.individualForced ? SDT_INDIVIDUAL : SDT_RANGE);
}

// The 1.9 and 2.0 day cases stand on either side of the two-day limit. Test names may hold only
// letters, digits and underscores, hence "range1_9Days"; each name must also be unique.
INSTANTIATE_TEST_SUITE_P(Trend, ShortRangeRule,
                         ::testing::Values(ShortRangeCase{"past24Hours", DATERANGE_PAST_24_HR, 0, true, false},
                                           ShortRangeCase{"past48Hours", DATERANGE_PAST_48_HR, 0, true, false},
                                           ShortRangeCase{"range1_9Days", DATERANGE_RANGE, 1.9, true, false},
                                           ShortRangeCase{"range2Days", DATERANGE_RANGE, 2.0, false, true},
                                           ShortRangeCase{"past30Days", DATERANGE_PAST_30_DAYS, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The forced level is not undone: 24 hours sets SDT_INDIVIDUAL, and going on to 30 days enables
// radio button 1437 again but leaves the check where it is.
TEST_F(SettingsPages, ALongerRangeEnablesRangesAgainWithoutChangingTheCheck)
{
    report->range = DATERANGE_PAST_14_DAYS;
    auto& p = Open<CoReportTrendPropertyPage>();
    UserRange(p, DATERANGE_PAST_24_HR);
    UserRange(p, DATERANGE_PAST_30_DAYS);
    EXPECT_TRUE(Child<CPelRadio>(p.ShowDialog(), 1437)->GetEnabled());
    EXPECT_EQ(p.ShowDialog()->GetShownLevel(), SDT_INDIVIDUAL);
}

TEST_F(SettingsPages, AverageDayAppliesTheFilterAndTheLevelChangedBeforeIt)
{
    report->level = SDT_RANGE;
    auto& p = Open<CoReportAvgDayPropertyPage>();
    Press(p.FilterDialog(), CDlgMeasurementsFrom::IDC_DAY_FILTER, Qt::Key_Down); // all days -> Monday
    Click(p.FilterDialog(), 1436);
    EXPECT_TRUE(Dirty());

    EXPECT_EQ(page->Apply(), S_OK);
    // The log is compared whole, so it also shows that the untouched date range was not written.
    // The 32 is the Monday picked with the Down key.
    EXPECT_EQ(report->log, (std::vector<std::string>{"DateRangeSubset 32", "ShownMeasLevel 0"}));
    EXPECT_FALSE(Dirty());

    // Nothing changed since: a second Apply writes nothing.
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(report->log.size(), 2u);
}

TEST_F(SettingsPages, TargetRangeAppliesTheRangeAndTheComparison)
{
    auto& p = Open<CoReportTargetRangePropertyPage>();
    // The comparison is changed before the range, yet Apply must write the range first: the order
    // is the page's own, not that of the user's steps.
    Press(p.CompareDialog(), CDlgGraphSettings::IDC_COMPARE, Qt::Key_Down);
    UserRange(p, DATERANGE_PAST_30_DAYS);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(report->log, (std::vector<std::string>{"PutDateRange 5", "Compare 1"}));
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(report->log.size(), 2u);
}

TEST_F(SettingsPages, OnePageSummaryAppliesTheRangeFirstThenTheType)
{
    report->onePage = true;
    report->range = DATERANGE_PAST_14_DAYS;
    auto& p = Open<CoReportOnePageSummaryPropertyPage>();
    ASSERT_NE(p.TabDialog(), nullptr);
    UserRange(p, DATERANGE_PAST_30_DAYS);
    Press(p.TabDialog(), CDlgGraphTab::IDC_GRAPH_TYPE, Qt::Key_Down); // place 0: trend -> average day
    EXPECT_TRUE(Dirty());

    EXPECT_EQ(page->Apply(), S_OK);
    // A reference, so log.size() below also counts what the second Apply might add. The iterators
    // found in it must not be used after that call, since a growing vector may move its entries.
    const auto& log = report->log;
    // Searching instead of comparing the whole log leaves room for other entries; what counts is
    // that both are there and in this order. The two assertions against end() must come before the
    // comparison of positions, which would mean nothing for a missing entry.
    const auto range = std::find(log.begin(), log.end(), "PutDateRange 5");
    const auto type = std::find(log.begin(), log.end(), "GraphType 0=2");
    ASSERT_NE(range, log.end());
    ASSERT_NE(type, log.end());
    EXPECT_LT(range, type);
    EXPECT_EQ(report->places[0].type, 2);

    const size_t written = log.size();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(log.size(), written);
}

TEST_F(SettingsPages, TheReportsOwnChangesAreShownAgain)
{
    report->range = DATERANGE_PAST_14_DAYS;
    auto& trend = Open<CoReportTrendPropertyPage>();
    // Setting the double's field tells nobody. The page learns of it through Fire, which names the
    // changed member, and then has to show the report's new value.
    report->range = DATERANGE_PAST_7_DAYS;
    report->Fire(OrvReportSettingsDisp::PutDateRange);
    EXPECT_EQ(trend.Group()->GetDateRange(), DATERANGE_PAST_7_DAYS);
    report->level = SDT_RANGE;
    report->Fire(OrvReportSettingsDisp::ShownMeasLevel);
    EXPECT_EQ(trend.ShowDialog()->GetShownLevel(), SDT_RANGE);
    // A change coming from the report is not an edit by the user, so there is nothing to apply.
    EXPECT_FALSE(Dirty());
    page->Deactivate();
    // Deactivating must end the page's listening, or the report would go on calling a page that
    // has no window.
    EXPECT_EQ(report->Listeners(), 0u);
    // The next Open replaces `page`, and TearDown sees just the last one, so each earlier page has
    // to be deactivated and parted from its site here.
    page->SetPageSite(nullptr);

    auto& day = Open<CoReportAvgDayPropertyPage>();
    report->subset = DATERANGE_SUNDAY;
    report->Fire(OrvReportSettingsDisp::DateRangeSubset);
    EXPECT_EQ(day.FilterDialog()->GetDayFilter(), DATERANGE_SUNDAY);
    page->Deactivate();
    page->SetPageSite(nullptr);

    auto& target = Open<CoReportTargetRangePropertyPage>();
    report->compare = static_cast<_E_COMPARE_TYPE>(3);
    report->Fire(OrvReportSettingsDisp::Compare);
    EXPECT_EQ(target.CompareDialog()->GetCompare(), 3);
    EXPECT_FALSE(Dirty());
    // Across all three pages, showing the report's values must not write them back to it.
    EXPECT_TRUE(report->log.empty());
}

TEST_F(SettingsPages, AReportRefusingTheRangeStopsApplyAndThePageIsCleanAfter)
{
    auto& p = Open<CoReportTargetRangePropertyPage>();
    UserRange(p, DATERANGE_PAST_30_DAYS);
    Press(p.CompareDialog(), CDlgGraphSettings::IDC_COMPARE, Qt::Key_Down);
    // Set after both edits, so that the refusal meets Apply with a range and a comparison waiting.
    report->putRangeResult = E_INVALIDARG;
    EXPECT_EQ(page->Apply(), E_INVALIDARG);
    EXPECT_TRUE(report->log.empty()); // the comparison after the range is not written
    // The page is clean although nothing was written: a refused Apply does not keep the edits
    // pending.
    EXPECT_FALSE(Dirty());
}

TEST_F(SettingsPages, AnObjectWithoutReportSettingsLeavesThePageInert)
{
    ComObject<CoReportTrendPropertyPage>* made = nullptr;
    ASSERT_EQ(ComObject<CoReportTrendPropertyPage>::Create(&made), S_OK);
    page.Attach(static_cast<IPropertyPage*>(made));
    // Open always hands over the report double, so this test goes through the steps itself and
    // passes the site as an object that lacks the report interface.
    IUnknown* object = static_cast<IPropertyPageSite*>(site.Get()); // no report settings
    ASSERT_EQ(page->SetObjects(1, &object), S_OK);
    ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
    const platform::gdi::RECT bounds{0, 0, 400, 400};
    EXPECT_EQ(page->Activate(platform::ui::WindowHandle(&parent), &bounds, TRUE), S_OK);
    ASSERT_NE(made->Dialog(), nullptr);
    EXPECT_TRUE(made->Dialog()->isVisible());
    EXPECT_EQ(made->Group(), nullptr);
    // There is no group to send from, so the dialog stands in as the sender under the group's id.
    // The page must take the notification without a group or a report and stay clean.
    platform::ui::SendNotify(made->Dialog(), made->Dialog(), CReportSettingsPage::IDC_DATE_RANGE_GROUP,
                             CDlgDateRangeGroup::NOTIFY_DATE_RANGE_CHANGED);
    EXPECT_FALSE(Dirty());
    EXPECT_TRUE(site->statuses.empty());
}

TEST_F(SettingsPages, HelpIsAskedOfTheReport)
{
    auto& p = Open<CoReportTrendPropertyPage>();
    QWidget* radio = Child(p.ShowDialog(), 1436);
    ASSERT_NE(radio, nullptr);
    radio->setFocus();
    // The key goes to whatever widget holds the focus, because the focus set on the found widget
    // may pass to the control inside it. From there F1 has to reach the page, which passes it to
    // the report as RC_HELP.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(report->log, std::vector<std::string>{"SendCommand " + std::to_string(RC_HELP)});
}

// True when the focus is on `area` or anywhere inside it, false without a focus or an area. The
// equality is needed because a widget is not its own ancestor.
bool Holds(QWidget* area)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && area && (focus == area || area->isAncestorOf(focus));
}

TEST_F(SettingsPages, TabAndShiftTabCycleThroughTheGroupAndTheDialog)
{
    report->range = DATERANGE_PAST_14_DAYS; // the group's dates button stays disabled
    auto& p = Open<CoReportTrendPropertyPage>();
    parent.activateWindow();
    // Qt has no focus widget while none of the program's windows is active, and the key clicks
    // below would then have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    p.Group()->SetFocusToTab(true);
    ASSERT_TRUE(Holds(p.Group()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Holds(p.ShowDialog()));
    // Tabs on until the focus leaves the dialog, since its number of stops is not fixed here. The
    // limit of three keeps a focus that is stuck there from looping for ever.
    for (int i = 0; i < 3 && Holds(p.ShowDialog()); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Holds(p.Group()));

    // Going backwards from the group's first stop wraps round to the dialog's last control, not to
    // its first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(Holds(p.ShowDialog()));
    EXPECT_TRUE(Holds(p.ShowDialog()->GetLastTabControl()));
}

TEST_F(SettingsPages, OnThePlacesPageTabRunsFromTheGroupIntoTheTabsAndBack)
{
    report->onePage = true;
    report->range = DATERANGE_PAST_14_DAYS;
    auto& p = Open<CoReportOnePageSummaryPropertyPage>();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    p.Group()->SetFocusToTab(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Holds(&p.TabDialog()->Tabs()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(Holds(p.Group()));
    // Moving the keyboard through the controls must not count as a change.
    EXPECT_FALSE(Dirty());
}

// On a page with the date-range group alone, Tab and Shift+Tab run round
// the group's controls: from the ranges to "Select Dates..." and back.
TEST_F(SettingsPages, OnTheRangeOnlyPageTabRunsRoundTheGroup)
{
    report->range = DATERANGE_RANGE; // the group's dates button is enabled
    auto& p = Open<CoReportTimeRangeOnlyPropertyPage>();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    CDlgReportDateRangeGroup* group = p.Group();
    ASSERT_NE(group, nullptr);
    // Tab passes over a disabled button, so without this the steps below would fail for the wrong
    // reason.
    ASSERT_TRUE(group->SelectRangeButton()->ControlWidget()->isEnabled());
    QWidget* const ranges = group->RangeCombo()->ControlWidget();
    QWidget* const dates = group->SelectRangeButton()->ControlWidget();
    struct Step {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QWidget* focused;
    };
    // Each step starts where the one before ended: ranges, button, ranges, button, ranges. With
    // two stops both directions lead to the other control, so the wrap is tested either way.
    const Step steps[] = {{"Tab from the ranges", Qt::NoModifier, dates},
                          {"Tab from the button", Qt::NoModifier, ranges},
                          {"Shift+Tab from the ranges", Qt::ShiftModifier, dates},
                          {"Shift+Tab from the button", Qt::ShiftModifier, ranges}};
    group->SetFocusToTab(true);
    ASSERT_EQ(QApplication::focusWidget(), ranges);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, step.modifiers);
        // Compares the exact widget, which is stricter than Holds: focus on a surrounding site or
        // on the group itself would fail.
        EXPECT_EQ(QApplication::focusWidget(), step.focused);
    }
}

// Each stop Tab reaches on the places page is the control itself, where
// the focus shows and the arrows work: Right shows the next place, Down
// picks the next graph type.
TEST_F(SettingsPages, OnThePlacesPageTheTabsAndTheTypeTakeTheArrows)
{
    report->onePage = true;
    report->range = DATERANGE_PAST_14_DAYS;
    auto& p = Open<CoReportOnePageSummaryPropertyPage>();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    CDlgGraphTab* tabs = p.TabDialog();
    ASSERT_NE(tabs, nullptr);
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        platform::ui::ControlSite* focused; // whose control then holds the focus
    };
    // The last step leaves the focus on the tabs, where the Right key below has to arrive.
    const Step steps[] = {{"Tab from the group", Qt::Key_Tab, Qt::NoModifier, &tabs->Tabs()},
                          {"Tab from the tabs", Qt::Key_Tab, Qt::NoModifier, &tabs->TypeCombo()},
                          {"Shift+Tab from the type", Qt::Key_Tab, Qt::ShiftModifier, &tabs->Tabs()}};
    p.Group()->SetFocusToTab(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), step.focused->ControlWidget());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Right moves from place 0 to place 1, so the type read and changed below is that of place 1.
    EXPECT_EQ(tabs->GetCurrentTab(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Read before the Down key; the test asks for a different type afterwards, whichever it is.
    const auto before = tabs->GetType(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_NE(tabs->GetType(1), before);
}

} // namespace
