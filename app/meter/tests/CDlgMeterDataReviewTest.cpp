// The downloaded-data review over a real patient's staging (through a
// recording staging): which buttons and menu items are on, stepping to the
// next invalid record, editing a record's date and time, deleting records of
// all three kinds, a failing delete and a failing edit, accepting with
// invalid records left, what the count shows; and the edit dialog itself.
#include "app/meter/CDlgEditMeterDataRecord.h"
#include "app/meter/CDlgMeterDataReview.h"

#include "app/meter/tests/DialogDriving.h"
#include "app/meter/tests/RecordingMeterData.h"
#include "app/meter/tests/ReviewFixture.h"
#include "app/shell/bars/MenuResource.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/PelControls.h"
#include "platform/ui/MessageBox.h"
#include "platform/com/ComError.h"
#include "testing/KeyAnswers.h"
#include "platform/com/Variant.h"

#include <QApplication>
#include <QTest>

namespace {

using namespace review_testing;
using meter_dialogs_testing::Site;
using platform::ui::ModalAnswers;
namespace DEdit = PelControlsLib::PelDEditDisp;

// Types a date and a time into the edit dialog and presses OK.
ModalAnswers::Answer EnterDateTime(int year, int month, int day, int hour, int minute)
{
    // The values are captured by copy, so the answer can run later, when the dialog is up, and can
    // be kept for more than one use. The cast is to a reference: should another dialog ask for
    // this answer, it throws instead of typing into the wrong controls.
    return [=](QDialog& shown) {
        auto& edit = dynamic_cast<CDlgEditMeterDataRecord&>(shown);
        // Control 1360 takes the date parts and 1362 the time parts. They are put in as they come,
        // without a range check, so a test can type 30 February or hour 25 and leave the judgement
        // to the dialog's OK.
        for (auto [id, member, value] : {std::tuple{1360, DEdit::Year, year}, std::tuple{1360, DEdit::Month, month},
                                         std::tuple{1360, DEdit::Day, day}, std::tuple{1362, DEdit::Hour, hour},
                                         std::tuple{1362, DEdit::Minute, minute}})
            Site(edit, id)->Driver().Put(member, platform::com::Variant(static_cast<SHORT>(value)));
        // OnOK is called directly, so by the time the answer returns the dialog has either closed
        // or shown its message, and the caller can check the outcome on the next line.
        edit.OnOK();
    };
}

// Puts a RecordingMeterData in front of the fixture's own staging. The dialog talks to the
// recorder, which notes update and delete calls as text and can be told to fail one of them, while
// the records themselves sit in the real staging behind it.
class ReviewDialogTest : public ReviewFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because meterData, handed to the recorder below, belongs to
        // it.
        ReviewFixture::SetUp();
        // A failed creation has to end SetUp here: the next statement dereferences staging through
        // Recording().
        ASSERT_EQ(platform::com::CreateComInstance<RecordingMeterData>(nullptr, IMeterData::Iid,
                                                                       staging.ReleaseAndGetVoidAddress()),
                  S_OK);
        Recording().real = meterData;
    }
    // The downcast holds only because SetUp created the object behind staging as a
    // RecordingMeterData. Pointing staging at any other implementation would make it undefined
    // behaviour.
    RecordingMeterData& Recording() { return *static_cast<RecordingMeterData*>(staging.Get()); }

    // The dialog over the staging as it is, set up and shown (not modal).
    CDlgMeterDataReview& Open()
    {
        // The dialog is shown without DoModal, so OnInitDialog is run by hand, before show. EXPECT
        // is used rather than ASSERT because a fatal assertion cannot return from a function with
        // a result.
        dialog = std::make_unique<CDlgMeterDataReview>(&context, staging.Get(), nullptr);
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        return *dialog;
    }
    bool On(int id) { return meter_dialogs::IsEnabled(Site(*dialog, id)); }
    bool MenuOn(unsigned command)
    {
        // A missing menu and a missing item both read as off, the same as an item that is there
        // but disabled.
        QMenu* menu = dialog->Grid()->GetContextSubMenu();
        QAction* item = menu ? FindMenuCommand(*menu, command) : nullptr;
        return item && item->isEnabled();
    }
    void Select(std::vector<long> rows)
    {
        // The old selection is dropped first, so the rows passed are exactly what is selected.
        // Rows count from 1. UpdateButtons is called by hand, so the button states can be checked
        // straight after the selection.
        dialog->Grid()->ClearSelection(true);
        for (long row : rows) dialog->Grid()->GridWnd::SelectRow(row, true);
        dialog->UpdateButtons();
    }
    std::vector<std::string> LogLines(const std::string& containing)
    {
        std::vector<std::string> lines;
        for (const std::string& line : env.Log())
            if (line.find(containing) != std::string::npos) lines.push_back(line);
        return lines;
    }
    // The staged records as the grid of a fresh load reads them.
    std::vector<_S_DIARY_DATA> StagedBg()
    {
        // A throwaway grid reads the staging afresh, so the result does not depend on what the
        // dialog's own grid is showing. The loop stops at the first row that is not a diary
        // record, which relies on BG rows coming before the pump and parameter rows. Index 0 of
        // the result is therefore grid row 1.
        CMeterDataGridWnd grid(&context);
        grid.SetFormatter(&formatter);
        Sets sets = StagedSets();
        EXPECT_EQ(grid.LoadRecordsets(sets.bg.Get(), sets.pump.Get(), sets.param.Get(), 0, 0), S_OK);
        std::vector<_S_DIARY_DATA> records;
        for (long row = 1; grid.GetRecordType(row) == CMeterDataGridWnd::RST_DIARY; ++row) {
            records.emplace_back();
            grid.ReadBGRecord(row, &records.back());
        }
        return records;
    }

    // Declared before the dialog, so it is destroyed after it: members go in reverse order, and
    // the dialog never outlives the staging it was given.
    platform::com::ComPtr<IMeterData> staging;
    std::unique_ptr<CDlgMeterDataReview> dialog;
};

