// The patient list on the real patient and system stores: its sorted rows,
// the search by last name, the details, Open, New, Edit, Delete and Cancel
// with and without an open patient, the buttons' states, the texts of every
// language, what it paints, and stores that fail.
#include "GridCellInk.h"
#include "PhysicianFixture.h"
#include "WizardAnswers.h"

#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CDlgPatientList.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/src/DialogControls.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/grids/CListBoxRowStore.h"
#include "app/shell/sheets/COrvPropertySheetBase.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "VelUtilities/COrvScheme.h"
#include "app/shell/tests/SchemeRgb.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/help/HelpRecorder.h"
#include "platform/sys/OleDate.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/IdlePass.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"
#include "testing/DatabaseSnapshot.h"
#include "testing/KeyAnswers.h"
#include "testing/ImageInk.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;
using platform::sys::MakeDate;
using platform::ui::ControlSite;
using platform::ui::ModalAnswers;
using L = CDlgPatientList;

namespace {

constexpr int IDCANCEL = 2;
// DoModal's results besides IDCANCEL. kOpen means the selected patient is to be opened. kEnd is
// what leaving the list gives while no patient is open in the main window; with one open, leaving
// gives IDCANCEL.
constexpr int kOpen = 3, kEnd = 4;

// A view with an empty OnDraw. OpenInMainWindow needs a view attached to the document and active
// in the frame, and nothing here looks at what that view paints.
class NoDrawView : public platform::ui::CView {
public:
    void OnDraw(platform::gdi::CDC*) override {}
};

// Finds the grid by its object name, which is the control's number written as text; null when the
// dialog has no such child.
CListBoxGrid* Grid(QDialog& dialog) { return dialog.findChild<CListBoxGrid*>(QStringLiteral("1433")); }
ControlSite* Control(const QWidget& dialog, int id) { return patient_dialogs::Site(&dialog, id); }

// The ASSERT leaves only this helper when the control is missing; the calling test runs on with a
// failure recorded. The mouse events go to the control's own widget at (5, 5), so a control that
// is switched off is clicked as well and has to ignore it.
void Click(const QWidget& dialog, int id)
{
    ControlSite* push = Control(dialog, id);
    ASSERT_NE(push, nullptr) << id;
    QTest::mouseClick(push->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// A text control's or a button's caption.
std::string Caption(const QWidget& dialog, int id)
{
    ControlSite* site = Control(dialog, id);
    // A missing control gives a text of its own, so a comparison with "" cannot pass because the
    // control was not found.
    if (!site) return "<none>";
    // The caption is read as a property of the control's driver, and a value that is not a string
    // counts as "".
    const platform::com::Variant caption = site->Driver().Get(PelControlsLib::PelStockDisp::Caption);
    return caption.vt == VT_BSTR ? BstrToUtf8(caption.bstrVal) : std::string();
}

std::string SearchText(const QWidget& dialog) { return patient_dialogs::EditText(*Control(dialog, L::IDC_SEARCH)); }

// The last names of the grid's rows, top to bottom.
std::vector<std::string> LastNames(const CListBoxGrid& grid)
{
    // Reads the grid's row store, not its painting. Store rows and cells count from 0, and cell 0
    // is the last name.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < grid.Store().size(); ++i) names.push_back(grid.Store().Cell(i, 0));
    return names;
}

// The last name in the selected row; "" when none is selected.
std::string SelectedName(const CListBoxGrid& grid)
{
    std::vector<unsigned> rows;
    // The grid counts its rows from 1, with row 0 holding the column titles, while the store
    // counts from 0. Grid row 2 is therefore store row 1, hence the subtraction below. With
    // several rows selected only the first one reported is used.
    grid.GetSelectedRows(rows);
    return rows.empty() ? std::string() : grid.Store().Cell(rows.front() - 1, 0);
}

// Whether the keyboard focus is on `widget` or inside it.
bool HasFocusIn(const QWidget* widget)
{
    // False when no widget has the focus and when `widget` is null. Looking inside `widget`
    // matters for controls that hand the focus to a child widget.
    const QWidget* focus = QApplication::focusWidget();
    return focus && widget && (focus == widget || widget->isAncestorOf(focus));
}

// Has to come before a step that sets the focus or presses keys: Qt reports a focus widget only
// for the active window, so until then QApplication::focusWidget() may be null.
void Activate(QDialog& dialog)
{
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// A patient as the tests store it.
struct Patient {
    // The tests fill this struct by position, so the order of the fields is part of every braced
    // patient below. The `= {}` on the later fields lets a test give the first four alone.
    std::string first, middle, last;
    // 0.0 stands for no date of birth; the list then shows an empty date.
    DATE born = 0.0;
    std::string id = {}, line1 = {}, line2 = {}, city = {}, state = {}, postal = {}, country = {};
};

// Adds to the physician fixture what the list needs: patients in the store, a main window with an
// open patient, and two looks at the database, RowsOfPatient for one patient and Stored for the
// whole content.
class PatientList : public patient_testing::PhysicianFixture {
protected:
    // Stores a patient through a patient object; its identifier.
    std::uint32_t StorePatient(const Patient& p)
    {
        // Both interfaces belong to one patient object: OpenNew starts it, PutPatientInfo fills it
        // through IPatient and Save writes it. The EXPECTs record a failing step without stopping
        // the test.
        auto patient = NewPatient<IMetaPatient>();
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient->OpenNew(), S_OK);
        EXPECT_EQ(patient.As(personal), S_OK);
        // These strings own the memory that `info` points into, so they have to live until
        // PutPatientInfo has returned.
        Bstr first(p.first), middle(p.middle), last(p.last), id(p.id), line1(p.line1), line2(p.line2), city(p.city),
            state(p.state), postal(p.postal), country(p.country);
        // Zeroed, so the fields not filled in below, the identifier among them, go in as 0.
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszMiddleInitial = middle.Get();
        info.pszLastName = last.Get();
        info.dtDateOfBirth = p.born;
        info.pszPatientID = id.Get();
        info.pszAddrLine1 = line1.Get();
        info.pszAddrLine2 = line2.Get();
        info.pszCity = city.Get();
        info.pszStateOrProv = state.Get();
        info.pszPostalCode = postal.Get();
        info.pszCountry = country.Get();
        EXPECT_EQ(personal->PutPatientInfo(&info), S_OK);
        EXPECT_EQ(patient->Save(), S_OK);
        // `info` never receives the identifier, so the record is read back from the object after
        // Save to learn it.
        CPatientInfoHolder stored;
        EXPECT_EQ(personal->GetPatientInfo(&stored.Get()), S_OK);
        return stored->orvyPatientID;
    }
    std::uint32_t StorePatient(const char* first, const char* last, DATE born)
    {
        // The shorthand stores an empty middle initial and leaves the identifier text and the
        // address empty.
        return StorePatient(Patient{first, "", last, born});
    }

    // The stored last name of patient `id`; empty for 0.
    std::string LastNameOf(std::uint32_t id)
    {
        // GetSelectedPatient gives 0 when nothing is selected, and 0 is no stored patient, so the
        // store is not asked.
        if (id == 0) return {};
        auto all = Create<IAllPatients>(CLSID_CoAllPatients);
        CPatientInfoHolder info;
        // The record works both ways: the identifier set here tells the store whom to look up, and
        // the other fields come back in the same record.
        info->orvyPatientID = id;
        EXPECT_EQ(all->GetPatientInfo(&info.Get()), S_OK);
        return BstrToUtf8(info->pszLastName);
    }

    // Opens patient `id` in a document shown by the main window's active
    // view, as navigation leaves it once a patient is chosen.
    void OpenInMainWindow(std::uint32_t id)
    {
        // Call TearDownMainWindow before calling this a second time, as the tests with several
        // cases do, so that the old frame goes before the document it shows.
        app = std::make_unique<platform::ui::CWinApp>();
        document = std::make_unique<CDocPatient>(&context);
        // The unique_ptr owns the document, and a test still counts the document's views after the
        // last one was closed, so the document must not delete itself at that point.
        document->SetAutoDelete(false);
        document->OpenDocument(id);
        frame = std::make_unique<CFrameOrvia>(&context);
        // The list is given only the context, so this pointer is its way to the main window. It
        // has to be set before DoModal for the list to find the open patient.
        context.pMainFrame = frame.get();
        // The frame takes over the view, but the document is lent by raw pointer and stays with
        // the fixture.
        frame->ActivateView(frame->CreateView(std::make_unique<NoDrawView>(), document.get()));
        // A title with a patient's name in it, so that a test can see it replaced once that
        // patient is deleted.
        frame->setWindowTitle("Ann Adams - Beacon");
        app->SetMainWnd(frame.get());
    }
    void TearDownMainWindow()
    {
        // The context lets go of the frame before the frame is destroyed. Then the frame goes
        // before its document, and the application last. Every step does nothing when its object
        // is already gone, so a test may call this itself and TearDown may follow.
        context.pMainFrame = nullptr;
        frame.reset();
        document.reset();
        app.reset();
    }
    void TearDown() override
    {
        // The window and the document were made on the base fixture's context, so they go before
        // the base tears down.
        TearDownMainWindow();
        PhysicianFixture::TearDown();
    }

    // The rows of patient `id` left in the tables that hold patients' data.
    std::string RowsOfPatient(std::uint32_t id)
    {
        // Asks the database's own schema which tables have an InternalPatientID column, so a table
        // added later is searched without a change here. The names come back as one text joined by
        // commas.
        const std::string tables = Scalar("SELECT group_concat(m.name) FROM sqlite_master m, "
                                          "pragma_table_info(m.name) c WHERE m.type = 'table' AND "
                                          "c.name = 'InternalPatientID'");
        std::string left;
        std::size_t start = 0;
        while (start < tables.size()) {
            // With "A,B" the first pass finds the comma at 1, takes "A" and moves on to 2. The
            // second finds no comma, is cut to the length 3, takes "B" and moves on to 4, which
            // ends the loop. An empty list of tables never enters it.
            const std::size_t end = std::min(tables.find(',', start), tables.size());
            const std::string table = tables.substr(start, end - start);
            const std::string rows = Scalar("SELECT COUNT(*) FROM " + Quoted(table) +
                                            " WHERE InternalPatientID = " + std::to_string(id));
            // Only tables that still hold rows are named, each with its count, so "" means that
            // nothing is left and a failing test shows where the rest is.
            if (rows != "0") left += table + ":" + rows + " ";
            start = end + 1;
        }
        return left;
    }

    // The database's content as one text, compared before and after a step that must not change
    // it.
    std::string Stored() { return beacon_testing::DatabaseSnapshot(Database()); }

    // These three stay null until OpenInMainWindow runs. Members are destroyed in reverse order of
    // declaration, so this order also takes the frame down before the document and the application
    // last.
    std::unique_ptr<platform::ui::CWinApp> app;
    std::unique_ptr<CDocPatient> document;
    std::unique_ptr<CFrameOrvia> frame; // goes before the document it shows
};

// ---- results ---------------------------------------------------------------

// What the user does in the list.
enum class Step {
    // The rows are counted as the grid counts them, from 1. Steps that need a second or third row
    // belong in cases that store that many patients.
    SelectSecond, DoubleClickThird, NewAccepted, NewCancelled, Open, Cancel, CloseWindow, OpenByEnter,
    SearchEv,     // types "Ev" into the search edit
    EnterInSearch, EnterOnRow, Escape,
};

struct ListCase {
    const char* name;
    int stored;       // Adams, Clark, Evans: the first `stored` of them
    bool patientOpen; // Adams is open in the main window
    // All steps run within one DoModal, and the last one has to end the dialog. In
    // "EmptyCancelEndsTheProgram" the click on Open does nothing because Open is off, and Cancel
    // then ends it.
    std::vector<Step> steps;
    int result;
    const char* selected;          // the selected patient's last name; "" none
    std::vector<std::string> rows; // the rows' last names afterwards
    // Read when the list opens, before the first step.
    const char* cancelCaption;
};

// googletest finds this by argument-dependent lookup and prints the case's name in its messages.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PatientListResult : public PatientList, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PatientListResult, EndsWithTheChoiceAndItsPatient)
{
    const ListCase& c = GetParam();
    const char* names[] = {"Adams", "Clark", "Evans"};
    std::vector<std::uint32_t> ids;
    // The names are already in alphabetical order, so names[0] is row 1 of the list. The birth
    // years run 1970, 1971, 1972.
    for (int i = 0; i < c.stored; ++i) ids.push_back(StorePatient("Ann", names[i], MakeDate(1970 + i, 1, 2)));
    // Opening a patient needs at least one stored one; at() throws if a case asks for it with
    // none.
    if (c.patientOpen) OpenInMainWindow(ids.at(0));

    std::string caption;
    // Starts as true so that the cases without patients, which expect false, fail if the handler
    // below never ran.
    bool openEnabledAtStart = true;
    // The handler runs while the list is up, inside DoModal. Results are carried out in captured
    // variables and mostly compared after the list has ended.
    answers->Push([&](QDialog& dialog) {
        caption = Caption(dialog, L::IDC_CANCEL);
        openEnabledAtStart = patient_dialogs::IsControlEnabled(*Control(dialog, L::IDC_OPEN));
        for (Step step : c.steps) {
            switch (step) {
            case Step::SelectSecond: platform::grid::grid_testing::ClickCell(*Grid(dialog), 2, 1); break;
            case Step::DoubleClickThird:
                // A double click starts as a click.
                platform::grid::grid_testing::ClickCell(*Grid(dialog), 3, 1);
                platform::grid::grid_testing::ClickCell(*Grid(dialog), 3, 1, Qt::LeftButton, {}, true);
                break;
            case Step::NewAccepted:
                // The answer for the nested sheet has to be waiting before the click, because the
                // click returns only after the sheet has closed.
                answers->Push(patient_testing::EnterNewPatient("Bo", "Baker", MakeDate(1985, 6, 7)));
                Click(dialog, L::IDC_ADD);
                break;
            case Step::NewCancelled:
                answers->Push(patient_testing::EnterNewPatient("", "", 0, false));
                Click(dialog, L::IDC_ADD);
                break;
            case Step::Open: Click(dialog, L::IDC_OPEN); break;
            case Step::Cancel: Click(dialog, L::IDC_CANCEL); break;
            case Step::CloseWindow: dialog.close(); break;
            case Step::OpenByEnter: {
                Activate(dialog);
                QWidget* open = Control(dialog, L::IDC_OPEN)->ControlWidget();
                open->setFocus();
                QTest::keyClick(open, Qt::Key_Return);
                break;
            }
            case Step::SearchEv:
            // Both search steps focus the edit first. "Ev" selects Evans, the first name at or
            // after it, and Enter in the edit then opens the selected patient.
            case Step::EnterInSearch: {
                Activate(dialog);
                QWidget* search = Control(dialog, L::IDC_SEARCH)->ControlWidget();
                search->setFocus();
                if (step == Step::SearchEv)
                    QTest::keyClicks(search, "Ev");
                else
                    QTest::keyClick(search, Qt::Key_Return);
                break;
            }
            case Step::EnterOnRow:
            case Step::Escape: {
                Activate(dialog);
                Grid(dialog)->setFocus();
                // The key goes to the widget that has the focus after the grid was given it, which
                // may be one inside the grid.
                QTest::keyClick(QApplication::focusWidget(), step == Step::Escape ? Qt::Key_Escape : Qt::Key_Return);
                break;
            }
            }
        }
    });

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), c.result);

    // No dialog came up without an answer ready for it, and no answer was left unused; either
    // would mean that a step opened more or fewer dialogs than the case expects.
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Waiting(), 0u);
    EXPECT_EQ(caption, c.cancelCaption);
    // With patients stored the list selects a row as it opens, so Open is on from the start; with
    // none there is nothing to open.
    EXPECT_EQ(openEnabledAtStart, c.stored > 0);
    // The selection outlives the dialog and does not depend on how it ended: after Cancel it still
    // names the row that was selected.
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), c.selected);
    // The list object still has its controls after DoModal has returned, so its grid can be read
    // here.
    EXPECT_EQ(LastNames(*Grid(list)), c.rows);
    EXPECT_EQ(ErrorLog(), "");
}

