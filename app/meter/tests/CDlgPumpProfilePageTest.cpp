// The meter set-up's pump profile page on the patient and system stores:
// its controls' states, the segment grid and dialog (with the segment each
// row keeps), validation, and what it saves, stores and sends.
#include "NewComObject.h"
#include "PatientInsulinsStub.h"
#include "RecordingSetup.h"
#include "SetupPageFixture.h"

#include "app/meter/CDlgAddEditPumpTimeBlock.h"
#include "app/meter/CDlgPumpProfilePage.h"
#include "app/meter/CPumpPropsGridWnd.h"
#include "app/shell/bars/MenuResource.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvScheme.h"
#include "data/common/MptErrors.h"
#include "platform/com/ComObject.h"
#include "platform/sys/Clock.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

using namespace meter_testing;
using P = CDlgPumpProfilePage;
using S = CDlgAddEditPumpTimeBlock;
using VELMETAPATIENTLib::_S_BASAL_PROFILE;

// A DATE counts days, with the time of day as the fraction, so the floor is midnight at the start
// of the current day.
DATE Today() { return std::floor(platform::sys::Now()); }
// Turns a clock time of today into a DATE: 6:30 is 390 minutes, 390 / 1440 = 0.2708 of a day past
// midnight. Hour 24 would already be the next day.
DATE At(int hour, int minute) { return Today() + (hour * 60 + minute) / 1440.0; }
// Formats times through the product's own locale class, with US English (1033) fixed, so that
// expected texts are not spelled out by hand and don't hang on the machine's regional settings.
std::string Time(DATE t) { return CLocaleDateTime(1033, 1033).Format(t, "%g"); }

// The helpers fall into two groups. StorePump, with Hours for its segments, prepares the open
// patient and has to run before ShowPage, which loads the page from that patient. Pump and
// StoredProfiles read any patient back, so a test can compare the page's working copy with what
// really reached a store.
class PumpPage : public SetupPageFixture {
protected:
    // Uses EXPECT rather than ASSERT because googletest's ASSERT macros return without a value and
    // so need a void function.
    platform::com::ComPtr<VELMETAPATIENTLib::IPump> Pump(IUnknown* patient)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPump> pump;
        EXPECT_EQ(patient->QueryInterface(VELMETAPATIENTLib::IPump::Iid, pump.ReleaseAndGetVoidAddress()), S_OK);
        return pump;
    }
    std::vector<_S_BASAL_PROFILE> StoredProfiles(IUnknown* patient)
    {
        // GetAllBasalProfiles allocates the array and hands over its ownership. It is copied into
        // the vector first and then released with CoTaskMemFree.
        _S_BASAL_PROFILE* profiles = nullptr;
        std::int16_t n = 0;
        EXPECT_EQ(Pump(patient)->GetAllBasalProfiles(&profiles, &n), S_OK);
        std::vector<_S_BASAL_PROFILE> list(profiles, profiles + n);
        CoTaskMemFree(profiles);
        return list;
    }
    // The open patient's pump: used or not, and profile 1 with an insulin and segments (start, rate).
    void StorePump(bool used, VELORVIADATALib::_E_INSULIN insulin, const std::vector<std::pair<DATE, double>>& segments)
    {
        // Starts from the profiles already stored and changes them, so the profile numbers and the
        // three other profiles keep what they had.
        std::vector<_S_BASAL_PROFILE> profiles = StoredProfiles(env.patient.Get());
        ASSERT_EQ(profiles.size(), 4u);
        _S_BASAL_PROFILE& first = profiles[0];
        first.eInsulin = insulin;
        first.dtDateTime = At(8, 0);
        // Empties every place first. Tests call this in a loop on the same patient, and without it
        // a case with three segments would still carry rows from a case with more.
        for (auto& segment : first.basalSegments) segment = {0, 0};
        for (std::size_t i = 0; i < segments.size(); ++i)
            first.basalSegments[i] = {segments[i].first, segments[i].second};
        // As the page keeps them: twelve places each, a start date on every profile.
        for (_S_BASAL_PROFILE& profile : profiles) {
            // On this side nNumSegments is the number of places, used or not; an unused place is
            // one whose start and rate are both 0.
            profile.nNumSegments = 12;
            if (profile.dtDateTime == 0) profile.dtDateTime = At(7, 0);
        }
        auto pump = Pump(env.patient.Get());
        ASSERT_EQ(pump->PutBasalProfiles(profiles.data(), 4), S_OK);
        // The active number counts from 1, whereas Profiles() and CurrentProfile() count from 0:
        // active profile 1 is Profiles()[0].
        ASSERT_EQ(pump->PutActiveProfileNumber(1), S_OK);
        ASSERT_EQ(pump->PutPumpStatus(used ? 1 : 0), S_OK);
        // The puts change the patient object; Save writes them to the store, which is what
        // Reopened reads later.
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    // Builds segments two hours apart with rates that tell them apart: place 1 is 2:00 at 1.1,
    // place 11 is 22:00 at 2.1. Twelve is the most that fits into one day.
    static std::vector<std::pair<DATE, double>> Hours(int count)
    {
        std::vector<std::pair<DATE, double>> segments;
        for (int i = 0; i < count; ++i) segments.emplace_back(At(i * 2, 0), 1.0 + i / 10.0);
        return segments;
    }
    // Idle work is run by hand, since the tests check controls straight after showing the page.
    // For the same reason tests call OnIdle again after changing the selection and before clicking
    // a button that depends on it.
    P& ShowPage()
    {
        P& page = Show(std::make_unique<P>(&context));
        page.OnIdle();
        return page;
    }
    // Asks the grid for the style of a cell and returns its text, which checks the content without
    // reading pixels. Data rows and columns both count from 1.
    static std::string Cell(P& page, long row, int col)
    {
        platform::grid::CellStyle style;
        // The using-declaration makes GetStyleRowCol callable from the test under Probe's name;
        // Probe adds no data or behaviour.
        struct Probe : CPumpPropsGridWnd {
            using CPumpPropsGridWnd::GetStyleRowCol;
        };
        static_cast<Probe*>(page.Grid())->GetStyleRowCol(row, col, style);
        return style.value;
    }
    // Answers the segment dialog with a start time and a rate and OK.
    void AnswerSegment(const std::string& start, const std::string& rate)
    {
        // The texts are captured by value because the handler runs later, when Add or Edit opens
        // the dialog and this function has long returned. It must be registered before that click,
        // as the modal dialog blocks the click until it is answered.
        answers->On(S::IDD, [start, rate](QDialog& shown) {
            meter_dialogs::SetText(meter_dialogs::Find(shown, S::IDC_START_TIME), start);
            meter_dialogs::SetText(meter_dialogs::Find(shown, S::IDC_FLOW_RATE), rate);
            Click(shown, S::IDC_OK);
        });
    }
};