TEST_F(ReviewDialogTest, ButtonsAndMenuItemsFollowSelectionRowsAndInvalidCount)
{
    // The staged fixture fills eight rows: BG records in 1 to 4, pump records in 5 and 6,
    // parameter records in 7 and 8. Rows 2, 3 and 7 are invalid. The row numbers and record
    // positions in the tests below follow from this layout.
    StageFixture();
    Open();
    // Editing needs exactly one selected row, of whichever kind; deleting needs at least one. The
    // pair {1, 5} mixes a BG and a pump record and can still be deleted together.
    struct Case {
        const char* what;
        std::vector<long> selected;
        bool edit, remove, editItem;
    } cases[] = {
        {"one row", {2}, true, true, true},
        {"two rows", {1, 5}, false, true, false},
        {"none", {}, false, false, false},
        {"one pump row", {6}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selected);
        EXPECT_EQ(On(1303), c.edit);
        EXPECT_EQ(On(1302), c.remove);
        EXPECT_EQ(MenuOn(32819), c.editItem);
        // Next Invalid depends on the number of invalid records and not on the selection, so it
        // stays on even with nothing selected.
        EXPECT_TRUE(On(1304));
        EXPECT_TRUE(MenuOn(32818));
    }
    // Deleting every invalid record leaves none: Next Invalid goes off ...
    answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kYes));
    // These are the three invalid rows, two BG and one parameter record, so the count drops from 3
    // to 0 in one delete. The Yes has to be queued beforehand, since OnDeleteRecords asks its
    // question before it returns.
    Select({2, 3, 7});
    dialog->OnDeleteRecords();
    EXPECT_EQ(dialog->Grid()->GetInvalidCount(), 0);
    EXPECT_FALSE(On(1304));
    EXPECT_FALSE(MenuOn(32818));
    // ... and stays off when invalid records come back; only the menu item returns.
    Stage({BgRecord(0, 77, 0x40)}, {}, {});
    // Stage changes the records behind the dialog's back. Reload brings them into the grid, and
    // UpdateInvalidCount then refreshes what hangs on the count.
    dialog->Reload(0);
    dialog->UpdateInvalidCount();
    EXPECT_FALSE(On(1304));
    EXPECT_TRUE(MenuOn(32818));
}

