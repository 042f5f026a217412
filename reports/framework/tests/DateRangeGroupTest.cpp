/*
 * Drives a report date-range group, and in the last two tests the common group, inside a parent
 * window, and checks combo box, text, button and stored dates against one another. Make hands over
 * the list before the window exists; after that Press and mouse clicks play the user, while
 * PutDates and PutList change the group from code. Changes() is compared after both kinds of
 * change, which pins the main rule: user input notifies the parent, calls from code do not.
 * Answers to the modal dialog are queued before the click that opens it.
 */
#include "DateRangeDialogFixture.h"

#include "VelReport/CDlgCommonDateRangeGroup.h"
#include "VelReport/CDlgReportDateRangeGroup.h"
#include "VelReport/CDlgSelectDateRange.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace VELORVIADATALib;
using platform::sys::MakeDate;

namespace {

// The order matters: the keyboard test expects i presses of Down to end on entry i, and the list
// opens with the range that is selected first.
const _E_DATE_RANGE kAllRanges[] = {DATERANGE_PAST_24_HR,   DATERANGE_PAST_48_HR, DATERANGE_PAST_7_DAYS,
                                    DATERANGE_PAST_14_DAYS, DATERANGE_PAST_30_DAYS, DATERANGE_RANGE,
                                    DATERANGE_ALL};

class DateRangeGroup : public DateRangeDialogFixture {
protected:
    // A report group offering `ranges`, created in the parent.
    void Make(std::initializer_list<_E_DATE_RANGE> ranges)
    {
        // An initializer_list has no data() member, so the vector supplies the pointer and count
        // that PutDateRangeList takes.
        const std::vector<_E_DATE_RANGE> list(ranges);
        group.PutDateRangeList(list.data(), static_cast<short>(list.size()));
        // ASSERT_TRUE leaves the enclosing function with a bare return, so Make has to stay void.
        ASSERT_TRUE(group.Create(&parent, kGroupId));
    }
    void PutList(std::initializer_list<_E_DATE_RANGE> ranges)
    {
        const std::vector<_E_DATE_RANGE> list(ranges);
        group.PutDateRangeList(list.data(), static_cast<short>(list.size()));
    }
    // The range shown in the combo box; DATERANGE_NONE when nothing is selected.
    _E_DATE_RANGE Shown() const
    {
        const LONG index = group.RangeCombo()->GetSelectedIndex();
        // The range is read from the item's data, so the result depends neither on the entry's
        // position nor on its label.
        return index < 0 ? DATERANGE_NONE : static_cast<_E_DATE_RANGE>(group.RangeCombo()->GetItemData(index));
    }
    // The user presses a key on the combo box.
    void Press(Qt::Key key)
    {
        QWidget* combo = group.RangeCombo()->ControlWidget();
        combo->setFocus();
        QTest::keyClick(combo, key);
    }
    bool ButtonEnabled() const { return group.SelectRangeButton()->GetEnabled(); }