using S = Step;
// clang-format off
const ListCase kListCases[] = {
    {"EmptyCancelEndsTheProgram", 0, false, {S::Open, S::Cancel}, kEnd, "", {}, "Exit"},
    {"EmptyNewThenOpen", 0, false, {S::NewAccepted, S::Open}, kOpen, "Baker", {"Baker"}, "Exit"},
    {"EmptyNewCancelledMakesNoPatient", 0, false, {S::NewCancelled, S::Cancel}, kEnd, "", {}, "Exit"},
    {"OneOpensTheFirstRow", 1, false, {S::Open}, kOpen, "Adams", {"Adams"}, "Exit"},
    {"OneCancelEndsTheProgram", 1, false, {S::Cancel}, kEnd, "Adams", {"Adams"}, "Exit"},
    {"OneOpenCancelIsCancel", 1, true, {S::Cancel}, IDCANCEL, "Adams", {"Adams"}, "Cancel"},
    {"SeveralOpenTheSecond", 3, false, {S::SelectSecond, S::Open}, kOpen, "Clark", {"Adams", "Clark", "Evans"}, "Exit"},
    {"SeveralDoubleClickOpens", 3, true, {S::DoubleClickThird}, kOpen, "Evans", {"Adams", "Clark", "Evans"}, "Cancel"},
    {"EnterOnOpenOpens", 3, true, {S::SelectSecond, S::OpenByEnter}, kOpen, "Clark", {"Adams", "Clark", "Evans"},
     "Cancel"},
    {"EnterInTheSearchOpensTheFound", 3, true, {S::SearchEv, S::EnterInSearch}, kOpen, "Evans",
     {"Adams", "Clark", "Evans"}, "Cancel"},
    {"EnterOnARowOpensIt", 3, false, {S::SelectSecond, S::EnterOnRow}, kOpen, "Clark", {"Adams", "Clark", "Evans"},
     "Exit"},
    {"EscapeIsCancelWithAPatientOpen", 3, true, {S::SelectSecond, S::Escape}, IDCANCEL, "Clark",
     {"Adams", "Clark", "Evans"}, "Cancel"},
    {"EscapeIsCancelWithoutOne", 1, false, {S::Escape}, kEnd, "Adams", {"Adams"}, "Exit"},
    {"SeveralNewIsListedInPlaceAndSelected", 3, true, {S::NewAccepted, S::Open}, kOpen, "Baker",
     {"Adams", "Baker", "Clark", "Evans"}, "Cancel"},
    {"SeveralNewCancelledKeepsTheList", 3, true, {S::SelectSecond, S::NewCancelled, S::Cancel}, IDCANCEL, "Clark",
     {"Adams", "Clark", "Evans"}, "Cancel"},
    {"ClosingTheWindowIsCancelWithAPatientOpen", 3, true, {S::CloseWindow}, IDCANCEL, "Adams",
     {"Adams", "Clark", "Evans"}, "Cancel"},
    {"ClosingTheWindowIsCancelWithoutOne", 3, false, {S::CloseWindow}, kEnd, "Adams", {"Adams", "Clark", "Evans"}, "Exit"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Each, PatientListResult, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each run looks again at whether a patient is open: the cancel button says
// so, and its result follows.
TEST_F(PatientList, EachRunTakesTheOpenPatientAnew)
{
    const std::uint32_t id = StorePatient("Ann", "Adams", MakeDate(1970, 1, 2));
    std::vector<std::string> captions;
    auto cancel = [&](QDialog& dialog) {
        captions.push_back(Caption(dialog, L::IDC_CANCEL));
        Click(dialog, L::IDC_CANCEL);
    };
    // One answer for each of the two runs. Both runs use the same list object, which is what makes
    // this test differ from two separate lists.
    answers->Push(cancel);
    answers->Push(cancel);

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kEnd);
    // Opened between the runs, so only a list that looks again on its second run can show "Cancel"
    // and return IDCANCEL.
    OpenInMainWindow(id);
    EXPECT_EQ(list.DoModal(), IDCANCEL);

    EXPECT_EQ(captions, (std::vector<std::string>{"Exit", "Cancel"}));
    // One row, not two: the second run fills the grid anew instead of adding to the rows of the
    // first.
    EXPECT_EQ(LastNames(*Grid(list)), std::vector<std::string>{"Adams"});
}

// The keyboard starts on the list; Tab goes on to New, then Open.
TEST_F(PatientList, TabFromTheListReachesNewThenOpen)
{
    // The empty turn has to come first: the patient stored for the second turn is not removed, so
    // the other order would leave no empty list to test.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty);
        if (!empty) StorePatient("Ann", "Adams", MakeDate(1970, 1, 1));
        std::vector<std::string> stops;
        answers->Push([&](QDialog& dialog) {
            Activate(dialog);
            // Names the place of the focus: "list" for the grid, a control's number for the
            // controls listed, and "elsewhere" for anything else, so a wrong stop shows in the
            // failure message.
            auto where = [&dialog] {
                if (HasFocusIn(Grid(dialog))) return std::string("list");
                for (int id : {L::IDC_SEARCH, L::IDC_ADD, L::IDC_OPEN, L::IDC_EDIT, L::IDC_CANCEL})
                    if (HasFocusIn(Control(dialog, id))) return std::to_string(id);
                return std::string("elsewhere");
            };
            // Three stops are noted: where the keyboard starts, and where it is after each of two
            // Tabs.
            stops.push_back(where());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.push_back(where());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.push_back(where());
            Click(dialog, L::IDC_CANCEL);
        });
        CDlgPatientList list(&context, nullptr);
        list.DoModal();
        // Open is off without patients: Tab passes it by.
        EXPECT_EQ(stops, (std::vector<std::string>{"list", "1148", empty ? "1449" : "1448"}));
    }
}