TEST_F(ReviewDialogTest, AnEmptyStagingLeavesEveryRecordCommandOff)
{
    // StageFixture is left out on purpose here: the dialog must also open over a staging with no
    // records, where there is no row to select.
    Open();
    EXPECT_EQ(dialog->Grid()->GetRowCount(), 0);
    for (int id : {1302, 1303, 1304}) EXPECT_FALSE(On(id)) << id;
    EXPECT_FALSE(MenuOn(32818));
    EXPECT_FALSE(MenuOn(32819));
    dialog->OnAccept(); // nothing invalid: closes without a question
    EXPECT_EQ(dialog->result(), platform::ui::IDOK);
    EXPECT_TRUE(answers->Runs().empty());
}

TEST_F(ReviewDialogTest, NextInvalidStepsAndWrapsFromTheSelection)
{
    StageFixture();
    Open();
    // Opening the dialog already selects the first invalid row, so the first step below goes on to
    // row 3 and does not stop at row 2.
    EXPECT_EQ(dialog->Grid()->GetSelectedRows(), std::vector<long>{2});
    // From row 2 the steps go to 3, then 7, then past the last row back to 2, and on to 3 again.
    // The fourth step shows that the wrap leaves a position from which stepping works as before.
    for (long expected : {3L, 7L, 2L, 3L}) {
        dialog->OnNextInvalid();
        EXPECT_EQ(dialog->Grid()->GetSelectedRows(), std::vector<long>{expected});
        EXPECT_EQ(dialog->Grid()->GetCurrentRow(), expected);
    }
}

TEST_F(ReviewDialogTest, ADoubleClickEditsTheRowAndOnlyItsDateAndTimeChange)
{
    StageFixture();
    Open();
    // Read before the edit, as the reference for both the changed record and the untouched ones.
    const std::vector<_S_DIARY_DATA> before = StagedBg();
    // The answer is tied to the edit dialog's id, so it is used only if the double click really
    // opens that dialog.
    answers->On(CDlgEditMeterDataRecord::IDD, EnterDateTime(2026, 12, 13, 7, 45));
    // The cell's rectangle is in the grid's coordinates, while Qt delivers mouse events for a
    // scroll area to its viewport. The centre is therefore mapped to the viewport before the
    // click; unmapped, it could land on another row.
    const QRect cell = dialog->Grid()->CellRect(3, 4);
    QWidget* viewport = dialog->Grid()->View().findChild<QWidget*>("qt_scrollarea_viewport");
    ASSERT_NE(viewport, nullptr);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(dialog->Grid(), cell.center()));
    QApplication::processEvents();
    ASSERT_EQ(answers->RunIds(), std::vector<std::uint32_t>{CDlgEditMeterDataRecord::IDD});
    // Grid row 3 is the third BG record, which is position 2 in the staging.
    EXPECT_EQ(Recording().calls, std::vector<std::string>{"update BG 2"});

    const std::vector<_S_DIARY_DATA> after = StagedBg();
    ASSERT_EQ(after.size(), before.size());
    const _S_DIARY_DATA& old = before[2];
    const _S_DIARY_DATA& now = after[2];
    // kDay is 14 December 2026, so one day less is the 13th, and 7 * 60 + 45 = 465 minutes after
    // midnight is 07:45.
    EXPECT_DOUBLE_EQ(now.dtDateTime, kDay - 1 + (7 * 60 + 45) * kMinute);
    // A new date and time clears the invalid flags and no others, which is why the old flags are
    // masked instead of expecting zero.
    EXPECT_EQ(now.dwMeterFlags, old.dwMeterFlags & ~CMeterDataGridWnd::kInvalidFlags);
    // The store derives the day of the week and the meal from the new time;
    // everything else is the record as it was staged.
    EXPECT_EQ(now.bGValue, old.bGValue);
    EXPECT_EQ(now.eMeterRange, old.eMeterRange);
    EXPECT_EQ(now.dCarbValue, old.dCarbValue);
    EXPECT_EQ(now.eExercise, old.eExercise);
    EXPECT_EQ(now.nExerMinutes, old.nExerMinutes);
    EXPECT_EQ(now.eControl, old.eControl);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(now.insDoses[i].eInsulin, old.insDoses[i].eInsulin);
        EXPECT_EQ(now.insDoses[i].dDose, old.insDoses[i].dDose);
        EXPECT_EQ(now.eEvents[i], old.eEvents[i]);
    }
    // The three BG records that were not edited must be the same byte for byte, so an update that
    // reached a neighbouring position would show here.
    for (std::size_t i : {0u, 1u, 3u}) EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof(_S_DIARY_DATA)), 0) << i;
    // Row 3 has left the list of invalid rows, but stays in place and selected; the caption's
    // count goes from 3 to 2 with it.
    EXPECT_EQ(dialog->Grid()->GetInvalidRows(), (std::vector<long>{2, 7}));
    EXPECT_EQ(dialog->Grid()->GetSelectedRows(), std::vector<long>{3});
    EXPECT_EQ(meter_dialogs::Caption(Site(*dialog, 1299)), "Invalid records: 2");
}

