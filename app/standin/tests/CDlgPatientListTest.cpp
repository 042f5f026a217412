// The stand-in patient list on the real patient store: its rows in sorted
// order, Open, New and Cancel with and without an open patient, the selected
// patient, and a store that cannot be read.
#include "StandInFixture.h"
#include "app/patient/tests/WizardAnswers.h"

#include "app/standin/CDlgPatientList.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/sys/OleDate.h"
#include "PelControls/PelControlsIds.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;
using platform::sys::MakeDate;

namespace {

constexpr int IDOK = 1, IDCANCEL = 2;
constexpr int kOpen = 3, kEnd = 4;
// The patient editor's fields.

class NoDrawView : public platform::ui::CView {
public:
    void OnDraw(platform::gdi::CDC*) override {}
};

CListBoxGrid* Grid(QDialog& dialog) { return dialog.findChild<CListBoxGrid*>(QStringLiteral("1433")); }
QPushButton* Button(QDialog& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }

// The text a message dialog shows (its text control, 206).
std::string MessageText(QDialog& message)
{
    auto* site = message.findChild<platform::ui::ControlSite*>(QStringLiteral("206"));
    return site ? BstrToUtf8(site->Driver().Get(PelControlsLib::PelStockDisp::Caption).bstrVal) : std::string();
}

// The last names of the grid's rows, top to bottom.
std::vector<std::string> LastNames(const CListBoxGrid& grid)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < grid.Store().size(); ++i) names.push_back(grid.Store().Cell(i, 0));
    return names;
}

class PatientList : public standin_testing::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        if (HasFatalFailure()) return;
        // The patient editor reads the system data store.
        RegisterSystemStore();
    }

    // Stores a patient through a patient object; its identifier.
    std::uint32_t Store(const char* first, const char* middle, const char* last, DATE born = 0.0)
    {
        auto patient = NewPatient<IMetaPatient>();
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient->OpenNew(), S_OK);
        EXPECT_EQ(patient.As(personal), S_OK);
        Bstr firstName(first), middleInitial(middle), lastName(last);
        _S_PATIENT_INFO info{};
        info.pszFirstName = firstName.Get();
        info.pszMiddleInitial = middleInitial.Get();
        info.pszLastName = lastName.Get();
        info.dtDateOfBirth = born;
        EXPECT_EQ(personal->PutPatientInfo(&info), S_OK);
        EXPECT_EQ(patient->Save(), S_OK);
        CPatientInfoHolder stored;
        EXPECT_EQ(personal->GetPatientInfo(&stored.Get()), S_OK);
        return stored->orvyPatientID;
    }

    // The stored last name of patient `id`; empty for 0.
    std::string LastNameOf(std::uint32_t id)
    {
        if (id == 0) return {};
        auto all = Create<IAllPatients>(CLSID_CoAllPatients);
        CPatientInfoHolder info;
        info->orvyPatientID = id;
        EXPECT_EQ(all->GetPatientInfo(&info.Get()), S_OK);
        return BstrToUtf8(info->pszLastName);
    }

    // Opens patient `id` in a document shown by the main window's active
    // view, as navigation leaves it once a patient is chosen.
    void OpenInMainWindow(std::uint32_t id)
    {
        app = std::make_unique<platform::ui::CWinApp>();
        document = std::make_unique<CDocPatient>(&context);
        document->SetAutoDelete(false);
        document->OpenDocument(id);
        frame = std::make_unique<platform::ui::CFrameWnd>();
        frame->ActivateView(frame->CreateView(std::make_unique<NoDrawView>(), document.get()));
        app->SetMainWnd(frame.get());
    }

    std::unique_ptr<platform::ui::CWinApp> app;
    std::unique_ptr<CDocPatient> document;
    std::unique_ptr<platform::ui::CFrameWnd> frame; // goes before the document it shows
};

// What the user does in the list.
enum class Step { SelectSecond, DoubleClickThird, NewAccepted, NewCancelled, Open, Cancel, CloseWindow };