// ---- order -------------------------------------------------------------------

// Names compare in the application locale without regard to case or
// character width; equal names go by
// date of birth, earlier first, and equal patients keep the order they were
// stored in. A patient without a date of birth shows an empty date.
TEST_F(PatientList, RowsAreSortedByNameThenDateOfBirth)
{
    // Stored out of order, with the last name of the sorted list first, so that a list left in the
    // order of storing fails.
    StorePatient("Ann", "Zeta", MakeDate(1970, 3, 4));
    StorePatient("Bo", "Ångström", MakeDate(1980, 1, 1));
    StorePatient("bo", "ÅNGSTRÖM", MakeDate(1960, 1, 1));
    StorePatient("Cy", "Ｄｏｅ", MakeDate(1990, 5, 6));
    StorePatient("Ann", "Doe", 0.0);
    // Tells which field counts first: this patient is older than the other Cy Doe, born 1950
    // against 1990, yet comes after him below, because an empty middle initial sorts before "Q"
    // and the date is not reached.
    StorePatient(Patient{"Cy", "Q", "doe", MakeDate(1950, 5, 6)});
    StorePatient("Émile", "Doe", MakeDate(1940, 1, 1));
    // The store refuses a second patient of the same names and birth date,
    // so two are given the first one's date behind its back.
    StorePatient("Di", "Kim", MakeDate(1975, 7, 7));
    // Stored with birth dates of their own, 1976 and 1977, so the store takes them; the update
    // below then gives all three Kims the same date.
    const std::uint32_t upper = StorePatient("DI", "KIM", MakeDate(1976, 7, 7));
    const std::uint32_t wide = StorePatient("ｄｉ", "kim", MakeDate(1977, 7, 7));
    // std::to_string writes six decimals, which loses nothing here because a date without a time
    // of day is a whole number of days.
    for (std::uint32_t id : {upper, wide})
        Execute("UPDATE PATIENT SET DateOfBirth = " + std::to_string(MakeDate(1975, 7, 7)) +
                " WHERE InternalPatientID = " + std::to_string(id));
    answers->Push(ModalAnswers::EndWith(IDCANCEL));

    CDlgPatientList list(&context, nullptr);
    list.DoModal();

    // The cells are compared as the row store holds them, with the original case and width: the
    // sort may ignore these, but the list must still show each name as it was typed in.
    const CListBoxRowStore& rows = Grid(list)->Store();
    std::vector<std::vector<std::string>> shown;
    for (std::size_t i = 0; i < rows.size(); ++i) shown.push_back(rows.at(i).cells);
    // Accented letters sort with their base letter, as the locale has it.
    const std::vector<std::vector<std::string>> names = {
        {"ÅNGSTRÖM", "bo", ""}, {"Ångström", "Bo", ""}, {"Doe", "Ann", ""}, {"Ｄｏｅ", "Cy", ""}, {"doe", "Cy", "Q"},
        {"Doe", "Émile", ""},   {"Kim", "Di", ""},      {"KIM", "DI", ""},  {"kim", "ｄｉ", ""},   {"Zeta", "Ann", ""},
    };
    // Runs parallel to `names`; "" is the patient without a date. Only the year is looked for, so
    // the test does not depend on how the rest of the date is written.
    const char* years[] = {"1960", "1980", "", "1990", "1950", "1940", "1975", "1975", "1975", "1970"};
    // An ASSERT, since the loop below indexes `shown` by the positions of `names`.
    ASSERT_EQ(shown.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Last name, first name, middle initial and date of birth.
        ASSERT_EQ(shown[i].size(), 4u) << i;
        EXPECT_EQ(std::vector<std::string>(shown[i].begin(), shown[i].begin() + 3), names[i]) << i;
        if (*years[i] == '\0')
            EXPECT_EQ(shown[i][3], "") << i;
        else
            EXPECT_NE(shown[i][3].find(years[i]), std::string::npos) << shown[i][3];
    }
    // With no patient open the list selects the first row as sorted, not the first patient stored,
    // who is Zeta.
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "ÅNGSTRÖM");
}