// Each case stores a pump, shows a fresh page and compares the buttons, the grid and the context
// menu with the expected states.
TEST_F(PumpPage, ControlStatesFollowThePumpTheInsulinAndTheRows)
{
    // Buttons and menu commands have separate expectations because they differ: with the pump off
    // the Add button is disabled while the menu's Add stays enabled.
    struct Case {
        const char* what;
        bool used;
        VELORVIADATALib::_E_INSULIN insulin;
        int segments;
        bool select; // a row selected
        bool tabs, dates, grid, add, edit, del;
        bool menuAdd, menuEdit, menuDelete;
    };
    // The row counts cover the limits. With one row Delete is off, so a profile can't lose its
    // last row; with twelve rows Add is off, as all places are taken. Without an insulin the tabs
    // still work, but dates, grid and buttons are off.
    const Case cases[] = {
        {"pump off", false, VELORVIADATALib::INSULIN_REGULAR, 3, true, false, false, false, false, false, false, true,
         false, false},
        {"no insulin", true, VELORVIADATALib::INSULIN_NONE, 3, true, true, false, false, false, false, false, true,
         false, false},
        {"one row", true, VELORVIADATALib::INSULIN_REGULAR, 1, true, true, true, true, true, true, false, true, true,
         false},
        {"three rows", true, VELORVIADATALib::INSULIN_REGULAR, 3, true, true, true, true, true, true, true, true, true,
         true},
        {"twelve rows", true, VELORVIADATALib::INSULIN_REGULAR, 12, true, true, true, true, false, true, true, false,
         true, true},
        {"no selection", true, VELORVIADATALib::INSULIN_REGULAR, 3, false, true, true, true, true, false, false, true,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorePump(c.used, c.insulin, Hours(c.segments));
        P& page = ShowPage();
        // The page selects a row by itself on loading, so the cases with a selection need no step
        // here and the last one has to clear it.
        if (!c.select) {
            page.Grid()->ClearSelection(true);
            page.OnIdle();
        }
        // These three depend on the pump switch alone, so they stay enabled without an insulin;
        // otherwise the user could not choose one.
        for (int id : {int(P::IDC_TABS), int(P::IDC_ACTIVE), int(P::IDC_INSULIN)}) EXPECT_EQ(Enabled(page, id), c.used) << id;
        EXPECT_EQ(Enabled(page, P::IDC_START_DATE), c.dates);
        EXPECT_EQ(Enabled(page, P::IDC_START_TIME), c.dates);
        EXPECT_EQ(page.Grid()->isEnabled(), c.grid);
        EXPECT_EQ(Enabled(page, P::IDC_ADD), c.add);
        EXPECT_EQ(Enabled(page, P::IDC_EDIT), c.edit);
        EXPECT_EQ(Enabled(page, P::IDC_DELETE), c.del);
        QMenu* menu = page.Grid()->GetContextSubMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(FindMenuCommand(*menu, P::ID_ADD_SEGMENT)->isEnabled(), c.menuAdd);
        EXPECT_EQ(FindMenuCommand(*menu, P::ID_EDIT_SEGMENT)->isEnabled(), c.menuEdit);
        EXPECT_EQ(FindMenuCommand(*menu, P::ID_DELETE_SEGMENT)->isEnabled(), c.menuDelete);
        EXPECT_EQ(meter_dialogs::Caption(Site(page, P::IDC_CAPTION)), "Basal profile 1");
    }
}

// The store receives start times and rates; the end shown in column 2 is derived from the next
// row's start less one minute, and the last row runs to 23:59. So 0:00 is followed by 6:00 and
// ends at 5:59.
TEST_F(PumpPage, RowsAreSortedAndEachEndsAMinuteBeforeTheNext)
{
    // The segments are passed out of order on purpose: 6:00, 0:00, 12:30.
    StorePump(true, VELORVIADATALib::INSULIN_REGULAR, {{At(6, 0), 1.5}, {At(0, 0), 0.5}, {At(12, 30), 9.9}});
    P& page = ShowPage();
    ASSERT_EQ(page.Grid()->GetRowCount(), 3);
    const std::vector<std::vector<std::string>> expected = {
        {Time(At(0, 0)), Time(At(5, 59)), "0.5"},
        {Time(At(6, 0)), Time(At(12, 29)), "1.5"},
        {Time(At(12, 30)), Time(At(23, 59)), "9.9"},
    };
    for (long row = 1; row <= 3; ++row)
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(Cell(page, row, col), expected[std::size_t(row - 1)][std::size_t(col - 1)]) << row << "," << col;
    // Each row keeps the segment it shows.
    for (long row = 1; row <= 3; ++row)
        EXPECT_EQ(Time(page.Profiles()[0].basalSegments[page.Grid()->SegmentOfRow(row)].dtStartTime), Cell(page, row, 1));
}

TEST_F(PumpPage, AProfileWithoutSegmentsShowsOneRowAtMidnightOfTheLoadDate)
{
    StorePump(true, VELORVIADATALib::INSULIN_REGULAR, {});
    P& page = ShowPage();
    ASSERT_EQ(page.Grid()->GetRowCount(), 1);
    EXPECT_EQ(Cell(page, 1, 1), Time(At(0, 0)));
    EXPECT_EQ(Cell(page, 1, 2), Time(At(23, 59)));
    // The row is backed by a real segment: place 0 gets today's midnight as its start. With a
    // start of 0 and a rate of 0 it would count as an unused place.
    EXPECT_DOUBLE_EQ(page.Profiles()[0].basalSegments[0].dtStartTime, Today());
    EXPECT_EQ(page.Profiles()[0].nNumSegments, 12);
}

// Runs the segment dialog by itself, without the page. The first part checks what OK accepts or
// refuses, the second what the arrow keys do to each edit.
TEST_F(PumpPage, TheSegmentDialogChecksRateAndTimeAndSteps)
{
    struct Case {
        const char* what;
        std::string start, rate;
        std::uint32_t message; // 0: accepted
        std::vector<std::string> inserts;
    };
    // 9.9 is the highest rate allowed and 10.0 the first step above it. Each refused case breaks
    // one rule and keeps the other field valid, so the message can come from that rule alone.
    const Case cases[] = {
        {"9.9 accepted", Time(At(3, 0)), "9.9", 0, {}},
        {"10.0 refused", Time(At(3, 0)), "10.0", S::MSG_VALUE_OUT_OF_RANGE, {"0.0", "9.9", ""}},
        {"another row's time", Time(At(6, 0)), "1.0", S::MSG_BLOCK_TIME_INVALID, {}},
        {"no time", "noon", "1.0", S::MSG_TIME_INVALID, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S dialog(&context, nullptr);
        // Stands for another row that starts at 6:00. The dialog is told the taken times as text,
        // in the same format as the edit shows.
        dialog.AddUsedStartTime(Time(At(6, 0)));
        const std::size_t runs = answers->Runs().size();
        // The message box opens inside DoModal, while OK is being handled, so its answer has to be
        // ready beforehand.
        if (c.message) answers->On(c.message, ModalAnswers::EndWith(kContinue));
        answers->On(S::IDD, [&c](QDialog& shown) {
            // Clears the input mask so that the mask can't alter or reject 10.0 as it is set; the
            // refusal must come from the check on OK.
            Site(shown, S::IDC_FLOW_RATE)->Driver().Put(PelControlsLib::PelMEditDisp::EditMask, platform::com::Variant(""));
            meter_dialogs::SetText(meter_dialogs::Find(shown, S::IDC_START_TIME), c.start);
            meter_dialogs::SetText(meter_dialogs::Find(shown, S::IDC_FLOW_RATE), c.rate);
            Click(shown, S::IDC_OK);
            // A refused OK leaves the dialog open, and DoModal would not return without this
            // Cancel. After an accepted OK the dialog is already hidden and Cancel is skipped.
            if (shown.isVisible()) Click(shown, S::IDC_CANCEL);
        });
        const int code = dialog.DoModal();
        EXPECT_EQ(code, c.message ? platform::ui::IDCANCEL : platform::ui::IDOK);
        if (c.message) {
            // Two runs are added: the segment dialog itself at index runs, then the message it
            // raised at runs + 1.
            ASSERT_EQ(answers->Runs().size(), runs + 2);
            EXPECT_EQ(answers->Runs()[runs + 1].id, c.message);
            if (!c.inserts.empty()) {
                EXPECT_EQ(answers->Runs()[runs + 1].inserts, c.inserts);
            }
        } else {
            EXPECT_DOUBLE_EQ(dialog.GetFlowRate(), 9.9);
            // The typed time comes back on today's date. It has passed through text, hence a
            // tolerance, of 1e-9 days or about 0.09 milliseconds.
            EXPECT_NEAR(dialog.GetStartTime(), At(3, 0), 1e-9);
        }
    }

    // Steps: the rate stops at 0 and 9.9, the time moves by 30 minutes.
    S dialog(&context, nullptr);
    answers->On(S::IDD, [](QDialog& shown) {
        struct Step {
            int edit;
            Qt::Key key;
            std::string text;
        };
        // The steps build on each other. The rate goes from 0.0 to 0.1, back to 0.0 and stays
        // there on a further Down. The time goes from 0:00 to 0:30 and back, and one more Down
        // wraps past midnight to 23:30.
        const Step steps[] = {
            {S::IDC_FLOW_RATE, Qt::Key_Up, "0.1"},   {S::IDC_FLOW_RATE, Qt::Key_Down, "0.0"},
            {S::IDC_FLOW_RATE, Qt::Key_Down, "0.0"}, {S::IDC_START_TIME, Qt::Key_Up, Time(At(0, 30))},
            {S::IDC_START_TIME, Qt::Key_Down, Time(At(0, 0))}, {S::IDC_START_TIME, Qt::Key_Down, Time(At(23, 30))},
        };
        for (const Step& s : steps) {
            QTest::keyClick(Site(shown, s.edit)->ControlWidget(), s.key);
            EXPECT_EQ(meter_dialogs::Text(Site(shown, s.edit)), s.text) << s.edit;
        }
        // The upper end: 9.8 steps up to 9.9, and the second Up changes nothing.
        meter_dialogs::SetText(Site(shown, S::IDC_FLOW_RATE), "9.8");
        QTest::keyClick(Site(shown, S::IDC_FLOW_RATE)->ControlWidget(), Qt::Key_Up);
        QTest::keyClick(Site(shown, S::IDC_FLOW_RATE)->ControlWidget(), Qt::Key_Up);
        EXPECT_EQ(meter_dialogs::Text(Site(shown, S::IDC_FLOW_RATE)), "9.9");
        Click(shown, S::IDC_CANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
}

// Follows one segment through a delete, a move and an edit to show that the page works on the
// place a row stands for and not on the row number.
TEST_F(PumpPage, EditKeepingItsTimeIsAcceptedAndActsOnTheRowsOwnSegment)
{
    StorePump(true, VELORVIADATALib::INSULIN_REGULAR, {{At(0, 0), 1.0}, {At(6, 0), 2.0}});
    P& page = ShowPage();
    ASSERT_EQ(page.Grid()->GetRowCount(), 2);
    // Segment 0 emptied: it would show 00:00 too.
    page.Grid()->SelectRow(page.Grid()->RowOfSegment(0));
    // Lets the page take up the new selection before the button that acts on it is clicked.
    page.OnIdle();
    Click(page, P::IDC_DELETE);
    // The other segment moved to 00:00, then edited keeping its time.
    page.Grid()->SelectRow(page.Grid()->RowOfSegment(1));
    page.OnIdle();
    // Midnight is free again once segment 0 is gone, so moving the 6:00 segment there must be
    // accepted.
    AnswerSegment(Time(At(0, 0)), "2.0");
    Click(page, P::IDC_EDIT);
    page.Grid()->SelectRow(1);
    page.OnIdle();
    // The time is left as it is and the rate changes. If the row's own start were among the taken
    // times, the dialog would refuse it as another row's time.
    AnswerSegment(Time(At(0, 0)), "3.0");
    Click(page, P::IDC_EDIT);
    const _S_BASAL_PROFILE& profile = page.Profiles()[0];
    // The segment is still in place 1 although it is now shown in row 1. Deleting sets a place to
    // zero and does not move later segments down.
    EXPECT_DOUBLE_EQ(profile.basalSegments[1].dFlowRate, 3.0);
    EXPECT_NEAR(profile.basalSegments[1].dtStartTime, At(0, 0), 1e-9);
    EXPECT_EQ(profile.basalSegments[0].dtStartTime, 0);
    EXPECT_EQ(profile.basalSegments[0].dFlowRate, 0);
    ASSERT_EQ(page.Grid()->GetRowCount(), 1);
    EXPECT_EQ(Cell(page, 1, 3), "3.0");
}

// Deleting leaves a gap at the front of a full profile. Adding has to find that gap, as there is
// no free place after the last segment.
TEST_F(PumpPage, AddAfterDeletingTheFirstOfTwelveSegmentsTakesItsPlace)
{
    StorePump(true, VELORVIADATALib::INSULIN_REGULAR, Hours(12));
    P& page = ShowPage();
    EXPECT_FALSE(Enabled(page, P::IDC_ADD));
    page.Grid()->SelectRow(page.Grid()->RowOfSegment(0));
    page.OnIdle();
    Click(page, P::IDC_DELETE);
    EXPECT_EQ(page.Grid()->GetRowCount(), 11);
    EXPECT_TRUE(Enabled(page, P::IDC_ADD));
    AnswerSegment(Time(At(1, 0)), "4.0");
    Click(page, P::IDC_ADD);
    EXPECT_EQ(page.Grid()->GetRowCount(), 12);
    // The new segment goes into place 0, the one just emptied, while the other eleven keep their
    // places.
    EXPECT_NEAR(page.Profiles()[0].basalSegments[0].dtStartTime, At(1, 0), 1e-9);
    EXPECT_DOUBLE_EQ(page.Profiles()[0].basalSegments[0].dFlowRate, 4.0);
    // The selection moves to the added segment, given as its place and not as its row.
    EXPECT_EQ(page.Grid()->SelectedSegment(), 0);
}

// Puts a date straight into the control and calls Validate, so the rules are checked without
// leaving the tab or closing the sheet.
TEST_F(PumpPage, ValidationOfDatesInsulinAndThePumpSwitch)
{
    struct Case {
        const char* what;
        bool used;
        VELORVIADATALib::_E_INSULIN insulin;
        DATE date;
        std::uint32_t message; // 0: valid
    };
    // The dates are day numbers at both edges of the range: 35065 is 1996-01-01, the first day
    // allowed, and 58440 is 2059-12-31, the last, so 35064 and 58441 are each one day outside.
    // With the pump off even 30000 and no insulin pass.
    const Case cases[] = {
        {"1995-12-31", true, VELORVIADATALib::INSULIN_REGULAR, 35064, P::MSG_DATE_OUT_OF_RANGE},
        {"2060-01-01", true, VELORVIADATALib::INSULIN_REGULAR, 58441, P::MSG_DATE_OUT_OF_RANGE},
        {"1996-01-01", true, VELORVIADATALib::INSULIN_REGULAR, 35065, 0},
        {"active without insulin", true, VELORVIADATALib::INSULIN_NONE, 35065, P::MSG_PUMP_PROFILE_INVALID},
        {"pump off", false, VELORVIADATALib::INSULIN_NONE, 30000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorePump(c.used, c.insulin, Hours(2));
        P& page = ShowPage();
        VARIANT date{};
        date.vt = VT_DATE;
        date.date = c.date;
        Site(page, P::IDC_START_DATE)->Driver().Put(PelControlsLib::PelDEditDisp::Value, date);
        const std::size_t runs = answers->Runs().size();
        // This answer is not tied to an id; it serves whatever message comes up, and the id is
        // checked afterwards.
        if (c.message) answers->Push(ModalAnswers::EndWith(kContinue));
        EXPECT_EQ(page.Validate(), c.message ? E_FAIL : S_OK);
        ASSERT_EQ(answers->Runs().size(), runs + (c.message ? 1 : 0));
        if (!c.message) continue;
        EXPECT_EQ(answers->Runs().back().id, c.message);
        if (c.message == P::MSG_DATE_OUT_OF_RANGE) {
            // The message names the limits as inclusive dates: 12/31/2059 is the last valid day,
            // not the first refused one.
            EXPECT_EQ(answers->Runs().back().inserts, (std::vector<std::string>{"1/1/1996", "12/31/2059"}));
        }
        // A refused profile stays in view so that the user can correct it.
        EXPECT_EQ(page.CurrentProfile(), 0);
    }
}

// The notice comes up while the page loads, without any action by the user.
TEST_F(PumpPage, InsulinsTheMeterLacksAreToldOnLoading)
{
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
    ASSERT_EQ(env.patient.As(insulins), S_OK);
    VELMETAPATIENTLib::_S_PATIENT_INSULIN held[3] = {{1, VELORVIADATALib::INSULIN_UNK_ONE, nullptr},
                                                     {2, VELORVIADATALib::INSULIN_NONE, nullptr},
                                                     {3, VELORVIADATALib::INSULIN_NONE, nullptr}};
    // The insulins have to be in the patient before the page is shown, because the check takes
    // place on loading.
    ASSERT_EQ(insulins->PutInsulinsInfo(1, held, 3), S_OK);
    // ShowPage does not return until the notice is answered, so the answer is queued first.
    answers->Push(ModalAnswers::EndWith(kContinue));
    ShowPage();
    ASSERT_EQ(answers->Runs().size(), 1u);
    EXPECT_EQ(answers->Runs()[0].id, P::MSG_PUMP_PROFILE_NOTICE);
    EXPECT_EQ(answers->Runs()[0].type, 0x10014u);
}

// Makes one edit and follows it to three targets: a separate patient, the open patient's store and
// the meter. The rate of the 2:00 segment, 1.1 before and 7.5 after, shows which of them has
// received the edit.
TEST_F(PumpPage, SaveStoreAndSendCarryStatusActiveNumberAndProfiles)
{
    StorePump(true, VELORVIADATALib::INSULIN_REGULAR, Hours(3));
    P& page = ShowPage();
    // Row 2 is the segment in place 1, at 2:00 with rate 1.1; the answer below keeps its time and
    // changes the rate.
    page.Grid()->SelectRow(2);
    page.OnIdle();
    AnswerSegment(Time(At(2, 0)), "7.5");
    Click(page, P::IDC_EDIT);
    ASSERT_EQ(page.Validate(), S_OK);

    // The store hands a profile out with its used segments first, by start time.
    auto same = [](const _S_BASAL_PROFILE& stored, const _S_BASAL_PROFILE& page) {
        // Brings the page's profile into the form the store hands out: unused places dropped, the
        // rest sorted by start. The page's three segments in twelve places then compare equal to a
        // stored profile whose nNumSegments is 3.
        std::vector<std::pair<DATE, double>> used;
        for (const auto& segment : page.basalSegments)
            if (segment.dtStartTime != 0 || segment.dFlowRate != 0) used.emplace_back(segment.dtStartTime, segment.dFlowRate);
        std::sort(used.begin(), used.end());
        // Dates are compared with a tolerance of 1e-6 days, under a tenth of a second, since they
        // may not survive storing to the last bit. The count is compared before the loop, so
        // differing lengths end the comparison early.
        bool equal = stored.nProfileNumber == page.nProfileNumber && stored.eInsulin == page.eInsulin &&
                     std::abs(stored.dtDateTime - page.dtDateTime) < 1e-6 && stored.nNumSegments == int(used.size());
        for (std::size_t i = 0; equal && i < used.size(); ++i)
            equal = std::abs(stored.basalSegments[i].dtStartTime - used[i].first) < 1e-6 &&
                    stored.basalSegments[i].dFlowRate == used[i].second;
        return equal;
    };
    auto printed = NewPatient();
    // Copies the page's state into another patient. The open patient must not change by this,
    // which the 1.1 read from the reopened one confirms below.
    page.CopyToPatient(platform::com::ComPtr<IUnknown>(printed.Get()));
    const std::vector<_S_BASAL_PROFILE> copy = StoredProfiles(printed.Get());
    ASSERT_EQ(copy.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(same(copy[i], page.Profiles()[i])) << i;
    std::int32_t status = 0;
    ASSERT_EQ(Pump(printed.Get())->GetPumpStatus(&status), S_OK);
    EXPECT_EQ(status, 1);
    EXPECT_DOUBLE_EQ(StoredProfiles(Reopened().Get())[0].basalSegments[1].dFlowRate, 1.1);

    // SaveToPatient puts the edit into the patient object, and Save then writes it out; the
    // reopened patient is read after both.
    ASSERT_TRUE(page.SaveToPatient());
    ASSERT_EQ(env.patient->Save(), S_OK);
    EXPECT_DOUBLE_EQ(StoredProfiles(Reopened().Get())[0].basalSegments[1].dFlowRate, 7.5);

    auto meter = NewRecordingSetup();
    page.SendToMeter(meter.Get());
    // The status goes first, then the profiles. No separate call carries the active number, so it
    // travels with one of these two.
    EXPECT_EQ(meter->calls, (std::vector<std::string>{"PutPumpStatus", "PutBasalProfiles"}));
    EXPECT_EQ(meter->pumpStatus, 1);
    EXPECT_EQ(meter->activeProfile, 1);
    ASSERT_EQ(meter->profiles.size(), 4u);
    EXPECT_DOUBLE_EQ(meter->profiles[0].basalSegments[1].dFlowRate, 7.5);

    // The pump was in use, so this click switches it off.
    Click(page, P::IDC_PUMP_USED);
    ASSERT_EQ(page.Validate(), S_OK);
    auto off = NewRecordingSetup();
    page.SendToMeter(off.Get());
    // For a pump that is off just the status is sent; the profiles stay out, although the page
    // still holds them.
    EXPECT_EQ(off->calls, (std::vector<std::string>{"PutPumpStatus"}));
    EXPECT_EQ(off->pumpStatus, 0);
}

} // namespace

namespace {

// A patient whose pump check answers what the test chose; its profiles are
// four with an insulin and one segment each.
class ChosenPump : public platform::com::ComObjectRoot,
                   public VELMETAPATIENTLib::IPump,
                   public PatientInsulinsStub {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<ChosenPump, VELMETAPATIENTLib::IPump, VELMETAPATIENTLib::IPatientInsulins>();
    }
    // One record per profile, all fields zero to begin with; a test sets the fields it wants
    // refused.
    std::vector<VELMETAPATIENTLib::_S_BASAL_PROFILE_VALIDATION> answer =
        std::vector<VELMETAPATIENTLib::_S_BASAL_PROFILE_VALIDATION>(4);
    // Refuses by default, which makes the page look through the records for the reason. Tests that
    // need an accepting store set S_OK.
    HRESULT result = E_MPT_INVALID_DATA;
    std::int32_t status = 1;
    // Counts the calls, so a test can tell a check that passed from one that was not made.
    int validations = 0;

    HRESULT GetActiveProfileNumber(std::int16_t* active) override
    {
        *active = 1;
        return S_OK;
    }
    // Allocates with CoTaskMemAlloc because the caller owns the array and frees it. That memory is
    // raw, so each profile is cleared before its fields are set, which also leaves places 1 and up
    // unused.
    HRESULT GetAllBasalProfiles(_S_BASAL_PROFILE** out, std::int16_t* n) override
    {
        *out = static_cast<_S_BASAL_PROFILE*>(CoTaskMemAlloc(4 * sizeof(_S_BASAL_PROFILE)));
        for (int i = 0; i < 4; ++i) {
            (*out)[i] = _S_BASAL_PROFILE{};
            (*out)[i].nProfileNumber = std::int16_t(i + 1);
            (*out)[i].dtDateTime = At(8, 0);
            (*out)[i].eInsulin = VELORVIADATALib::INSULIN_REGULAR;
            (*out)[i].basalSegments[0] = {At(0, 0), 1.0};
        }
        *n = 4;
        return S_OK;
    }
    HRESULT GetPumpStatus(std::int32_t* enabled) override
    {
        *enabled = status;
        return S_OK;
    }
    HRESULT PutActiveProfileNumber(std::int16_t) override { return S_OK; }
    // Accepts the profiles and drops them; GetAllBasalProfiles goes on returning the same four.
    HRESULT PutBasalProfiles(_S_BASAL_PROFILE*, std::int16_t) override { return S_OK; }
    HRESULT PutPumpStatus(std::int32_t) override { return S_OK; }
    // Ignores the profiles passed in and copies out the prepared records. n may not exceed the
    // size of answer, which is 4.
    HRESULT ValidateBasalProfiles(_S_BASAL_PROFILE*, VELMETAPATIENTLib::_S_BASAL_PROFILE_VALIDATION* valid,
                                  std::int16_t n) override
    {
        ++validations;
        std::copy(answer.begin(), answer.begin() + n, valid);
        return result;
    }
    // Supplies no criteria. The page still refuses a date out of range with this patient, as the
    // tab change test shows, so that check does not depend on them.
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_BASAL_PROFILE_CRITERIA*) override { return E_NOTIMPL; }
};

// Has the store refuse chosen fields and checks how the page reports the first of them: the
// message, the tab it turns to, the control that gets the focus and the line written to the log.
TEST_F(PumpPage, TheReportShowsTheFirstRefusedProfileOnItsTab)
{
    using V = VELMETAPATIENTLib::_S_BASAL_PROFILE_VALIDATION;
    // A code for which the page is expected to have no message of its own, so it falls back to the
    // general error and writes the detail to the log.
    const auto Odd = VELORVIADATALib::_E_VALIDATION(7);
    const std::string profileText = "An unexpected error occurred with one of the Basal profiles.  Please make sure all "
                                    "data is correctly specified.";
    const std::string dateText = "An unexpected error occurred with the start date/time on one of the Basal profiles.  "
                                 "Please make sure all data is correctly specified.";
    const std::string insulinText = "An unexpected error occurred with the Insulin Type on one of the Basal profiles.  "
                                    "Please make sure all data is correctly specified.";
    const std::string rateText = "An unexpected error occurred with the Flow Rate on one of the Basal Segments.  Please "
                                 "make sure all data is correctly specified.";
    const std::string startText = "An unexpected error occurred with the Start Time on one of the Basal Segments.  "
                                  "Please make sure all data is correctly specified.";
    struct Case {
        const char* what;
        std::function<void(std::vector<V>&)> answer;
        std::uint32_t message;
        int tab;
        int focus; // 0: none asked
        std::vector<std::string> log;
    };
    // The index into v is the profile refused and therefore the tab expected. Known date codes
    // lead to a message and a focus, odd codes to a log line. A refused nNumSegments is logged
    // with the insulin text. Where two segments are refused, place 2 is reported and place 5 is
    // not.
    const Case cases[] = {
        {"number", [&](auto& v) { v[2].nProfileNumber = Odd; }, P::MSG_SETUP_UNEXPECTED_ERROR, 2, 0, {profileText}},
        {"invalid date", [](auto& v) { v[1].dtDateTime = VELORVIADATALib::DATA_INVALID_DATE; }, P::MSG_DATE_INVALID, 1,
         P::IDC_START_DATE, {}},
        {"invalid time", [](auto& v) { v[3].dtDateTime = VELORVIADATALib::DATA_INVALID_TIME; }, P::MSG_TIME_INVALID, 3,
         P::IDC_START_TIME, {}},
        {"date above", [](auto& v) { v[1].dtDateTime = VELORVIADATALib::DATA_ABOVE_LIMIT; }, P::MSG_DATE_OUT_OF_RANGE,
         1, P::IDC_START_DATE, {}},
        {"odd date", [&](auto& v) { v[1].dtDateTime = Odd; }, P::MSG_SETUP_UNEXPECTED_ERROR, 1, 0, {dateText}},
        {"segments", [&](auto& v) { v[2].nNumSegments = Odd; }, P::MSG_SETUP_UNEXPECTED_ERROR, 2, 0, {insulinText}},
        {"rate", [&](auto& v) { v[3].basalSegments[4].dFlowRate = Odd; }, P::MSG_SETUP_UNEXPECTED_ERROR, 3, 0, {rateText}},
        {"start, before a later rate", [&](auto& v) {
             v[1].basalSegments[2].dtStartTime = Odd;
             v[1].basalSegments[5].dFlowRate = Odd;
         },
         P::MSG_SETUP_UNEXPECTED_ERROR, 1, 0, {startText}},
        {"nothing shown", [](auto&) {}, P::MSG_SETUP_UNEXPECTED_ERROR, 0, 0,
         {"An unexpected error was reported, but no error was uncovered."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto patient = NewComObject<ChosenPump>();
        c.answer(patient->answer);
        // ChosenPump has more than one interface base, so it is cast to one of them to make the
        // conversion to IUnknown unambiguous.
        P& page = Show(std::make_unique<P>(&context), static_cast<VELMETAPATIENTLib::IPump*>(patient.Get()));
        // Qt gives a widget the focus only in an active window, so the focus check below needs the
        // sheet activated first.
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        const std::size_t runs = answers->Runs().size();
        const std::size_t logged = env.Log().size();
        answers->Push(ModalAnswers::EndWith(kContinue));
        EXPECT_EQ(page.Validate(), E_FAIL);
        ASSERT_EQ(answers->Runs().size(), runs + 1);
        EXPECT_EQ(answers->Runs().back().id, c.message);
        EXPECT_EQ(page.CurrentProfile(), c.tab);
        // The tab control has to follow as well; otherwise the highlighted tab and the fields
        // shown would belong to different profiles.
        EXPECT_EQ(Site(page, P::IDC_TABS)->Driver().Get(PelControlsLib::PelTabsDisp::SelectedTab).iVal, c.tab);
        if (c.focus) {
            const QWidget* focus = QApplication::focusWidget();
            // The focus may sit on the site or on a widget inside it, and both count.
            EXPECT_TRUE(focus && (focus == Site(page, c.focus) || Site(page, c.focus)->isAncestorOf(focus)));
        }
        std::vector<std::string> log = env.Log();
        // Drops what was logged before Validate, such as lines from earlier cases, so the
        // comparison covers this report alone.
        log.erase(log.begin(), log.begin() + std::ptrdiff_t(logged));
        std::vector<std::string> expected;
        for (const std::string& line : c.log) expected.push_back(std::string(P::kLogTitle) + "\t" + line);
        EXPECT_EQ(log, expected);
    }
}

TEST_F(PumpPage, APumpNotUsedStillAsksTheStore)
{
    auto patient = NewComObject<ChosenPump>();
    patient->status = 0;
    patient->result = S_OK;
    P& page = Show(std::make_unique<P>(&context), static_cast<VELMETAPATIENTLib::IPump*>(patient.Get()));
    // Neither the missing insulin nor the far date is looked at.
    Site(page, P::IDC_INSULIN)->Driver().Call(PelControlsLib::PelComboDisp::SelectItem, {platform::com::Variant(LONG(-1))});
    EXPECT_EQ(page.Validate(), S_OK);
    // With the pump off the page skips its own checks but still has the store validate, exactly
    // once.
    EXPECT_EQ(patient->validations, 1);
    EXPECT_TRUE(answers->Runs().empty());
}

// Leaving a tab validates the profile on it. A bad date holds the user on the tab, and after
// correcting it the same key press goes through.
TEST_F(PumpPage, ATabChangeIsRefusedWhileTheProfileLeftIsNotAcceptable)
{
    auto patient = NewComObject<ChosenPump>();
    patient->result = S_OK;
    P& page = Show(std::make_unique<P>(&context), static_cast<VELMETAPATIENTLib::IPump*>(patient.Get()));
    auto tabs = Site(page, P::IDC_TABS)->Driver();
    // The user moves to the next tab with the arrow key.
    auto nextTab = [&page] { QTest::keyClick(Site(page, P::IDC_TABS)->ControlWidget(), Qt::Key_Right); };
    VARIANT far{};
    far.vt = VT_DATE;
    far.date = 58441; // 2060-01-01
    Site(page, P::IDC_START_DATE)->Driver().Put(PelControlsLib::PelDEditDisp::Value, far);
    answers->Push(ModalAnswers::EndWith(kContinue));
    nextTab();
    ASSERT_EQ(answers->Runs().size(), 1u);
    EXPECT_EQ(answers->Runs()[0].id, P::MSG_DATE_OUT_OF_RANGE);
    // The page's profile and the control's tab both have to be back at 0; the key press has
    // already tried to move the tab.
    EXPECT_EQ(page.CurrentProfile(), 0);
    EXPECT_EQ(tabs.Get(PelControlsLib::PelTabsDisp::SelectedTab).iVal, 0);

    VARIANT fine{};
    fine.vt = VT_DATE;
    // A day inside the allowed range of 35065 to 58440.
    fine.date = 46000;
    Site(page, P::IDC_START_DATE)->Driver().Put(PelControlsLib::PelDEditDisp::Value, fine);
    nextTab();
    EXPECT_EQ(page.CurrentProfile(), 1);
    // Still the one message from the first attempt: the second change raised none.
    EXPECT_EQ(answers->Runs().size(), 1u);
    page.OnIdle();
    EXPECT_EQ(meter_dialogs::Caption(Site(page, P::IDC_CAPTION)), "Basal profile 2");
    // The profile left kept the date it was left with.
    EXPECT_DOUBLE_EQ(std::floor(page.Profiles()[0].dtDateTime), 46000);
}

} // namespace

namespace {

// Checks the drawing itself by grabbing widgets into images, for what control states and cell
// texts can't show.
TEST_F(PumpPage, GrabsShowTheColumnsTheGreyedGridTheCaptionAndTheShownTab)
{
    StorePump(true, VELORVIADATALib::INSULIN_REGULAR, {{At(0, 0), 1.0}, {At(6, 0), 2.0}});
    P& page = ShowPage();
    CPumpPropsGridWnd& grid = *page.Grid();
    // The three columns carry ink, the headers included.
    for (int col = 1; col <= 3; ++col) {
        // Grabs one cell of row 2 and looks for a pixel darker than 100 on the 0 to 255 grey
        // scale, stopping at the first. Cell text drawn in the background's colour, or not at all,
        // would leave none.
        const QImage cell = grid.grab(grid.CellRect(2, col)).toImage();
        bool ink = false;
        for (int y = 0; y < cell.height() && !ink; ++y)
            for (int x = 0; x < cell.width() && !ink; ++x) ink = qGray(cell.pixel(x, y)) < 100;
        EXPECT_TRUE(ink) << col;
    }
    // With the pump off the grid's lines and headers take the greyed colour.
    const QImage enabled = grid.grab().toImage();
    // The pump was stored as in use, so this click turns it off and the same click further down
    // turns it on again.
    Click(page, P::IDC_PUMP_USED);
    page.OnIdle();
    EXPECT_FALSE(grid.isEnabled());
    EXPECT_EQ(grid.GetColor(CGridWnd::GRID_LINES), COrvScheme::GetPalRGBColor(COrvScheme::CLR_BUTTON_FACE));
    EXPECT_NE(grid.grab().toImage(), enabled);
    EXPECT_TRUE(grid.GetSelectedRows().empty());
    Click(page, P::IDC_PUMP_USED);
    page.OnIdle();
    EXPECT_EQ(grid.GetColor(CGridWnd::GRID_LINES), COrvScheme::GetPalRGBColor(COrvScheme::CLR_GRID_LINES_LIGHT));
    // The selection was dropped with the pump off; on switching it on again the first segment is
    // selected.
    EXPECT_EQ(grid.SelectedSegment(), 0);
    // The caption names the shown profile, and so does its tab.
    EXPECT_EQ(meter_dialogs::Caption(Site(page, P::IDC_CAPTION)), "Basal profile 1");
    const QImage first = Site(page, P::IDC_TABS)->grab().toImage();
    QTest::keyClick(Site(page, P::IDC_TABS)->ControlWidget(), Qt::Key_Right);
    page.OnIdle();
    EXPECT_EQ(meter_dialogs::Caption(Site(page, P::IDC_CAPTION)), "Basal profile 2");
    // The fields of two profiles can look alike, so the images are compared to show that the tab
    // strip itself was redrawn for the new tab.
    EXPECT_NE(Site(page, P::IDC_TABS)->grab().toImage(), first);
}

TEST_F(PumpPage, LeavingTheFlowRateWritesItAsADose)
{
    S dialog(&context, nullptr);
    answers->On(S::IDD, [](QDialog& shown) {
        shown.activateWindow();
        // Focus changes reach the controls only while the dialog's window is active, and the
        // formatting under test hangs on the loss of focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        // The rate needs the focus first, so that the later move to the start time counts as
        // leaving it.
        Site(shown, S::IDC_FLOW_RATE)->ControlWidget()->setFocus();
        meter_dialogs::SetText(Site(shown, S::IDC_FLOW_RATE), "4");
        Site(shown, S::IDC_START_TIME)->ControlWidget()->setFocus();
        // Lets work that was posted by the focus change finish before the text is read: 4 must
        // have become 4.0, with one decimal.
        QApplication::processEvents();
        EXPECT_EQ(meter_dialogs::Text(Site(shown, S::IDC_FLOW_RATE)), "4.0");
        Click(shown, S::IDC_CANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
}

} // namespace