// The question opens on No: Enter alone deletes nothing.
TEST_F(ReviewDialogTest, EnterAloneOnTheDeleteQuestionKeepsEveryRecord)
{
    StageFixture();
    Open();
    const int rows = dialog->Grid()->GetRowCount();
    answers->Push(beacon_testing::PressKey(Qt::Key_Return));
    Select({8, 1, 5, 3, 6});
    dialog->OnDeleteRecords();
    ASSERT_EQ(answers->RunIds(), std::vector<std::uint32_t>{CDlgMeterDataReview::MSG_DELETE_RECORDS});
    // The key press was used up by the question. Together with the single run above it shows that
    // the dialog did ask, and that the records were not kept merely because nothing happened.
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(Recording().calls.empty());
    EXPECT_EQ(dialog->Grid()->GetRowCount(), rows);
}

TEST_F(ReviewDialogTest, OneDeleteOverAllKindsUsesThePositionsFromBeforeIt)
{
    StageFixture();
    Open();
    answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kYes));
    // Selected out of order and across the kinds. Rows 1 and 3 become BG positions 0 and 2, rows 5
    // and 6 pump positions 0 and 1, and row 8 parameter position 1; the calls list them in
    // ascending order, one call for each kind.
    Select({8, 1, 5, 3, 6});
    dialog->OnDeleteRecords();
    ASSERT_EQ(answers->RunIds(), std::vector<std::uint32_t>{CDlgMeterDataReview::MSG_DELETE_RECORDS});
    EXPECT_EQ(Recording().calls, (std::vector<std::string>{"BG 0 2", "pump 0 1", "param 1"}));
    // Left: BG 2 and 4, no pump record, the ketones.
    CMeterDataGridWnd* grid = dialog->Grid();
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetCellText(1, 4), "95");
    EXPECT_EQ(grid->GetCellText(2, 4), "88");
    EXPECT_EQ(grid->GetRecordType(3), CMeterDataGridWnd::RST_PARAM);
    // The invalid rows 2 and 7 have moved up to 1 and 3; the third, row 3, was deleted.
    EXPECT_EQ(grid->GetInvalidRows(), (std::vector<long>{1, 3}));
    // No: nothing is deleted.
    answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kNo));
    Select({1});
    dialog->OnDeleteRecords();
    // Still the three calls of the first delete: after a No, the staging is not asked to delete
    // anything.
    EXPECT_EQ(Recording().calls.size(), 3u);
    EXPECT_EQ(grid->GetRowCount(), 3);
}