// ---- search ------------------------------------------------------------------

struct SearchCase {
    const char* typed;
    const char* selected; // the row's last name
};

// Typing selects the first last name sorting at or after the text (case and
// width ignored), the last row past every name; leaving the edit puts the
// selected last name in it.
TEST_F(PatientList, TypedLettersSelectTheFirstNameAtOrAfterThem)
{
    for (const char* name : {"Adams", "Baker", "Brown", "Clark", "Evans"}) StorePatient("Ann", name, MakeDate(1970, 1, 1));
    // "bz" comes after Brown and before Clark, so Clark is taken. No name starts with "d", so
    // Evans is next. "zz" is past Evans, and the last row stays the choice. "BR" and the
    // full-width letters must find what "br" finds.
    const SearchCase cases[] = {{"b", "Baker"},  {"br", "Brown"}, {"BR", "Brown"}, {"ｂｒ", "Brown"},
                                {"bz", "Clark"}, {"d", "Evans"},  {"zz", "Evans"}, {"a", "Adams"}};
    answers->Push([&](QDialog& dialog) {
        Activate(dialog);
        ControlSite* search = Control(dialog, L::IDC_SEARCH);
        for (const SearchCase& c : cases) {
            SCOPED_TRACE(c.typed);
            // Emptied before each case, as the typed letters join what already stands in the edit:
            // "br" after "b" would otherwise read "bbr".
            patient_dialogs::SetEditText(*search, "");
            Type(search, c.typed);
            EXPECT_EQ(SelectedName(*Grid(dialog)), c.selected);
            // The details follow the selection while letters are still being typed, without the
            // edit being left first.
            EXPECT_EQ(Caption(dialog, L::IDC_NAME), std::string("Ann ") + c.selected);
            EXPECT_EQ(SearchText(dialog), c.typed); // kept while typing
        }
        patient_dialogs::SetEditText(*search, "");
        Type(search, "b");
        EXPECT_EQ(SearchText(dialog), "b");
        // Giving the grid the focus is what leaves the edit here: "b" had selected Baker, and the
        // full name now replaces the letter.
        Grid(dialog)->setFocus();
        EXPECT_EQ(SearchText(dialog), "Baker");
        // Choosing a row while the edit is left shows its name there.
        platform::grid::grid_testing::ClickCell(*Grid(dialog), 4, 1);
        EXPECT_EQ(SearchText(dialog), "Clark");
        Click(dialog, L::IDC_OPEN);
    });
    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kOpen);
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Clark");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// ---- details -----------------------------------------------------------------

struct DetailsCase {
    const char* name;
    Patient patient;
    // 1423, 1430, 1431 and the four address lines
    std::vector<std::string> texts;
};

void PrintTo(const DetailsCase& c, std::ostream* os) { *os << c.name; }

class PatientDetails : public PatientList, public ::testing::WithParamInterface<DetailsCase> {};

TEST_P(PatientDetails, ShowTheSelectedPatientSkippingEmptyLines)
{
    StorePatient(GetParam().patient);
    std::vector<std::string> texts;
    answers->Push([&](QDialog& dialog) {
        // The four address lines have consecutive numbers starting at IDC_ADDRESS1. The casts give
        // the braced list one type, and the order here is the order of DetailsCase::texts.
        for (int id : {int(L::IDC_NAME), int(L::IDC_PATIENT_ID), int(L::IDC_DATE_OF_BIRTH), L::IDC_ADDRESS1 + 0,
                       L::IDC_ADDRESS1 + 1, L::IDC_ADDRESS1 + 2, L::IDC_ADDRESS1 + 3})
            texts.push_back(Caption(dialog, id));
        Click(dialog, L::IDC_CANCEL);
    });
    CDlgPatientList list(&context, nullptr);
    list.DoModal();
    // Empty lines move to the end: without a second street line the city line stands in second
    // place. Without a city its line is "IL 62701", with no comma, and with no city, state or
    // postal code it drops out. The middle initial "Q" gains a full stop in the name, and an empty
    // one leaves a single space, as in "Ann Adams".
    EXPECT_EQ(texts, GetParam().texts);
}

