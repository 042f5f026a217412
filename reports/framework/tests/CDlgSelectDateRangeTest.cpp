/*
 * Drives the date-range dialog through its modal loop without a user. Answers queued before
 * DoModal run while the dialog is shown: they enter dates, press OK or Cancel and note what they
 * see, and the test compares the notes after the loop has ended. A message that OK is expected to
 * show needs an answer of its own in the queue.
 */
#include "DateRangeDialogFixture.h"

#include "VelReport/CDlgSelectDateRange.h"

#include <gtest/gtest.h>

using platform::sys::MakeDate;

namespace {

struct OkCase {
    const char* name;
    int start[3];
    int end[3];
    // The message shown, or 0 when the dialog closes with OK.
    std::uint32_t message;
    // The edit that should hold the focus after the message (0: none asked).
    unsigned focus;
};

class SelectDateRange : public DateRangeDialogFixture {};

// OK checks both dates, then their order; a refusal shows its message through
// the validation dialog and keeps the dialog open.
TEST_F(SelectDateRange, OkRefusesInvalidDatesAndAnEndBeforeTheStart)
{
    // 30 February, and 29 February in 2025, which is no leap year, can be entered but are no
    // dates. Each stands beside a valid date, so the expected focus tells which one was refused.
    // In the last case the end also lies before the start, and the invalid date is what gets
    // reported.
    const OkCase cases[] = {
        {"equal dates", {2026, 5, 4}, {2026, 5, 4}, 0, 0},
        {"a week", {2026, 5, 4}, {2026, 5, 10}, 0, 0},
        {"end a day early", {2026, 5, 4}, {2026, 5, 3}, CDlgSelectDateRange::MSG_DATE_RANGE_INVALID, 0},
        {"no such start", {2026, 2, 30}, {2026, 5, 3}, CDlgSelectDateRange::MSG_DATE_INVALID,
         CDlgSelectDateRange::IDC_START_DATE},
        {"no such end", {2026, 2, 1}, {2025, 2, 29}, CDlgSelectDateRange::MSG_DATE_INVALID,
         CDlgSelectDateRange::IDC_END_DATE},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgSelectDateRange dialog(&parent);
        dialog.SetDateRange(MakeDate(2026, 1, 1, 9, 30, 0), MakeDate(2026, 1, 2, 18, 0, 0));
        bool stayedOpen = false;
        QWidget* focused = nullptr;
        answers->Push([&](QDialog& shown) {
            auto& select = dynamic_cast<CDlgSelectDateRange&>(shown);
            PutDate(*select.StartEdit(), c.start[0], c.start[1], c.start[2]);
            PutDate(*select.EndEdit(), c.end[0], c.end[1], c.end[2]);
            // For a refusal this call shows the message and comes back once the second queued
            // answer has closed it.
            select.OnClickOk();
            stayedOpen = select.result() == 0 && select.isVisible();
            focused = select.focusWidget(); // the window's focus, whether or not it is active
            // A refused OK leaves the modal loop running, so the answer ends it itself; otherwise
            // DoModal would not return. The state and the focus have to be noted before this.
            if (stayedOpen) select.OnClickCancel();
        });
        std::vector<QString> messageTitles;
        // Queued behind the dialog's own answer, because the message opens later, from within
        // OnClickOk.
        if (c.message) answers->Push(platform::ui::ModalAnswers::EndWith(3));
        const int answer = dialog.DoModal();
        // No answer left over means that an expected message did appear, and none missing means
        // that no unexpected one did.
        EXPECT_EQ(answers->Waiting(), 0u);
        EXPECT_EQ(answers->Unanswered(), 0u);
        if (c.message == 0) {
            EXPECT_EQ(answer, platform::ui::IDOK);
            DATE start = 0, end = 0;
            dialog.GetDateRange(start, end);
            // The dates handed in had times of 09:30 and 18:00; accepted dates come back without a
            // time of day.
            EXPECT_EQ(start, MakeDate(c.start[0], c.start[1], c.start[2]));
            EXPECT_EQ(end, MakeDate(c.end[0], c.end[1], c.end[2]));
            continue;
        }
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(answer, platform::ui::IDCANCEL);
        const std::vector<QString>& titles = answers->Titles();
        ASSERT_GE(titles.size(), 2u);
        // The message opened after the dialog, so its title is the last one.
        EXPECT_EQ(titles[titles.size() - 1],
                  c.message == CDlgSelectDateRange::MSG_DATE_INVALID ? QString("Date") : QString("Date Range"));
        if (c.focus) {
            QWidget* edit = c.focus == CDlgSelectDateRange::IDC_START_DATE ? dialog.StartEdit() : dialog.EndEdit();
            // The focus may sit on a child widget of the date edit, which counts as well.
            EXPECT_TRUE(focused && (focused == edit || edit->isAncestorOf(focused)))
                << (focused ? focused->metaObject()->className() : "no focus");
        }
    }
}

TEST_F(SelectDateRange, ShowsTheDatesItWasGivenAndCancelKeepsThem)
{
    CDlgSelectDateRange dialog(&parent);
    // The edits do not exist until the dialog is shown, so their contents are read from within the
    // queued answer.
    EXPECT_EQ(dialog.StartEdit(), nullptr);
    const DATE start = MakeDate(2026, 1, 1, 9, 30, 0), end = MakeDate(2026, 2, 28, 18, 0, 0);
    dialog.SetDateRange(start, end);
    int shown[6] = {};
    answers->Push([&](QDialog& d) {
        auto& select = dynamic_cast<CDlgSelectDateRange&>(d);
        // Takes the variant by value because ChangeType alters it. A field that is no number
        // becomes -1, which matches none of the expected values.
        const auto number = [](platform::com::Variant v) { return v.ChangeType(VT_I4) == S_OK ? int(v.lVal) : -1; };
        shown[0] = number(select.StartEdit()->GetYear());
        shown[1] = number(select.StartEdit()->GetMonth());
        shown[2] = number(select.StartEdit()->GetDay());
        shown[3] = number(select.EndEdit()->GetYear());
        shown[4] = number(select.EndEdit()->GetMonth());
        shown[5] = number(select.EndEdit()->GetDay());
        select.OnClickCancel();
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    const int expected[6] = {2026, 1, 1, 2026, 2, 28};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shown[i], expected[i]) << i;
    double gotStart = 0, gotEnd = 0;
    dialog.GetDateRange(gotStart, gotEnd);
    // After Cancel the values are the ones given, times of day included.
    EXPECT_EQ(gotStart, start);
    EXPECT_EQ(gotEnd, end);
    EXPECT_EQ(answers->Titles().front(), QString("Select Date Range"));
}

} // namespace