TEST_F(ReviewDialogTest, AFailedDeleteIsLoggedAndTheGridShowsWhatIsStaged)
{
    StageFixture();
    Open();
    // The recorder refuses the pump delete, the second of the three kinds, so there is one kind
    // before the failure and one after it to look at.
    Recording().failing = "delete pump";
    Recording().failure = E_UNEXPECTED;
    answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kYes));
    Select({1, 5, 7});
    dialog->OnDeleteRecords();
    // BG went before the pump failure; the parameter delete never ran.
    EXPECT_EQ(Recording().calls, (std::vector<std::string>{"BG 0", "pump 0"}));
    EXPECT_EQ(LogLines("_com_error in CDlgMeterDataReview::OnDeleteRecords").size(), 1u);
    CMeterDataGridWnd* grid = dialog->Grid();
    // Eight rows less the one BG record that did go. The grid must be loaded again after the
    // failure, or it would still show the deleted row and hold positions that no longer fit.
    ASSERT_EQ(grid->GetRowCount(), 7);
    EXPECT_EQ(grid->GetCellText(1, 4), "95");
    // With row 1 gone, the invalid rows 2, 3 and 7 each move up by one.
    EXPECT_EQ(grid->GetInvalidRows(), (std::vector<long>{1, 2, 6}));
    // A later edit reaches the record its row shows.
    answers->On(CDlgEditMeterDataRecord::IDD, EnterDateTime(2026, 12, 12, 10, 0));
    // Row 2 was row 3 before the delete. Its record is now at BG position 1; a position kept from
    // before would have updated BG 2.
    Select({2});
    dialog->OnEditRecord();
    EXPECT_EQ(Recording().calls.back(), "update BG 1");
}

TEST_F(ReviewDialogTest, AFailingEditIsLoggedWithTheRecordAndTheDialogStays)
{
    StageFixture();
    Open();
    Recording().failing = "update pump";
    Recording().failure = E_UNEXPECTED;
    answers->On(CDlgEditMeterDataRecord::IDD, EnterDateTime(2026, 12, 14, 12, 30));
    // Row 6 is the second pump record, so the log line names it as record 1, counting from 0.
    Select({6});
    dialog->OnEditRecord();
    const auto lines = LogLines("CDlgMeterDataReview::OnClickEditRecord");
    // Fatal on purpose, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("CDlgMeterDataReview::OnClickEditRecord: rsType=RST_PUMP, recNum=1, newDate=12/14/2026 12:30"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Grid()->GetSelectedRows(), std::vector<long>{6});
}

TEST_F(ReviewDialogTest, AReloadThatCannotBindRaisesItsCodeAndShowsNoRows)
{
    StageFixture();
    Open();
    // From here on the pump records cannot be bound. The flag stays set to the end of the test, so
    // it also fails the second dialog below.
    Recording().pumpSetIsNoSet = true;
    try {
        dialog->Reload(0);
        // Reached only if Reload returns normally; without it the test would pass with no
        // exception at all.
        ADD_FAILURE() << "no error raised";
    } catch (const platform::com::ComError& error) {
        EXPECT_EQ(error.Code(), E_NOINTERFACE);
    }
    // The eight rows loaded by Open are gone too: a failed reload leaves an empty grid and not the
    // old or half of the new records.
    EXPECT_EQ(dialog->Grid()->GetRowCount(), 0);
    EXPECT_EQ(dialog->Grid()->GetInvalidCount(), 0);
    // A review that cannot load ends as cancelled, with the reason in the log.
    CDlgMeterDataReview failing(&context, staging.Get(), nullptr);
    EXPECT_EQ(failing.DoModal(), platform::ui::IDCANCEL);
    // Loading fails before the dialog is shown, so no modal run is recorded.
    EXPECT_TRUE(answers->Runs().empty());
    EXPECT_EQ(LogLines("_com_error in CDlgMeterDataReview::OnInitDialog").size(), 1u);
}