// The third of February 1971, which the list shows month first as 2/3/1971.
const DATE kBorn = MakeDate(1971, 2, 3);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PatientDetails,
    ::testing::Values(
        DetailsCase{"FullAddress",
                    {"Ann", "Q", "Adams", kBorn, "ID-7", "1 High St", "Flat 2", "Springfield", "IL", "62701", "USA"},
                    {"Ann Q. Adams", "ID-7", "2/3/1971", "1 High St", "Flat 2", "Springfield, IL 62701", "USA"}},
        DetailsCase{"NoMiddleInitialNoSecondLine",
                    {"Ann", "", "Adams", kBorn, "", "1 High St", "", "Springfield", "IL", "62701", ""},
                    {"Ann Adams", "", "2/3/1971", "1 High St", "Springfield, IL 62701", "", ""}},
        DetailsCase{"NoCity",
                    {"Ann", "", "Adams", kBorn, "", "", "", "", "IL", "62701", "USA"},
                    {"Ann Adams", "", "2/3/1971", "IL 62701", "USA", "", ""}},
        DetailsCase{"NoCityStateOrPostalCode",
                    {"Ann", "", "Adams", kBorn, "", "", "", "", "", "", "USA"},
                    {"Ann Adams", "", "2/3/1971", "USA", "", "", ""}},
        DetailsCase{"NoAddressNoBirthDate",
                    {"Ann", "", "Adams", 0.0, "X", "", "", "", "", "", ""},
                    {"Ann Adams", "X", "", "", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- state without a selection ----------------------------------------------------

struct NoSelectionCase {
    const char* name;
    // Leaves the list without a selected patient, the focus on Delete before.
    std::function<void(QDialog&, ModalAnswers&)> act;
    int focus; // the control that has the focus afterwards
};

// With no patient selected Open, Edit and Delete and their menu items are
// off and the focus leaves for New; a selection turns them on again.
TEST_F(PatientList, WithoutASelectionOpenEditAndDeleteAreOff)
{
    // The two ways lead to different places: after the Ctrl click the focus is in the grid that
    // was clicked, and after the deletion it must be on New, because Delete has just been switched
    // off under it.
    const NoSelectionCase cases[] = {
        {"CtrlClickDeselects",
         [](QDialog& dialog, ModalAnswers&) {
             // Row 1 is already selected when the list opens, so a click with Ctrl takes the
             // selection away instead of making one.
             platform::grid::grid_testing::ClickCell(*Grid(dialog), 1, 1, Qt::LeftButton, Qt::ControlModifier);
         },
         L::IDC_GRID},
        {"DeletingTheOnlyPatient",
         [](QDialog& dialog, ModalAnswers& answers) {
             answers.Push(ModalAnswers::EndWith(CDlgOrvMessage::kYes));
             Click(dialog, L::IDC_DELETE);
         },
         L::IDC_ADD},
    };
    for (const NoSelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and each has to begin with exactly one patient.
        Execute("DELETE FROM PATIENT");
        StorePatient("Ann", "Adams", MakeDate(1970, 1, 1));
        std::map<int, bool> before, after;
        std::map<unsigned, bool> menuAfter;
        bool focusAfter = false;
        answers->Push([&](QDialog& dialog) {
            Activate(dialog);
            for (int id : {L::IDC_OPEN, L::IDC_EDIT, L::IDC_DELETE, L::IDC_ADD})
                before[id] = patient_dialogs::IsControlEnabled(*Control(dialog, id));
            // The focus is put on the button that is about to be switched off; a disabled control
            // cannot keep it, so the dialog has to find it another place.
            Control(dialog, L::IDC_DELETE)->ControlWidget()->setFocus();
            c.act(dialog, *answers);
            for (int id : {L::IDC_OPEN, L::IDC_EDIT, L::IDC_DELETE, L::IDC_ADD})
                after[id] = patient_dialogs::IsControlEnabled(*Control(dialog, id));
            // With no menu every entry counts as off, and the comparison below then fails on New,
            // which is expected to be on.
            QMenu* menu = Grid(dialog)->GetContextSubMenu();
            for (unsigned command : {unsigned(L::ID_ADD_PATIENT), unsigned(L::ID_EDIT_PATIENT),
                                     unsigned(L::ID_DELETE_PATIENT)})
                menuAfter[command] = menu && FindMenuCommand(*menu, command)->isEnabled();
            // The grid is looked up by its own helper, the buttons through their control sites.
            focusAfter = c.focus == L::IDC_GRID ? HasFocusIn(Grid(dialog)) : HasFocusIn(Control(dialog, c.focus));
            EXPECT_EQ(Caption(dialog, L::IDC_NAME), "");
            EXPECT_EQ(SearchText(dialog), "");
            Click(dialog, L::IDC_OPEN); // off: nothing happens
            Click(dialog, L::IDC_CANCEL);
        });
        CDlgPatientList list(&context, nullptr);
        // kEnd also shows that the click on Open did nothing; had it worked, the result would be
        // kOpen.
        EXPECT_EQ(list.DoModal(), kEnd);
        // The state before the step is checked too, otherwise buttons that are off all the time
        // would pass.
        EXPECT_EQ(before, (std::map<int, bool>{{L::IDC_OPEN, true}, {L::IDC_EDIT, true}, {L::IDC_DELETE, true},
                                               {L::IDC_ADD, true}}));
        EXPECT_EQ(after, (std::map<int, bool>{{L::IDC_OPEN, false}, {L::IDC_EDIT, false}, {L::IDC_DELETE, false},
                                              {L::IDC_ADD, true}}));
        EXPECT_EQ(menuAfter, (std::map<unsigned, bool>{{L::ID_ADD_PATIENT, true}, {L::ID_EDIT_PATIENT, false},
                                                       {L::ID_DELETE_PATIENT, false}}));
        EXPECT_TRUE(focusAfter);
        // 0 is the identifier that means no patient.
        EXPECT_EQ(list.GetSelectedPatient(), 0u);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// ---- edit --------------------------------------------------------------------------

// Edit runs the patient sheet on the selected patient (in the main window's
// document when that patient is open there); what OK stores re-sorts the
// patient, still selected; Cancel changes nothing.
TEST_F(PatientList, EditReSortsTheEditedPatient)
{
    struct Case {
        const char* name;
        bool openInMainWindow;
        bool byMenu;
        const char* newLast; // null: Cancel
        std::vector<std::string> rows;
    } cases[] = {
        {"OkMovesItUp", false, false, "Aaron", {"Aaron", "Adams", "Clark"}},
        {"TheOpenPatient", true, false, "Aaron", {"Aaron", "Adams", "Clark"}},
        {"FromTheMenu", false, true, "Zorn", {"Adams", "Clark", "Zorn"}},
        {"CancelKeepsIt", false, false, nullptr, {"Adams", "Clark", "Evans"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored and perhaps renamed, so the three names and their
        // row numbers are the same each time.
        Execute("DELETE FROM PATIENT");
        StorePatient("Ann", "Adams", MakeDate(1970, 1, 1));
        StorePatient("Ann", "Clark", MakeDate(1970, 1, 1));
        const std::uint32_t evans = StorePatient("Ann", "Evans", MakeDate(1970, 1, 1));
        if (c.openInMainWindow) OpenInMainWindow(evans);
        // Taken after the patients are stored and before the list runs, so that the case with
        // Cancel can show that nothing was written.
        const std::string before = Stored();
        std::vector<std::string> rows;
        std::string selected, sheetTitle;
        answers->Push([&](QDialog& dialog) {
            // Row 3 is Evans, the last of the three, so the new name "Aaron" has to carry the
            // patient to the top.
            platform::grid::grid_testing::ClickCell(*Grid(dialog), 3, 1);
            answers->Push([&](QDialog& sheet) {
                // Read as the sheet opens, before the name is changed, which is why every case
                // expects Evans in the title.
                sheetTitle = sheet.windowTitle().toStdString();
                if (c.newLast) {
                    patient_dialogs::SetEditText(*Control(sheet, CDlgPatientGenProp::IDC_LAST_NAME), c.newLast);
                    // OK and Cancel belong to the sheet's right panel, so they are looked up there
                    // and not on the sheet. The cast to a reference throws if the dialog that came
                    // up is not a property sheet.
                    Click(*dynamic_cast<COrvPropertySheetBase&>(sheet).GetRightPanel(), CPatientInfoButtonsRight::IDC_OK);
                } else {
                    Click(*dynamic_cast<COrvPropertySheetBase&>(sheet).GetRightPanel(), CPatientInfoButtonsRight::IDC_CANCEL);
                }
            });
            // A choice from the grid's menu reaches the dialog as the grid's command message, so
            // the test sends that message without opening the menu. Like the click, it returns
            // only after the sheet has closed, and the rows can be read right after it.
            if (c.byMenu)
                platform::ui::SendMessage(platform::ui::WindowHandle(&dialog), CGridWnd::kCommandMessage,
                                          L::ID_EDIT_PATIENT, 0);
            else
                Click(dialog, L::IDC_EDIT);
            rows = LastNames(*Grid(dialog));
            selected = SelectedName(*Grid(dialog));
            Click(dialog, L::IDC_OPEN);
        });
        CDlgPatientList list(&context, nullptr);
        EXPECT_EQ(list.DoModal(), kOpen);
        EXPECT_EQ(sheetTitle, "Patient Information - Ann Evans");
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(selected, c.newLast ? c.newLast : "Evans");
        // Compared by identifier, as the name may have changed; the selection must follow the
        // patient and not the row number.
        EXPECT_EQ(list.GetSelectedPatient(), evans);
        EXPECT_EQ(LastNameOf(evans), c.newLast ? c.newLast : "Evans");
        if (!c.newLast) {
            EXPECT_EQ(Stored(), before);
        }
        if (c.openInMainWindow) {
            // The main window's document holds what was stored.
            CPatientInfoHolder record;
            ComPtr<IPatient> personal;
            // Asks the document's own patient object and not the store: one still holding the
            // record from before the edit would answer "Evans". A case with the patient open
            // therefore needs a new last name, since null cannot be compared here.
            CDocPatient::IMetaPatientPtr open = document->GetMetaPatient();
            ASSERT_EQ(open.As(personal), S_OK);
            ASSERT_EQ(personal->GetPatientInfo(&record.Get()), S_OK);
            EXPECT_EQ(BstrToUtf8(record->pszLastName), c.newLast);
        }
        EXPECT_EQ(answers->Unanswered(), 0u);
        EXPECT_EQ(ErrorLog(), "");
        // The next case decides for itself whether a patient is open. Without a main window this
        // does nothing.
        TearDownMainWindow();
    }
}

// ---- delete ------------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    // Counted from 1, so it also picks the patient out of the three stored in alphabetical order.
    int row;     // the row selected before Delete
    int answer;  // to the question; kEnterAlone presses Enter on the button it opens on
    std::vector<std::string> rows;
    const char* selected;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

// A marker and no dialog result, so it has to differ from every value that a case uses as a real
// answer.
constexpr int kEnterAlone = -100;

class PatientDelete : public PatientList, public ::testing::WithParamInterface<DeleteCase> {};

// Only Yes deletes, and then the patient leaves no row anywhere; the row
// number stays selected, or the new last row when the last one went.
TEST_P(PatientDelete, OnlyYesDeletesThePatientAndAllTheirData)
{
    const DeleteCase& c = GetParam();
    const char* names[] = {"Adams", "Clark", "Evans"};
    std::vector<std::uint32_t> ids;
    for (const char* name : names) ids.push_back(StorePatient("Ann", name, MakeDate(1970, 1, 1)));
    // One physician shared by all three patients. The assignments give each patient data beyond
    // their own record, and the physician must outlive the deletion.
    const std::uint32_t doctor = Store({"Dr.", "Tom", "Baker"});
    for (std::uint32_t id : ids) {
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        ComPtr<IPatientPhysicians> physicians;
        ASSERT_EQ(patient.As(physicians), S_OK);
        ASSERT_EQ(physicians->AssignPhysician(doctor), S_OK);
        ASSERT_EQ(patient->Save(), S_OK);
    }
    const std::uint32_t chosen = ids.at(std::size_t(c.row - 1));
    // Without this a RowsOfPatient that finds nothing at all would make the check after the
    // deletion pass for no reason.
    ASSERT_NE(RowsOfPatient(chosen), "");
    const std::string before = Stored();
    std::vector<std::string> rows;
    std::string selected;
    answers->Push([&](QDialog& dialog) {
        platform::grid::grid_testing::ClickCell(*Grid(dialog), c.row, 1);
        // EndWith closes the question with a given result, whatever button has the focus. The key
        // press goes through the button that the question opens on, so it tests that default.
        answers->Push(c.answer == kEnterAlone ? beacon_testing::PressKey(Qt::Key_Return)
                                              : ModalAnswers::EndWith(c.answer));
        Click(dialog, L::IDC_DELETE);
        rows = LastNames(*Grid(dialog));
        // After Yes on row 2 of three, Evans moves up to row 2 and is selected. After Yes on row 3
        // only two rows are left, so row 2, Clark, is selected.
        selected = SelectedName(*Grid(dialog));
        Click(dialog, L::IDC_CANCEL);
    });
    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kEnd);
    const std::vector<std::uint32_t> asked = answers->RunIds();
    // Asked exactly once, whatever the answer was.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), L::MSG_CONFIRM_DELETE_PATIENT), 1);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(selected, c.selected);
    if (c.answer == CDlgOrvMessage::kYes) {
        EXPECT_EQ(RowsOfPatient(chosen), "");
        for (std::uint32_t id : ids) {
            if (id != chosen) {
                // The other patients must keep their rows, so a deletion that empties whole tables
                // fails here.
                EXPECT_NE(RowsOfPatient(id), "") << id;
            }
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PHYSICIAN"), "1");
    } else {
        EXPECT_EQ(Stored(), before);
    }
    EXPECT_EQ(ErrorLog(), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PatientDelete,
    ::testing::Values(
        DeleteCase{"No", 2, CDlgOrvMessage::kNo, {"Adams", "Clark", "Evans"}, "Clark"},
        DeleteCase{"QuestionClosed", 2, IDCANCEL, {"Adams", "Clark", "Evans"}, "Clark"},
        // The question opens on No: a hasty Enter deletes nothing.
        DeleteCase{"EnterAlone", 2, kEnterAlone, {"Adams", "Clark", "Evans"}, "Clark"},
        DeleteCase{"YesInTheMiddleKeepsTheRowNumber", 2, CDlgOrvMessage::kYes, {"Adams", "Evans"}, "Evans"},
        DeleteCase{"YesOnTheLastSelectsTheNewLast", 3, CDlgOrvMessage::kYes, {"Adams", "Clark"}, "Clark"},
        DeleteCase{"YesOnTheFirst", 1, CDlgOrvMessage::kYes, {"Clark", "Evans"}, "Clark"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct OpenPatientCase {
    int open; // 1-based row of the open patient; 0 none
    const char* selected;
    // The full name, expected in the details and in the question alike.
    const char* name;
};

class PatientListOpensOn : public PatientList, public ::testing::WithParamInterface<OpenPatientCase> {};

// The list opens on the patient open in the main window (on the first row
// when none is), and a Delete pressed at once asks about that patient by
// name and deletes that patient only.
TEST_P(PatientListOpensOn, ThatPatientAndDeleteNamesWhomItDeletes)
{
    const OpenPatientCase& c = GetParam();
    // Starts as all the names and becomes the expected rows further down, once the deleted one is
    // taken out.
    std::vector<std::string> left = {"Adams", "Clark", "Evans"};
    std::vector<std::uint32_t> ids;
    for (const std::string& name : left) ids.push_back(StorePatient("Ann", name.c_str(), MakeDate(1970, 1, 1)));
    if (c.open) OpenInMainWindow(ids.at(std::size_t(c.open - 1)));
    std::string atStart, search, details, question;
    std::vector<std::string> rows;
    answers->Push([&](QDialog& dialog) {
        // Everything is read before the first click, so it shows what the list chose by itself.
        atStart = SelectedName(*Grid(dialog));
        search = SearchText(dialog);
        details = Caption(dialog, L::IDC_NAME);
        // Takes the question's text before answering it; the answer ends the question, and the
        // click on Delete then returns.
        answers->Push([&](QDialog& asked) {
            question = Caption(asked, 206); // the message's text
            asked.done(CDlgOrvMessage::kYes);
        });
        Click(dialog, L::IDC_DELETE);
        rows = LastNames(*Grid(dialog));
        Click(dialog, L::IDC_CANCEL);
    });
    CDlgPatientList list(&context, nullptr);
    list.DoModal();
    EXPECT_EQ(atStart, c.selected);
    EXPECT_EQ(search, c.selected);
    EXPECT_EQ(details, c.name);
    EXPECT_EQ(question, std::string("All data of ") + c.name + " will be deleted. Do you want to continue?");
    // The selected name has to be one of the three: erasing what std::find did not find would be
    // undefined.
    left.erase(std::find(left.begin(), left.end(), std::string(c.selected)));
    EXPECT_EQ(rows, left);
    EXPECT_EQ(ErrorLog(), "");
}

// The selected name doubles as the test's name, and these have to be unique. A case with row 1
// open would select Adams as well and clash with the case where none is open.
INSTANTIATE_TEST_SUITE_P(Cases, PatientListOpensOn,
                         ::testing::Values(OpenPatientCase{0, "Adams", "Ann Adams"},
                                           OpenPatientCase{2, "Clark", "Ann Clark"},
                                           OpenPatientCase{3, "Evans", "Ann Evans"}),
                         [](const auto& info) { return std::string(info.param.selected); });

// Deleting the patient open in the main window turns Cancel into Exit and
// the main window's title into the one without a patient; Cancel then ends
// the program.
TEST_F(PatientList, DeletingTheOpenPatientMakesCancelEndTheProgram)
{
    const std::uint32_t adams = StorePatient("Ann", "Adams", MakeDate(1970, 1, 1));
    StorePatient("Ann", "Clark", MakeDate(1970, 1, 1));
    OpenInMainWindow(adams);
    std::vector<std::string> captions;
    std::string title;
    answers->Push([&](QDialog& dialog) {
        captions.push_back(Caption(dialog, L::IDC_CANCEL));
        answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kYes));
        Click(dialog, L::IDC_DELETE);
        captions.push_back(Caption(dialog, L::IDC_CANCEL));
        // Taken while the list is still up, so the title has to change with the deletion and not
        // only when the list ends.
        title = frame->windowTitle().toStdString();
        Click(dialog, L::IDC_CANCEL);
    });
    CDlgPatientList list(&context, nullptr);
    // The patient was open when the list came up, so a list that had settled its result at that
    // moment would return IDCANCEL.
    EXPECT_EQ(list.DoModal(), kEnd);
    EXPECT_EQ(captions, (std::vector<std::string>{"Cancel", "Exit"}));
    // The frame is now set to its default title to get the text to compare with; the title noted
    // earlier must already be the same.
    frame->SetDefaultTitle();
    EXPECT_EQ(title, frame->windowTitle().toStdString());
    EXPECT_EQ(title.find("Adams"), std::string::npos) << title;
    EXPECT_EQ(RowsOfPatient(adams), "");
}

// Deleting the patient open in the main window closes its views while the
// list is still up, as closing the patient does: nothing of the deleted
// patient stays on screen with its commands at hand.
TEST_F(PatientList, DeletingTheOpenPatientClosesItsViews)
{
    const std::uint32_t adams = StorePatient("Ann", "Adams", MakeDate(1970, 1, 1));
    StorePatient("Ann", "Clark", MakeDate(1970, 1, 1));
    struct Case {
        const char* name;
        int row; // of the deleted patient, in the list sorted by name
        bool viewsStay;
    };
    // The order counts: the first case deletes Clark in row 2 and leaves Adams, whom the second
    // case opens again and then deletes as row 1. The other way round there would be no Adams left
    // to open.
    for (const Case& c : {Case{"another patient", 2, true}, Case{"the open patient", 1, false}}) {
        SCOPED_TRACE(c.name);
        OpenInMainWindow(adams);
        bool active = false;
        std::size_t views = 0;
        answers->Push([&](QDialog& dialog) {
            CListBoxGrid* grid = Grid(dialog);
            ASSERT_NE(grid, nullptr);
            platform::grid::grid_testing::ClickCell(*grid, c.row, 1);
            answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kYes));
            Click(dialog, L::IDC_DELETE);
            // Both are read before Cancel, so the views must have closed during the deletion and
            // not at the end of the list.
            active = frame->GetActiveView() != nullptr;
            views = document->GetViews().size();
            Click(dialog, L::IDC_CANCEL);
        });
        CDlgPatientList list(&context, nullptr);
        list.DoModal();
        EXPECT_EQ(active, c.viewsStay);
        EXPECT_EQ(views, c.viewsStay ? 1u : 0u);
        TearDownMainWindow();
    }
}

// ---- failures ----------------------------------------------------------------------

// Without the patient store the list cannot be made: the failure is logged
// and the list ends as Cancel would, without showing.
TEST_F(PatientList, AListThatCannotBeReadIsLoggedAndEndsAsCancel)
{
    StorePatient("Ann", "Adams", MakeDate(1970, 1, 1));
    // Unregistering the server leaves its classes impossible to create by class identifier, so the
    // list cannot get at the patients. The patient had to be stored before this.
    auto unregisterServer = server.Function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kEnd);
    // No dialog ran, so the failure ended the list before it was shown. The result is kEnd because
    // no patient is open.
    EXPECT_TRUE(answers->Titles().empty());
    EXPECT_EQ(list.GetSelectedPatient(), 0u);
    EXPECT_NE(ErrorLog().find("_com_error in CDlgPatientList::OnInitDialog"), std::string::npos) << ErrorLog();
}

// A stored patient whose row cannot be read (a date of birth stored as
// text) is left out; the others are listed and can be opened, and the user
// is told how many were left out.
TEST_F(PatientList, ARowThatCannotBeReadIsLeftOutAndCounted)
{
    StorePatient("Ann", "Adams", MakeDate(1970, 1, 2));
    const std::uint32_t damaged = StorePatient("Bo", "Brown", MakeDate(1971, 1, 2));
    StorePatient("Cy", "Clark", MakeDate(1972, 1, 2));
    // SQLite keeps a text that is not a number as text even in a column meant for numbers, so the
    // row stays in the table with a date that cannot be read as one.
    Execute("UPDATE PATIENT SET DateOfBirth = '2 Jan 1971' WHERE InternalPatientID = " + std::to_string(damaged));
    // The message about the rows left out comes up first, so its answer is queued ahead of the
    // list's handler.
    answers->Push(ModalAnswers::EndWith(3));
    std::vector<std::string> rows;
    answers->Push([&](QDialog& dialog) {
        rows = LastNames(*Grid(dialog));
        // With Brown left out, row 2 is Clark; the choice must still lead to Clark's identifier.
        platform::grid::grid_testing::ClickCell(*Grid(dialog), 2, 1);
        Click(dialog, L::IDC_OPEN);
    });

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kOpen);

    ASSERT_FALSE(answers->Runs().empty());
    EXPECT_EQ(answers->Runs().front().id, L::MSG_PATIENTS_UNREADABLE);
    // The number of patients left out, as the text put into the message.
    EXPECT_EQ(answers->Runs().front().inserts, std::vector<std::string>{"1"});
    EXPECT_EQ(rows, (std::vector<std::string>{"Adams", "Clark"}));
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Clark");
    // The log names the damaged patient by identifier, so the row can be found in the database.
    EXPECT_NE(ErrorLog().find("InternalPatientID: " + std::to_string(damaged)), std::string::npos) << ErrorLog();
}

// A step whose store call fails is logged; the list, the selection and the
// database stay as they were.
TEST_F(PatientList, AFailingStoreCallIsLoggedAndChangesNothing)
{
    struct Case {
        const char* name;
        const char* trigger; // makes the database refuse
        std::function<void(QDialog&, ModalAnswers&)> act;
        const char* logged;
        std::uint32_t told; // the message shown after the question, 0 for none
    } cases[] = {
        {"Delete",
         "CREATE TRIGGER refuse BEFORE DELETE ON PATIENT BEGIN SELECT RAISE(ABORT, 'database is locked'); END",
         [](QDialog& dialog, ModalAnswers& answers) {
             // Answers are used in the order they were pushed: Yes goes to the question, kContinue
             // to the message that the change was not stored.
             answers.Push(ModalAnswers::EndWith(CDlgOrvMessage::kYes));
             answers.Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
             Click(dialog, L::IDC_DELETE);
         },
         "_com_error in CDlgPatientList::OnClickDelete", not_stored::MSG_CHANGE_NOT_STORED},
        {"AddWithoutTheSystemStore", nullptr,
         [this](QDialog& dialog, ModalAnswers&) {
             // Only the system store goes; the patient store still works, so the list opens and
             // only New fails. Nothing in this test registers it again, so a case placed after
             // this one would run without it too.
             auto unregisterSystem = systemServer.Function<DllUnregisterServerFn>("DllUnregisterServer");
             ASSERT_NE(unregisterSystem, nullptr);
             ASSERT_EQ(unregisterSystem(), S_OK);
             Click(dialog, L::IDC_ADD);
         },
         "_com_error in CDlgPatientList::OnClickAdd", 0},
    };
    StorePatient("Ann", "Adams", MakeDate(1970, 1, 2));
    StorePatient("Cy", "Clark", MakeDate(1971, 1, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trigger) Execute(c.trigger);
        // Taken with the trigger already in place, so creating it cannot count as a change.
        const std::string before = Stored();
        std::vector<std::string> rows;
        answers->Push([&](QDialog& dialog) {
            platform::grid::grid_testing::ClickCell(*Grid(dialog), 2, 1);
            c.act(dialog, *answers);
            rows = LastNames(*Grid(dialog));
            // Open must still work after the failure, and on the same patient, Clark in row 2.
            Click(dialog, L::IDC_OPEN);
        });
        CDlgPatientList list(&context, nullptr);
        EXPECT_EQ(list.DoModal(), kOpen);
        EXPECT_EQ(rows, (std::vector<std::string>{"Adams", "Clark"}));
        EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Clark");
        EXPECT_EQ(Stored(), before);
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << ErrorLog();
        const std::vector<std::uint32_t> shown = answers->RunIds();
        if (c.told) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), c.told), shown.end());
        }
        EXPECT_EQ(answers->Waiting(), 0u);
        // The trigger would otherwise go on refusing deletions in later cases.
        if (c.trigger) Execute("DROP TRIGGER refuse");
    }
}

// Help opens the list's own topic.
TEST_F(PatientList, HelpOpensTheListsTopic)
{
    // Has to exist before the click, so that the request for help is recorded.
    platform::help::HelpRecorder recorder;
    answers->Push([](QDialog& dialog) {
        Click(dialog, L::IDC_HELP);
        Click(dialog, L::IDC_CANCEL);
    });
    CDlgPatientList list(&context, nullptr);
    list.DoModal();
    ASSERT_EQ(recorder.Calls().size(), 1u);
    // The topic's number is the dialog's own number raised by 0x20000.
    EXPECT_EQ(recorder.Calls()[0].context, 0x20000u + L::IDD);
}

// ---- texts and painting ----------------------------------------------------------------

// The width of the ink a control painted; 0 when it painted nothing but its background.
int InkWidth(QWidget* control)
{
    const QImage shot = control->grab().toImage();
    // The pixel at (2, 2) is taken as the background, so nothing may be painted on that spot. The
    // edges are left out so that a border does not count as ink: in a control of 100 by 20 pixels,
    // columns 2 to 96 and rows 2 to 16 are searched.
    return beacon_testing::InkBox(shot, shot.rect().adjusted(2, 2, -3, -3), shot.pixel(2, 2)).width();
}

// What the list paints: the column titles of the satellite, the rows in
// their order with the selected one in the selection colours, the details
// of the selected patient, and the cancel button's caption.
TEST_F(PatientList, TheListPaintsTitlesRowsDetailsAndTheCancelCaption)
{
    // Sorts before Baker, as the accent does not count, and so is row 1. She has an address line
    // and Baker has none, which the two address widths below rely on.
    StorePatient(Patient{"Eva", "", "Ärger", MakeDate(1971, 2, 3), "", "1 High St"});
    StorePatient("Tom", "Baker", MakeDate(1980, 5, 6));
    std::map<std::string, int> widths;
    answers->Push([&](QDialog& dialog) {
        dialog.resize(800, 500);
        CListBoxGrid& grid = *Grid(dialog);
        platform::grid::grid_testing::ClickCell(grid, 2, 1);
        const QImage shot = grid.grab().toImage();
        // Row 0 holds the column titles. Columns count from 1 here, so column 1 shows cell 0 of
        // the row store.
        const struct {
            long row;
            int col;
            std::string text;
        } cells[] = {{0, 1, "Last Name"}, {0, 2, "First Name"}, {0, 3, "MI"},   {0, 4, "Date of Birth"},
                     {1, 1, "Ärger"},     {1, 2, "Eva"},        {1, 4, "2/3/1971"}, {2, 1, "Baker"},
                     {2, 2, "Tom"},       {2, 4, "5/6/1980"}};
        for (const auto& cell : cells) patient_testing::ExpectCellText(shot, grid, cell.row, cell.col, cell.text);
        // A point two pixels inside the cell's corner shows the cell's background and not its
        // text.
        const QRgb selected = shot.pixel(grid.CellRect(2, 1).topLeft() + QPoint(2, 2));
        const QRgb unselected = shot.pixel(grid.CellRect(1, 1).topLeft() + QPoint(2, 2));
        // The selection has one colour while the grid has the focus and another while it has not;
        // the test takes whichever applies when the picture is made.
        EXPECT_EQ(selected, SchemeRgb(grid.HasGridFocus() ? COrvScheme::CLR_GRID_SELECT_ACTIVE
                                                          : COrvScheme::CLR_GRID_SELECT_INACTIVE));
        EXPECT_NE(unselected, selected);
        // Baker has no address: the first address line is blank, Ärger's is not.
        widths["name Baker"] = InkWidth(Control(dialog, L::IDC_NAME));
        widths["address Baker"] = InkWidth(Control(dialog, L::IDC_ADDRESS1));
        platform::grid::grid_testing::ClickCell(grid, 1, 1);
        widths["address Arger"] = InkWidth(Control(dialog, L::IDC_ADDRESS1));
        widths["cancel Exit"] = InkWidth(Control(dialog, L::IDC_CANCEL));
        // Sets the caption on the control itself, without a second run with an open patient. The
        // wider ink shows that the button painted the new text and did not keep "Exit".
        Control(dialog, L::IDC_CANCEL)
            ->Driver()
            .Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(std::string("Cancel")));
        widths["cancel Cancel"] = InkWidth(Control(dialog, L::IDC_CANCEL));
        Click(dialog, L::IDC_OPEN);
    });
    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kOpen);
    EXPECT_GT(widths["name Baker"], 0);
    EXPECT_EQ(widths["address Baker"], 0);
    EXPECT_GT(widths["address Arger"], 0);
    EXPECT_GT(widths["cancel Exit"], 0);
    EXPECT_GT(widths["cancel Cancel"], widths["cancel Exit"]);
}