struct ListCase {
    const char* name;
    int stored;       // Adams, Clark, Evans: the first `stored` of them
    bool patientOpen; // Adams is open in the main window
    std::vector<Step> steps;
    int result;
    const char* selected;          // the selected patient's last name; "" none
    std::vector<std::string> rows; // the rows' last names afterwards
    const char* cancelCaption;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PatientListResult : public PatientList, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PatientListResult, EndsWithTheChoiceAndItsPatient)
{
    const ListCase& c = GetParam();
    const char* names[] = {"Adams", "Clark", "Evans"};
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < c.stored; ++i) ids.push_back(Store("Ann", "", names[i], MakeDate(1970 + i, 1, 2)));
    if (c.patientOpen) OpenInMainWindow(ids.at(0));

    std::string caption;
    bool openEnabledAtStart = true;
    answers->Push([&](QDialog& dialog) {
        caption = Button(dialog, CDlgPatientList::IDC_CANCEL)->text().toStdString();
        openEnabledAtStart = Button(dialog, CDlgPatientList::IDC_OPEN)->isEnabled();
        for (Step step : c.steps) {
            switch (step) {
            case Step::SelectSecond: platform::grid::grid_testing::ClickCell(*Grid(dialog), 2, 1); break;
            case Step::DoubleClickThird:
                // A double click starts as a click.
                platform::grid::grid_testing::ClickCell(*Grid(dialog), 3, 1);
                platform::grid::grid_testing::ClickCell(*Grid(dialog), 3, 1, Qt::LeftButton, {}, true);
                break;
            case Step::NewAccepted:
                answers->Push(patient_testing::EnterNewPatient("Bo", "Baker", MakeDate(1985, 6, 7)));
                Button(dialog, CDlgPatientList::IDC_ADD)->click();
                break;
            case Step::NewCancelled:
                answers->Push(patient_testing::EnterNewPatient("", "", 0, false));
                Button(dialog, CDlgPatientList::IDC_ADD)->click();
                break;
            case Step::Open: Button(dialog, CDlgPatientList::IDC_OPEN)->click(); break;
            case Step::Cancel: Button(dialog, CDlgPatientList::IDC_CANCEL)->click(); break;
            case Step::CloseWindow: dialog.close(); break;
            }
        }
    });

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), c.result);

    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Waiting(), 0u);
    EXPECT_EQ(caption, c.cancelCaption);
    EXPECT_EQ(openEnabledAtStart, c.stored > 0);
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), c.selected);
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

// Names compare without regard to case or character width, code point by
// code point; equal names go by date of birth, earlier first. A patient
// without a date of birth shows an empty date.
TEST_F(PatientList, RowsAreSortedByNameThenDateOfBirth)
{
    Store("Ann", "", "Zeta", MakeDate(1970, 3, 4));
    Store("Bo", "", "Ångström", MakeDate(1980, 1, 1));
    Store("bo", "", "ÅNGSTRÖM", MakeDate(1960, 1, 1));
    Store("Cy", "", "Ｄｏｅ", MakeDate(1990, 5, 6));
    Store("Ann", "", "Doe");
    Store("Cy", "Q", "doe", MakeDate(1950, 5, 6));
    Store("Émile", "", "Doe", MakeDate(1940, 1, 1));
    answers->Push(platform::ui::ModalAnswers::EndWith(IDCANCEL));

    CDlgPatientList list(&context, nullptr);
    list.DoModal();

    const CListBoxRowStore& rows = Grid(list)->Store();
    std::vector<std::vector<std::string>> shown;
    for (std::size_t i = 0; i < rows.size(); ++i) shown.push_back(rows.at(i).cells);
    ASSERT_EQ(shown.size(), 7u);
    const std::vector<std::vector<std::string>> names = {
        {"Doe", "Ann", ""},  {"Ｄｏｅ", "Cy", ""},   {"doe", "Cy", "Q"},     {"Doe", "Émile", ""},
        {"Zeta", "Ann", ""}, {"ÅNGSTRÖM", "bo", ""}, {"Ångström", "Bo", ""},
    };
    const char* years[] = {"", "1990", "1950", "1940", "1970", "1960", "1980"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(shown[i].size(), 4u) << i;
        EXPECT_EQ(std::vector<std::string>(shown[i].begin(), shown[i].begin() + 3), names[i]) << i;
        if (*years[i] == '\0')
            EXPECT_EQ(shown[i][3], "") << i;
        else
            EXPECT_NE(shown[i][3].find(years[i]), std::string::npos) << shown[i][3];
    }
    // The first row is selected, and its data word names its patient.
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Doe");
}

// Enter on a focused button presses it: New opens the editor, Open opens the
// selected patient, Exit ends the program.
TEST_F(PatientList, EnterPressesTheFocusedButton)
{
    Store("Ann", "", "Adams", MakeDate(1970, 1, 2));
    auto enter = [](QDialog& dialog, int id) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QPushButton* button = Button(dialog, id);
        button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Return);
    };
    answers->Push([&](QDialog& dialog) {
        answers->Push(patient_testing::EnterNewPatient("", "", 0, false));
        enter(dialog, CDlgPatientList::IDC_ADD);
        enter(dialog, CDlgPatientList::IDC_OPEN);
    });
    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kOpen);
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Adams");
    answers->Push([&](QDialog& dialog) { enter(dialog, CDlgPatientList::IDC_CANCEL); });
    EXPECT_EQ(list.DoModal(), kEnd);
    EXPECT_EQ(answers->Titles().size(), 3u); // the list, the editor, the list
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A new patient goes into the database, is listed once, and nothing else changes.
TEST_F(PatientList, NewStoresOnePatient)
{
    Store("Ann", "", "Adams", MakeDate(1970, 1, 2));
    answers->Push([&](QDialog& dialog) {
        answers->Push(patient_testing::EnterNewPatient("Bo", "Baker"));
        Button(dialog, CDlgPatientList::IDC_ADD)->click();
        Button(dialog, CDlgPatientList::IDC_CANCEL)->click();
    });

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kEnd);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "2");
    EXPECT_EQ(LastNames(*Grid(list)), (std::vector<std::string>{"Adams", "Baker"}));
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Baker");
}