TEST_F(ReviewDialogTest, AcceptingWithInvalidRecordsAsksAndCancelStays)
{
    StageFixture();
    Open();
    struct Case {
        int answer;
        bool open;
    } cases[] = {{CDlgOrvMessage::kCancel, true}, {CDlgOrvMessage::kContinue, false}};
    // Cancel has to come first: it leaves the dialog open for the second round, while Continue
    // closes it.
    for (const Case& c : cases) {
        answers->Push(ModalAnswers::EndWith(c.answer));
        dialog->OnAccept();
        EXPECT_EQ(answers->Runs().back().id, CDlgMeterDataReview::MSG_INVALID_RECORDS);
        EXPECT_EQ(answers->Runs().back().type, 0x1Cu);
        EXPECT_EQ(dialog->isVisible(), c.open) << c.answer;
    }
    EXPECT_EQ(dialog->result(), platform::ui::IDOK);
}

TEST_F(ReviewDialogTest, TheCountShowsTheInvalidRecords)
{
    StageFixture();
    Open();
    const std::string text = "Invalid records: 3";
    EXPECT_EQ(meter_dialogs::Caption(Site(*dialog, 1299)), text);
    // The caption above proves the text that is set; the grab proves that it is painted, by
    // comparison with a label drawn separately from the same text.
    EXPECT_EQ(meter_dialogs_testing::Grab(*dialog, 1299),
              meter_dialogs_testing::PaintedLabel(*dialog, 1299, text));
}

// ---- the edit dialog

class EditDialogTest : public ReviewFixture {
protected:
    // Gives a dialog with its formatter set but no record yet. The tests then set a record and
    // call OnInitDialog or DoModal, which fills the controls from it.
    std::unique_ptr<CDlgEditMeterDataRecord> Edit()
    {
        auto edit = std::make_unique<CDlgEditMeterDataRecord>(&context, nullptr);
        edit->SetFormatter(&formatter);
        return edit;
    }
    static std::vector<int> Fields(QDialog& dialog, int id, std::initializer_list<DISPID> members)
    {
        std::vector<int> values;
        for (DISPID member : members) {
            platform::com::Variant value = Site(dialog, id)->Driver().Get(member);
            // The control may hand a number back as a 16-bit or a 32-bit integer. Any other type
            // becomes -1, a value no test expects, so it shows up as a mismatch.
            values.push_back(value.vt == VT_I2 ? value.iVal : value.vt == VT_I4 ? value.lVal : -1);
        }
        return values;
    }
};