// Stands on its own and not on PatientList, because it reads only the language bundles and needs
// no patient.
class PatientListTexts : public ::testing::TestWithParam<const char*> {};

// Every language holds the list's texts, its menu, and columns as title and width pairs.
TEST_P(PatientListTexts, TheBundleHoldsEveryText)
{
    beacon_testing::EnsureWidgetApplication(); // the menu is made of widgets
    const auto bundle = shell_testing::LoadVelBeaconBundle(GetParam());
    ASSERT_NE(bundle, nullptr);
    const auto source = bundle->ReadFile("dialogs/1022.txt");
    ASSERT_TRUE(source.has_value());
    std::string error;
    // The parser's own message is kept so that a damaged table says what is wrong with it.
    const auto table = platform::locale::ParseResourceTable(*source, &error);
    ASSERT_TRUE(table.has_value()) << error;
    for (std::uint32_t id : {L::IDD, L::IDC_SEARCH, L::IDC_ADD, L::IDC_EDIT, L::IDC_DELETE, L::IDC_OPEN, L::IDC_HELP,
                             L::IDC_PATIENT_ID, L::IDC_DATE_OF_BIRTH}) {
        // Checked before at() is used, which would throw on a missing number.
        ASSERT_TRUE(table->count(id)) << id;
        EXPECT_FALSE(table->at(id).empty()) << id;
    }
    for (std::uint32_t id : {L::IDS_EXIT, L::IDS_CANCEL, L::IDS_CITY_LINE, L::IDS_CITY_LINE_NO_CITY, 61259u, 61260u})
        EXPECT_FALSE(bundle->FindString(id).value_or("").empty()) << id;
    const auto menu = LoadPopupMenus(bundle.get(), L::IDR_CONTEXT_MENU);
    ASSERT_NE(menu, nullptr);
    for (unsigned command : {unsigned(L::ID_ADD_PATIENT), unsigned(L::ID_EDIT_PATIENT), unsigned(L::ID_DELETE_PATIENT)})
        EXPECT_NE(FindMenuCommand(*FirstPopup(menu.get()), command), nullptr) << command;

    // All columns stand in one text that is split into title, width, title, width and so on, so
    // four columns give eight parts.
    const std::vector<std::string> columns =
        CListBoxRowStore::SplitRow(bundle->FindString(L::IDS_PATIENT_COLUMNS).value_or(""));
    ASSERT_EQ(columns.size(), 8u); // last name, first name, middle initial, date of birth
    // Steps by two: the even places hold the titles, and each is followed by its width.
    for (std::size_t i = 0; i < columns.size(); i += 2) {
        EXPECT_FALSE(columns[i].empty()) << i;
        int width = 0;
        const std::string& text = columns[i + 1];
        // `failed` is the error code, and std::errc() means success. from_chars stops at the first
        // character that is not a digit, so `end` must also be at the end of the text: "90px"
        // would give 90 and still be refused, as would "0".
        const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), width);
        EXPECT_TRUE(failed == std::errc() && end == text.data() + text.size() && width > 0) << text;
    }
}

// A language is checked only if it is listed here.
INSTANTIATE_TEST_SUITE_P(Languages, PatientListTexts, ::testing::Values("ENU", "ENG"));

} // namespace