    CDlgReportDateRangeGroup group;
};

TEST_F(DateRangeGroup, AListWithoutTheSelectionSelectsItsFirstRange)
{
    Make({DATERANGE_PAST_7_DAYS, DATERANGE_PAST_14_DAYS, DATERANGE_ALL});
    EXPECT_EQ(group.GetDateRange(), DATERANGE_PAST_7_DAYS); // none selected before the window
    EXPECT_EQ(Shown(), DATERANGE_PAST_7_DAYS);

    // DATERANGE_ALL is chosen here and is also in the next list, so replacing the list must keep
    // it although it is not the first entry.
    group.PutDates(DATERANGE_ALL, MakeDate(2026, 1, 1), MakeDate(2026, 5, 10));
    PutList({DATERANGE_PAST_30_DAYS, DATERANGE_ALL});
    EXPECT_EQ(group.GetDateRange(), DATERANGE_ALL); // offered still: kept
    EXPECT_EQ(group.RangeCombo()->GetCount(), 2);
    EXPECT_EQ(Shown(), DATERANGE_ALL);

    // DATERANGE_ALL is missing now, so the selection falls to the first entry in list order,
    // DATERANGE_RANGE, which in turn enables the button.
    PutList({DATERANGE_RANGE, DATERANGE_PAST_24_HR});
    EXPECT_EQ(group.GetDateRange(), DATERANGE_RANGE);
    EXPECT_EQ(Shown(), DATERANGE_RANGE);
    EXPECT_TRUE(ButtonEnabled());

    // An empty list leaves no range, an empty combo box and text, the button disabled.
    PutList({});
    EXPECT_EQ(group.GetDateRange(), DATERANGE_NONE);
    EXPECT_EQ(group.RangeCombo()->GetCount(), 0);
    EXPECT_EQ(group.RangeText()->Get_Text(), "");
    EXPECT_FALSE(ButtonEnabled());
    // Four list changes and one PutDates have run by now, and none of them may count as a user's
    // change.
    EXPECT_EQ(Changes(), 0);
}

TEST_F(DateRangeGroup, PutDatesTakesOnlyOfferedRangesInOrderAndNeverNotifies)
{
    const DATE may4 = MakeDate(2026, 5, 4), may10 = MakeDate(2026, 5, 10, 23, 59, 59);
    PutList({DATERANGE_PAST_7_DAYS, DATERANGE_RANGE, DATERANGE_ALL});
    group.PutDates(DATERANGE_RANGE, may4, may10); // before the window: stored only
    ASSERT_TRUE(group.Create(&parent, kGroupId));
    EXPECT_EQ(Shown(), DATERANGE_RANGE);
    EXPECT_TRUE(ButtonEnabled());

    struct Case {
        const char* name;
        _E_DATE_RANGE range;
        DATE start, end;
        _E_DATE_RANGE wantRange;
        DATE wantStart, wantEnd;
    };
    const DATE jan1 = MakeDate(2026, 1, 1), jan31 = MakeDate(2026, 1, 31);
    // The rows share one group, so each starts from what the row before left. The row "not
    // offered" therefore expects 4 to 10 May from the row above: a range outside the list drops
    // the whole call, dates included. In the row "reversed" the two dates come back swapped into
    // order.
    const Case cases[] = {
        {"reversed", DATERANGE_RANGE, may10, may4, DATERANGE_RANGE, may4, may10},
        {"not offered", DATERANGE_PAST_24_HR, jan1, jan31, DATERANGE_RANGE, may4, may10},
        {"other dates", DATERANGE_RANGE, jan1, jan31, DATERANGE_RANGE, jan1, jan31},
        {"other range", DATERANGE_ALL, may4, may10, DATERANGE_ALL, may4, may10},
        {"equal dates", DATERANGE_PAST_7_DAYS, jan1, jan1, DATERANGE_PAST_7_DAYS, jan1, jan1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group.PutDates(c.range, c.start, c.end);
        EXPECT_EQ(group.GetDateRange(), c.wantRange);
        EXPECT_EQ(Shown(), c.wantRange);
        EXPECT_EQ(group.GetStartDate(), c.wantStart);
        EXPECT_EQ(group.GetEndDate(), c.wantEnd);
        EXPECT_EQ(ButtonEnabled(), c.wantRange == DATERANGE_RANGE);
    }
    EXPECT_EQ(Changes(), 0);
}

TEST_F(DateRangeGroup, EachUserChoiceNotifiesOnceAndOnlyRangeEnablesTheButton)
{
    // Make takes an initializer_list, which cannot be built from an array, so the entries are
    // written out one by one.
    Make({kAllRanges[0], kAllRanges[1], kAllRanges[2], kAllRanges[3], kAllRanges[4], kAllRanges[5], kAllRanges[6]});
    EXPECT_EQ(Changes(), 0); // filling itself is silent
    EXPECT_FALSE(ButtonEnabled());
    // Entry 0 is already selected, so counting starts at 1 and the number of notifications equals
    // i. The fifth press reaches DATERANGE_RANGE and enables the button, the sixth moves on and
    // disables it again.
    for (long i = 1; i < 7; ++i) {
        SCOPED_TRACE(i);
        Press(Qt::Key_Down);
        EXPECT_EQ(group.GetDateRange(), kAllRanges[i]);
        EXPECT_EQ(ButtonEnabled(), kAllRanges[i] == DATERANGE_RANGE);
        EXPECT_EQ(Changes(), i);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing
        // arrived.
        ASSERT_FALSE(parent.Notifications().empty());
        EXPECT_EQ(parent.Notifications().back().from, platform::ui::WindowHandle(&group));
    }
    Press(Qt::Key_Down); // already the last: no change, no notification
    EXPECT_EQ(Changes(), 6);
    // Home jumps over six entries at once and must still notify only once, from 6 to 7.
    Press(Qt::Key_Home);
    EXPECT_EQ(group.GetDateRange(), DATERANGE_PAST_24_HR);
    EXPECT_EQ(Changes(), 7);
}

TEST_F(DateRangeGroup, TheCustomDialogSetsTheDatesAndNotifiesOnOkOnly)
{
    Make({DATERANGE_PAST_7_DAYS, DATERANGE_RANGE});
    // Selecting DATERANGE_RANGE enables the button; Qt ignores a click on a disabled one.
    group.PutDates(DATERANGE_RANGE, MakeDate(2026, 5, 4), MakeDate(2026, 5, 10));
    DATE shownStart = 0, shownEnd = 0;
    // The answer reads the dates before overwriting them, so the checks after the click show that
    // the dialog opened with the group's own dates. The captured locals outlive the call, since
    // the dialog runs inside the click below.
    answers->Push([&](QDialog& dialog) {
        auto& select = dynamic_cast<CDlgSelectDateRange&>(dialog);
        select.GetDateRange(shownStart, shownEnd);
        PutDate(*select.StartEdit(), 2026, 2, 27);
        PutDate(*select.EndEdit(), 2026, 3, 2);
        select.OnClickOk();
    });
    // Queued second, this one answers the second click, which must change neither dates nor count.
    answers->Push(platform::ui::ModalAnswers::EndWith(platform::ui::IDCANCEL));
    QTest::mouseClick(group.SelectRangeButton()->ControlWidget(), Qt::LeftButton);
    EXPECT_EQ(shownStart, MakeDate(2026, 5, 4));
    EXPECT_EQ(shownEnd, MakeDate(2026, 5, 10));
    EXPECT_EQ(group.GetStartDate(), MakeDate(2026, 2, 27));
    EXPECT_EQ(group.GetEndDate(), MakeDate(2026, 3, 2));
    EXPECT_EQ(Changes(), 1);

    QTest::mouseClick(group.SelectRangeButton()->ControlWidget(), Qt::LeftButton); // cancelled
    EXPECT_EQ(group.GetStartDate(), MakeDate(2026, 2, 27));
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Waiting(), 0u);
}

// The group as painted: the three controls where the layout puts them, the
// button greyed while it is disabled.
TEST_F(DateRangeGroup, GrabsShowTheControlsInPlaceAndTheButtonGreyedWhileDisabled)
{
    Make({DATERANGE_PAST_7_DAYS, DATERANGE_RANGE});
    parent.show();
    const QImage whole = Pixels(&group);
    QWidget* combo = group.RangeCombo();
    QWidget* button = group.SelectRangeButton();
    QWidget* text = group.RangeText();
    for (QWidget* control : {combo, button, text}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect place = control->geometry();
        // QImage::copy pads whatever lies outside the image, so a control reaching over the edge
        // has to be ruled out before its pixels are compared.
        ASSERT_TRUE(QRect(QPoint(0, 0), group.size()).contains(place));
        EXPECT_EQ(whole.copy(place), Pixels(control));
    }
    EXPECT_FALSE(combo->geometry().intersects(text->geometry()));
    EXPECT_FALSE(combo->geometry().intersects(button->geometry()));
    EXPECT_FALSE(button->geometry().intersects(text->geometry()));

    // This grab is taken while a relative range is selected. The last check compares against it
    // again after a detour through DATERANGE_RANGE, so the greyed look has to come back pixel for
    // pixel.
    const QImage disabled = Pixels(button);
    group.PutDates(DATERANGE_RANGE, MakeDate(2026, 5, 4), MakeDate(2026, 5, 10));
    const QImage enabled = Pixels(button);
    EXPECT_NE(enabled, disabled);
    group.PutDates(DATERANGE_PAST_7_DAYS, MakeDate(2026, 5, 4), MakeDate(2026, 5, 10));
    EXPECT_EQ(Pixels(button), disabled);
}

TEST_F(DateRangeDialogFixture, TheCommonGroupCannotStartWithoutTheStore)
{
    // The failure is set before the group is constructed, so it applies at whatever point the
    // group asks for its store.
    store.FailCreation(REGDB_E_CLASSNOTREG);
    CDlgCommonDateRangeGroup common;
    const _E_DATE_RANGE list[] = {DATERANGE_PAST_7_DAYS};
    common.PutDateRangeList(list, 1);
    EXPECT_FALSE(common.Create(&parent, kGroupId));
    EXPECT_EQ(common.result(), platform::ui::IDCANCEL);
}

TEST_F(DateRangeDialogFixture, TheCommonGroupGivesItsStoreTheLibraryLocale)
{
    CDlgCommonDateRangeGroup common;
    const _E_DATE_RANGE list[] = {DATERANGE_PAST_7_DAYS, DATERANGE_ALL};
    common.PutDateRangeList(list, 2);
    ASSERT_TRUE(common.Create(&parent, kGroupId));
    // The value is the language the test program sets for the library at start. The braces make a
    // vector of one element, so a second recorded locale would fail the check too.
    EXPECT_EQ(store.Locales(), std::vector<std::uint32_t>{2057});
}

} // namespace