TEST_F(EditDialogTest, BgEditsLeaveOutADateOfZeroAndAMidnightTime)
{
    // For the first case, 8 * 60 + 15 = 495 minutes after midnight reads back as 8 and 15. A date
    // of exactly zero leaves all five fields at 0, while kDay alone keeps its date and has only
    // the time at 0.
    struct Case {
        double when;
        std::vector<int> date, time;
    } cases[] = {
        {kDay + (8 * 60 + 15) * kMinute, {2026, 12, 14}, {8, 15}},
        {kDay, {2026, 12, 14}, {0, 0}},
        {0, {0, 0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        auto edit = Edit();
        edit->SetBGRecord(BgRecord(c.when, 100, 0));
        ASSERT_TRUE(edit->OnInitDialog());
        EXPECT_EQ(Fields(*edit, 1360, {DEdit::Year, DEdit::Month, DEdit::Day}), c.date);
        EXPECT_EQ(Fields(*edit, 1362, {DEdit::Hour, DEdit::Minute}), c.time);
        EXPECT_EQ(edit->InfoText(1), "100 mg/dL");
    }
}

TEST_F(EditDialogTest, OkChecksTheDateThenTheTime)
{
    struct Case {
        const char* what;
        std::vector<int> date; // year, month, day
        int hour, minute;
        std::uint32_t message; // 0: accepted
    } cases[] = {
        {"no date", {0, 0, 0}, 10, 0, CDlgEditMeterDataRecord::MSG_INVALID_DATE},
        {"no such day", {2026, 2, 30}, 10, 0, CDlgEditMeterDataRecord::MSG_INVALID_DATE},
        {"no such hour", {2026, 12, 1}, 25, 0, CDlgEditMeterDataRecord::MSG_INVALID_TIME},
        {"both wrong: the date first", {0, 0, 0}, 25, 0, CDlgEditMeterDataRecord::MSG_INVALID_DATE},
        {"good", {2026, 12, 1}, 23, 59, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto edit = Edit();
        // The record starts with a date of zero, so what OK accepts or refuses comes from the
        // typed values alone.
        edit->SetBGRecord(BgRecord(0, 100, 0x40));
        ASSERT_TRUE(edit->OnInitDialog());
        edit->show();
        // The list of runs grows over the cases, so each case compares with the length it found.
        const std::size_t runs = answers->Runs().size();
        if (c.message) answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
        // EnterDateTime only builds the answer; the second pair of brackets runs it on this dialog
        // at once, without a modal run of the dialog itself.
        EnterDateTime(c.date[0], c.date[1], c.date[2], c.hour, c.minute)(*edit);
        if (c.message) {
            ASSERT_EQ(answers->Runs().size(), runs + 1);
            EXPECT_EQ(answers->Runs().back().id, c.message);
            EXPECT_TRUE(edit->isVisible());
            // A refused entry leaves the result at zero, so a caller cannot pick up half-checked
            // input.
            EXPECT_EQ(DATE(edit->GetDateTime()), 0.0);
        } else {
            EXPECT_EQ(answers->Runs().size(), runs);
            EXPECT_EQ(edit->result(), platform::ui::IDOK);
            EXPECT_DOUBLE_EQ(DATE(edit->GetDateTime()), COleDateTime(2026, 12, 1, 23, 59, 0));
        }
    }
}

TEST_F(EditDialogTest, PumpAndParameterRecordsFillOnlyTheEventsRow)
{
    // 2 stands for a pump record and 3 for a parameter record; both go through the same checks.
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        auto edit = Edit();
        if (kind == 2) edit->SetPumpRecord(FixturePump()[0]);
        else edit->SetParamRecord(FixtureParams()[1]);
        ASSERT_TRUE(edit->OnInitDialog());
        for (long row = 1; row <= 5; ++row) EXPECT_EQ(edit->InfoText(row), "") << row;
        EXPECT_NE(edit->InfoText(6), "");
        // Pump and parameter records always show their date and time.
        EXPECT_EQ(Fields(*edit, 1360, {DEdit::Year, DEdit::Month, DEdit::Day}), (std::vector<int>{2026, 12, 14}));
    }
}

TEST_F(EditDialogTest, CancelLeavesTheResultZero)
{
    auto edit = Edit();
    // Noon on 14 December, a date other than zero, so that the zero below cannot simply be the
    // record's own date.
    edit->SetBGRecord(BgRecord(kDay + 0.5, 100, 0));
    answers->On(CDlgEditMeterDataRecord::IDD, ModalAnswers::EndWith(platform::ui::IDCANCEL));
    EXPECT_EQ(edit->DoModal(), platform::ui::IDCANCEL);
    EXPECT_EQ(DATE(edit->GetDateTime()), 0.0);
    // Zero here is an ordinary date value with a valid status, so callers have to tell a cancel by
    // the dialog's result and not by the status.
    EXPECT_EQ(edit->GetDateTime().GetStatus(), COleDateTime::valid);
}

} // namespace