// Each run looks again at whether a patient is open: the cancel button says
// so, and its result follows.
TEST_F(PatientList, EachRunTakesTheOpenPatientAnew)
{
    const std::uint32_t id = Store("Ann", "", "Adams", MakeDate(1970, 1, 2));
    std::vector<std::string> captions;
    auto cancel = [&](QDialog& dialog) {
        captions.push_back(Button(dialog, CDlgPatientList::IDC_CANCEL)->text().toStdString());
        Button(dialog, CDlgPatientList::IDC_CANCEL)->click();
    };
    answers->Push(cancel);
    answers->Push(cancel);

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kEnd);
    OpenInMainWindow(id);
    EXPECT_EQ(list.DoModal(), IDCANCEL);

    EXPECT_EQ(captions, (std::vector<std::string>{"Exit", "Cancel"}));
    EXPECT_EQ(LastNames(*Grid(list)), std::vector<std::string>{"Adams"});
}

// A new patient that cannot be made (here the system data store is gone) is
// logged; the list, the selection and the database stay as they were.
TEST_F(PatientList, ANewPatientThatCannotBeMadeChangesNothing)
{
    Store("Ann", "", "Adams", MakeDate(1970, 1, 2));
    Store("Cy", "", "Clark", MakeDate(1971, 1, 2));
    const std::string before = Stored();
    std::vector<std::string> rows;
    answers->Push([&](QDialog& dialog) {
        platform::grid::grid_testing::ClickCell(*Grid(dialog), 2, 1);
        auto unregisterSystem = systemServer.Function<DllUnregisterServerFn>("DllUnregisterServer");
        ASSERT_NE(unregisterSystem, nullptr);
        ASSERT_EQ(unregisterSystem(), S_OK);
        Button(dialog, CDlgPatientList::IDC_ADD)->click();
        rows = LastNames(*Grid(dialog));
        Button(dialog, CDlgPatientList::IDC_OPEN)->click();
    });

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kOpen);

    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Patient List")});
    EXPECT_EQ(rows, (std::vector<std::string>{"Adams", "Clark"}));
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Clark");
    EXPECT_EQ(Stored(), before);
    EXPECT_NE(ErrorLog().find("_com_error in CDlgPatientList::OnClickAdd"), std::string::npos) << ErrorLog();
}

// Without the patient store the list cannot be read: the user is told, the
// failure is logged, and the list still shows, empty, so that the user
// chooses what comes next; nothing ends on its own.
TEST_F(PatientList, AStoreThatCannotBeReadIsToldAndTheEmptyListStillShows)
{
    auto unregisterServer = server.Function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    std::string text;
    answers->Push([&](QDialog& message) {
        text = MessageText(message);
        message.done(3);
    });
    std::vector<std::string> rows{"not shown"};
    answers->Push([&](QDialog& dialog) {
        rows = LastNames(*Grid(dialog));
        Button(dialog, CDlgPatientList::IDC_CANCEL)->click();
    });

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kEnd);

    // The message, then the list (both titled so).
    EXPECT_EQ(answers->Titles(), std::vector<QString>(2, QStringLiteral("Patient List")));
    EXPECT_NE(text.find("The patients could not be read."), std::string::npos) << text;
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(list.GetSelectedPatient(), 0u);
    EXPECT_NE(ErrorLog().find("_com_error in CDlgPatientList::OnInitDialog"), std::string::npos) << ErrorLog();
}

// A stored patient whose row cannot be read (a date of birth stored as
// text) is left out; the others are listed and can be opened, and the user
// is told how many were left out.
TEST_F(PatientList, ARowThatCannotBeReadIsLeftOutAndCounted)
{
    Store("Ann", "", "Adams", MakeDate(1970, 1, 2));
    const std::uint32_t damaged = Store("Bo", "", "Brown", MakeDate(1971, 1, 2));
    Store("Cy", "", "Clark", MakeDate(1972, 1, 2));
    Execute("UPDATE PATIENT SET DateOfBirth = '2 Jan 1971' WHERE InternalPatientID = " + std::to_string(damaged));
    std::string text;
    answers->Push([&](QDialog& message) {
        text = MessageText(message);
        message.done(3);
    });
    std::vector<std::string> rows;
    answers->Push([&](QDialog& dialog) {
        rows = LastNames(*Grid(dialog));
        platform::grid::grid_testing::ClickCell(*Grid(dialog), 2, 1);
        Button(dialog, CDlgPatientList::IDC_OPEN)->click();
    });

    CDlgPatientList list(&context, nullptr);
    EXPECT_EQ(list.DoModal(), kOpen);

    EXPECT_EQ(answers->Titles().front(), QStringLiteral("Patient List"));
    EXPECT_NE(text.find("1 stored patient record(s) could not be read"), std::string::npos) << text;
    EXPECT_EQ(rows, (std::vector<std::string>{"Adams", "Clark"}));
    EXPECT_EQ(LastNameOf(list.GetSelectedPatient()), "Clark");
    EXPECT_NE(ErrorLog().find("InternalPatientID: " + std::to_string(damaged)), std::string::npos) << ErrorLog();
}

} // namespace
