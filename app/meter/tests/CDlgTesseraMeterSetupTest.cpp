// The meter set-up's choice dialog and its sheet offscreen: the choice's
// radios, texts and notice; the sheet's panels (what each button, key and
// code does: which shown pages are asked, how the sheet ends, where the
// focus goes, which help opens); printing the set-up report from the pages'
// current values through a recording report control and to PDF; and a grab.
#include "DialogDriving.h"
#include "PdfPrintAnswer.h"
#include "SetupSheetEdits.h"
#include "SetupPageFixture.h"
#include "TestReportControl.h"
#include "app/patient/tests/RecordingPage.h"

#include "app/meter/CDlgDiaryDefaults.h"
#include "app/meter/CDlgMeterGenProps.h"
#include "app/meter/CDlgPumpProfilePage.h"
#include "app/meter/CDlgSelectMeterSetup.h"
#include "app/meter/CDlgTesseraMeterSetup.h"
#include "app/meter/CDlgTips.h"
#include "app/meter/CMeterSetupButtonsLeft.h"
#include "app/meter/CMeterSetupButtonsRight.h"
#include "app/meter/CMeterSetup.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "platform/locale/DialogTable.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/help/HelpRecorder.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <map>

namespace meter_testing {
namespace {

using patient_testing::RecordingPage;
using platform::ui::ControlSite;
using L = CMeterSetupButtonsLeft;
using R = CMeterSetupButtonsRight;

// The widget asked about is often a control site whose inner widget holds the keyboard focus, so a
// focused descendant counts as well. A null widget or no focus at all gives false, so a control
// that was not found fails the expectation instead of crashing.
bool HasFocusIn(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && widget && (focus == widget || widget->isAncestorOf(focus));
}

// Reads the Checked property through the control's driver. The id must exist in the dialog,
// because the result of Find is used unchecked. A value that is not a VT_BOOL counts as unchecked,
// and comparing with VARIANT_FALSE lets any nonzero boolean count as checked.
bool RadioChecked(QDialog& dialog, int id)
{
    const platform::com::Variant checked =
        meter_dialogs::Find(dialog, id)->Driver().Get(PelControlsLib::PelRadioDisp::Checked);
    return checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
}

// ---- the choice ----

using SelectMeterSetup = MeterOperationFixture;

TEST_F(SelectMeterSetup, StartsOnTheFullSetUpAndExplainsTheOtherWayWithoutEnding)
{
    platform::help::HelpRecorder help;
    // The script is queued before the dialog exists and runs while DoModal below is showing it, so
    // the expectations about the open dialog sit here and those about its result come after
    // DoModal.
    answers->Push([](QDialog& dialog) {
        EXPECT_TRUE(RadioChecked(dialog, CDlgSelectMeterSetup::IDC_FULL_SETUP));
        EXPECT_FALSE(RadioChecked(dialog, CDlgSelectMeterSetup::IDC_OTHER_SETUP));
        // Each text checks its own radio.
        for (int label : CDlgSelectMeterSetup::kFullSetupLabels) {
            // The full set-up is the starting state, so the other radio is chosen first. Without
            // this, clicking a label that does nothing would still find the full radio checked.
            meter_dialogs_testing::Click(dialog, CDlgSelectMeterSetup::kOtherSetupLabel);
            EXPECT_TRUE(RadioChecked(dialog, CDlgSelectMeterSetup::IDC_OTHER_SETUP)) << label;
            EXPECT_FALSE(RadioChecked(dialog, CDlgSelectMeterSetup::IDC_FULL_SETUP)) << label;
            meter_dialogs_testing::Click(dialog, label);
            EXPECT_TRUE(RadioChecked(dialog, CDlgSelectMeterSetup::IDC_FULL_SETUP)) << label;
            EXPECT_FALSE(RadioChecked(dialog, CDlgSelectMeterSetup::IDC_OTHER_SETUP)) << label;
        }
        meter_dialogs_testing::Click(dialog, CDlgSelectMeterSetup::IDC_HELP);
        meter_dialogs_testing::Click(dialog, CDlgSelectMeterSetup::IDC_OTHER_SETUP);
        meter_dialogs_testing::Click(dialog, CDlgSelectMeterSetup::IDC_OK); // the notice; stays open
        EXPECT_TRUE(dialog.isVisible());
        // OK with the other choice only raised the notice, so it takes this click to end the
        // dialog, and DoModal returns IDCANCEL.
        meter_dialogs_testing::Click(dialog, CDlgSelectMeterSetup::IDC_CANCEL);
    });
    // The notice's answer is registered under its message id instead of being queued, since the
    // notice comes up while the dialog's own script is still running. That nesting is also why the
    // run ids list the dialog first and the notice second.
    answers->On(CDlgSelectMeterSetup::MSG_SETUP_CHOICE_NOTICE, ModalAnswers::EndWith(kContinue));
    CDlgSelectMeterSetup choice(&context, nullptr);
    EXPECT_EQ(choice.DoModal(), platform::ui::IDCANCEL);
    EXPECT_EQ(answers->RunIds(), (std::vector<std::uint32_t>{CDlgSelectMeterSetup::IDD,
                                                             CDlgSelectMeterSetup::MSG_SETUP_CHOICE_NOTICE}));
    EXPECT_EQ(answers->Runs().back().type, 20u);
    ASSERT_EQ(help.Calls().size(), 1u);
    EXPECT_EQ(help.Calls()[0].context, CDlgSelectMeterSetup::kHelpId);
    EXPECT_EQ(answers->Unanswered(), 0u);

    // The second dialog is a new object and gets nothing but OK, so the other choice made in the
    // first one must not carry over and the result has to be the full set-up.
    answers->Push([](QDialog& dialog) { meter_dialogs_testing::Click(dialog, CDlgSelectMeterSetup::IDC_OK); });
    CDlgSelectMeterSetup again(&context, nullptr);
    EXPECT_EQ(again.DoModal(), platform::ui::IDOK);
    EXPECT_EQ(again.GetChoice(), CDlgSelectMeterSetup::CHOICE_FULL);
}

// ---- the sheet's panels ----

enum class Act { Click, Key };
// Where the focus must be after the click or key. None makes no claim about it, Control looks an
// id up in the whole sheet, PageLast means the active page's last control, and TabStrip means the
// tab control.
enum class Target { None, Control, PageLast, TabStrip };
// The test itself ends a sheet with this code when the action left it open. It has to differ from
// the codes the sheet ends with on its own, which are 4, 5 and 6 in the table below.
constexpr int kStillOpen = 99;

// One row is one action on one panel. In SaveStopsAtAShownPageThatRefuses, shown is {2} and the
// checks answer {0, 0, -1}: pages 0 and 2 have been shown, so 1029 passes, 1030 is never asked,
// 1032 refuses, and the sheet stays open.
struct PanelCase {
    const char* name;
    // Page 0 is active from the start without being listed, so an empty list means that only the
    // first page was ever shown, and {2} leaves page 1 unseen.
    std::vector<int> shown; // the pages made active in turn after the first
    // In page order, matching kIds: 0 lets the page pass and -1 refuses. A refusing page that was
    // not shown, as in SaveAsksTheShownPageOnly, must make no difference.
    int validations[3];     // what each page's check answers
    // L::IDD selects the left panel; any other value selects the right one.
    int panel;
    int button; // clicked, or holding the focus for the key
    Act act;
    // Used only with Act::Key; the click rows fill it with Qt::Key_unknown.
    Qt::Key key;
    int ended;                        // the sheet's end code, kStillOpen when it stays open
    std::vector<std::string> asked;   // the pages' checks, in order
    Target target;
    int control;                      // for Target::Control
    bool help;                        // the active page's topic opened
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PanelCase. A failure then names the case instead of dumping its bytes.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

// The ids serve three times: they are given to the pages, appear in the log lines such as
// "validate 1030", and make up the help topic expected of the active page.
const int kIds[] = {1029, 1030, 1032};

// The fixture already derives from GoogleTest's Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SheetPanels : public SetupPageFixture, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(SheetPanels, EndMoveTheFocusOrOpenHelpAsTheirCodesSay)
{
    const PanelCase& c = GetParam();
    platform::help::HelpRecorder help;
    // The pages write to this log for as long as the sheet uses them. It is declared before the
    // sheet so that it is destroyed after it.
    std::vector<std::string> log;
    std::vector<RecordingPage*> pages;
    CDlgTesseraMeterSetup sheet(&context, "Meter Set-up", nullptr, 0);
    sheet.SetPatient(env.patient.Get());
    for (int i = 0; i < 3; ++i) {
        pages.push_back(new RecordingPage(kIds[i], log, c.validations[i]));
        sheet.AddPage(pages.back());
    }
    bool moved = false;
    answers->Push([&](QDialog&) {
        for (int index : c.shown) ASSERT_TRUE(sheet.SetActivePage(index));
        // Anything logged while the pages were being switched is dropped, so the expected entries
        // cover only what the button or key itself caused.
        log.clear();
        sheet.activateWindow();
        // Qt reports no focus widget while none of the program's windows is active, so every focus
        // check below depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        // The two panels have different classes, and the cast gives both branches of the
        // conditional the common type QWidget*.
        QWidget* panel = c.panel == L::IDD ? static_cast<QWidget*>(sheet.GetLeftPanel()) : sheet.GetRightPanel();
        ControlSite* from = meter_dialogs::Find(*panel, c.button);
        ASSERT_NE(from, nullptr);
        if (c.act == Act::Click) {
            QTest::mouseClick(from->ControlWidget(), Qt::LeftButton, {}, QPoint(8, 8));
        } else {
            // The focus may settle on a widget inside the control, so the key is sent to whichever
            // widget really holds it, once that is known to lie within the chosen control.
            from->ControlWidget()->setFocus();
            ASSERT_TRUE(HasFocusIn(from));
            // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so both are sent
            // together.
            QTest::keyClick(QApplication::focusWidget(), c.key,
                            c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        }
        // Read after the action and before the sheet is closed, so that PageLast looks at the page
        // that is active at that moment.
        RecordingPage* page = pages.at(std::size_t(sheet.GetActiveIndex()));
        switch (c.target) {
        // Cases without a focus claim set the flag themselves, so the single check after DoModal
        // holds for them too. If the script returns early at an assertion, the flag stays false
        // and the check fails as well.
        case Target::None: moved = true; break;
        case Target::Control: moved = HasFocusIn(meter_dialogs::Find(sheet, c.control)); break;
        case Target::PageLast: moved = HasFocusIn(page->last); break;
        case Target::TabStrip: moved = HasFocusIn(sheet.GetTabs()->ControlWidget()); break;
        }
        // A sheet the action left open must be closed here or DoModal would not return. Its result
        // is then 99, which tells it apart from a sheet that ended by itself.
        if (sheet.isVisible()) sheet.done(kStillOpen);
    });
    EXPECT_EQ(sheet.DoModal(), c.ended);
    EXPECT_EQ(log, c.asked);
    EXPECT_TRUE(moved);
    std::vector<std::uint32_t> topics;
    for (const auto& call : help.Calls()) topics.push_back(call.context);
    const int active = c.shown.empty() ? 0 : c.shown.back();
    // The topic is 0x20000 plus the id of the active page. With shown {1} the active id is 1030,
    // so exactly one call with 0x20000 + 1030 is expected; cases without help expect no call at
    // all.
    EXPECT_EQ(topics, c.help ? std::vector<std::uint32_t>{0x20000u + std::uint32_t(kIds[active])}
                             : std::vector<std::uint32_t>{});
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The expected log when no page may be asked, as with Cancel, Escape, help and the focus moves.
const std::vector<std::string> kNone;
using T = Target;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codes, SheetPanels,
    ::testing::Values(
        PanelCase{"SaveAsksTheShownPageOnly", {}, {0, -1, -1}, R::IDD, R::IDC_SAVE, Act::Click, Qt::Key_unknown,
                  4, {"validate 1029"}, T::None, 0, false},
        PanelCase{"SaveStopsAtAShownPageThatRefuses", {2}, {0, 0, -1}, R::IDD, R::IDC_SAVE, Act::Click,
                  Qt::Key_unknown, kStillOpen, {"validate 1029", "validate 1032"}, T::None, 0, false},
        PanelCase{"SendAsksEveryShownPage", {1}, {0, 0, -1}, L::IDD, L::IDC_SEND, Act::Click, Qt::Key_unknown,
                  6, {"validate 1029", "validate 1030"}, T::None, 0, false},
        PanelCase{"SendStopsAtTheFirstShownPageThatRefuses", {1}, {-1, 0, 0}, L::IDD, L::IDC_SEND, Act::Click,
                  Qt::Key_unknown, kStillOpen, {"validate 1029"}, T::None, 0, false},
        PanelCase{"CancelEndsWithoutAsking", {1}, {-1, -1, -1}, R::IDD, R::IDC_CANCEL, Act::Click, Qt::Key_unknown,
                  5, kNone, T::None, 0, false},
        PanelCase{"EscapeOnTheRightPanelCancels", {}, {0, 0, 0}, R::IDD, R::IDC_SAVE, Act::Key, Qt::Key_Escape,
                  5, kNone, T::None, 0, false},
        PanelCase{"HelpButtonOpensTheActivePagesTopic", {1}, {0, 0, 0}, R::IDD, R::IDC_HELP, Act::Click,
                  Qt::Key_unknown, kStillOpen, kNone, T::None, 0, true},
        PanelCase{"F1OnTheRightPanel", {2}, {0, 0, 0}, R::IDD, R::IDC_CANCEL, Act::Key, Qt::Key_F1, kStillOpen,
                  kNone, T::None, 0, true},
        PanelCase{"F1OnTheLeftPanel", {1}, {0, 0, 0}, L::IDD, L::IDC_PRINT, Act::Key, Qt::Key_F1, kStillOpen,
                  kNone, T::None, 0, true},
        PanelCase{"ShiftTabOffTheRightPanelGoesToPrint", {}, {0, 0, 0}, R::IDD, R::IDC_SAVE, Act::Key,
                  Qt::Key_Backtab, kStillOpen, kNone, T::Control, L::IDC_PRINT, false},
        PanelCase{"TabOffTheRightPanelGoesToTheTabs", {}, {0, 0, 0}, R::IDD, R::IDC_HELP, Act::Key, Qt::Key_Tab,
                  kStillOpen, kNone, T::TabStrip, 0, false},
        PanelCase{"ShiftTabOffTheLeftPanelGoesToThePagesLast", {1}, {0, 0, 0}, L::IDD, L::IDC_SEND, Act::Key,
                  Qt::Key_Backtab, kStillOpen, kNone, T::PageLast, 0, false},
        PanelCase{"TabOffTheLeftPanelGoesToSave", {}, {0, 0, 0}, L::IDD, L::IDC_PRINT, Act::Key, Qt::Key_Tab,
                  kStillOpen, kNone, T::Control, R::IDC_SAVE, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Save and Send store the pages' values before the sheet ends: a store
// refused (told by the store) keeps the sheet open with what was entered,
// and the button pressed again once the store takes it ends the sheet.
struct StoreCase {
    const char* name;
    int panel, button, ended;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class SheetStore : public SetupPageFixture, public ::testing::WithParamInterface<StoreCase> {};

// The same button is clicked twice within one run of the sheet, the first time with the store
// refusing and the second time with it accepting.
TEST_P(SheetStore, ARefusedStoreKeepsTheSheetOpenUntilTriedAgain)
{
    const StoreCase& c = GetParam();
    std::vector<std::string> log;
    CDlgTesseraMeterSetup sheet(&context, "Meter Set-up", nullptr, 0);
    sheet.SetPatient(env.patient.Get());
    // Every page's check passes, so only the store can keep the sheet open after the first click.
    for (int id : kIds) sheet.AddPage(new RecordingPage(id, log, 0));
    bool refused = true;
    // The callback answers true when the values were stored. It captures the flag by reference and
    // reads it at each call, so clearing the flag in the middle of the script changes the outcome
    // of the second click.
    sheet.SetStore([&refused] { return !refused; });
    bool openAfterRefusal = false;
    answers->Push([&](QDialog&) {
        QWidget* panel = c.panel == L::IDD ? static_cast<QWidget*>(sheet.GetLeftPanel()) : sheet.GetRightPanel();
        ControlSite* button = meter_dialogs::Find(*panel, c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->ControlWidget(), Qt::LeftButton, {}, QPoint(8, 8));
        // Recorded between the two clicks, because after DoModal the sheet has ended either way
        // and the refusal would leave no trace.
        openAfterRefusal = sheet.isVisible();
        refused = false;
        QTest::mouseClick(button->ControlWidget(), Qt::LeftButton, {}, QPoint(8, 8));
        // Reached with an open sheet only if the second click failed to end it. Closing it with 99
        // turns a hang into a mismatch with the expected end code.
        if (sheet.isVisible()) sheet.done(kStillOpen);
    });
    EXPECT_EQ(sheet.DoModal(), c.ended);
    EXPECT_TRUE(openAfterRefusal) << "the sheet ended on a refused store";
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SheetStore,
                         ::testing::Values(StoreCase{"Save", R::IDD, R::IDC_SAVE, CDlgTesseraMeterSetup::SETUP_SAVE},
                                           StoreCase{"Send", L::IDD, L::IDC_SEND, CDlgTesseraMeterSetup::SETUP_SEND}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- printing ----

class SheetPrint : public SetupPageFixture {
protected:
    // The sheet as the operation fills it: the four pages loaded from the open patient.
    std::unique_ptr<CDlgTesseraMeterSetup> RealSheet()
    {
        // The caller sets no further data on the sheet. Each page reads the patient before it is
        // added, so it already holds its values when it joins, and the order of the list is the
        // order of the tabs.
        auto made = std::make_unique<CDlgTesseraMeterSetup>(&context, "Meter Set-up", nullptr, 0);
        made->SetPatient(env.patient.Get());
        std::vector<CMeterSetupPage*> pages = {new CDlgMeterGenProps(&context), new CDlgPumpProfilePage(&context),
                                               new CDlgTips(&context), new CDlgDiaryDefaults(&context)};
        for (CMeterSetupPage* page : pages) {
            page->LoadFromPatient(env.patient.Get());
            made->AddPage(page);
        }
        return made;
    }
};

// Print with the active page refusing shows nothing but that page's check;
// another page's refusal does not stop it.
TEST_F(SheetPrint, OnlyTheActivePageMustBeValid)
{
    shell_testing::ScopedReportScript report(VELOTHERREPORTSLib::CLSID_CoMeterSetupReport);
    report->patientOverride = true;
    struct Case {
        const char* name;
        int validations[2];
        bool printed;
        std::vector<std::string> log;
    };
    // Page 1030 is the active one in both cases. In the first its -1 ends the attempt after one
    // check. In the second 1029 would refuse but is never asked, and then both pages, the inactive
    // one included, copy their values in page order.
    const Case cases[] = {
        {"active page refuses", {0, -1}, false, {"validate 1030"}},
        {"other page refuses", {-1, 0}, true, {"validate 1030", "copy 1029", "copy 1030"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls are shared by all uses of the report control, so the previous case's
        // entries must go before an empty log can mean that nothing was printed.
        shell_testing::Calls().log.clear();
        std::vector<std::string> log;
        CDlgTesseraMeterSetup sheet(&context, "Meter Set-up", nullptr, 0);
        sheet.SetPatient(env.patient.Get());
        sheet.AddPage(new RecordingPage(1029, log, c.validations[0]));
        sheet.AddPage(new RecordingPage(1030, log, c.validations[1]));
        beacon::testing::TempDir files;
        answers->Push([&](QDialog&) {
            // The log is not cleared after this switch, so the expected logs also show that
            // changing pages asks no page for its check.
            sheet.SetActivePage(1);
            // An answer for printing is queued just before the click that needs it, and only where
            // a print is expected. If the refusing page let the print go on, there would be no
            // answer waiting for it.
            if (c.printed) answers->Push(shell_testing::PrintToPdf(files.File("setup.pdf")));
            meter_dialogs_testing::Click(*sheet.GetLeftPanel(), L::IDC_PRINT);
            // The sheet stays open whether or not it printed, so Cancel has to end it, which gives
            // the 5 expected below.
            EXPECT_TRUE(sheet.isVisible());
            meter_dialogs_testing::Click(*sheet.GetRightPanel(), R::IDC_CANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), 5);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(!shell_testing::Calls().log.empty(), c.printed);
        EXPECT_EQ(sheet.GetError(), S_OK);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// The report gets a temporary patient holding what the pages show now,
// unsaved changes included, and the insulins only when the patient uses
// insulin; it prints the open patient's personal record; nothing is stored.
TEST_F(SheetPrint, TheReportGetsTheShownValuesAndThePatientsRecordAndNothingIsStored)
{
    for (const bool usesInsulin : {true, false}) {
        SCOPED_TRACE(usesInsulin ? "uses insulin" : "no insulin");
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
        ASSERT_EQ(env.patient.As(insulins), S_OK);
        // The insulin record holds only the raw string pointer, so this object must live until
        // PutInsulinsInfo has returned.
        platform::com::Bstr abbreviation("R");
        VELMETAPATIENTLib::_S_PATIENT_INSULIN regular{1, VELORVIADATALib::INSULIN_REGULAR, abbreviation.Get()};
        // The same insulin is put in both runs and only the first argument, whether the patient
        // uses insulin, changes. The empty list expected in the second run therefore comes from
        // that flag and not from a patient without insulins.
        ASSERT_EQ(insulins->PutInsulinsInfo(usesInsulin ? 1 : 0, &regular, 1), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);

        shell_testing::ScopedReportScript report(VELOTHERREPORTSLib::CLSID_CoMeterSetupReport);
        report->patientOverride = true;
        // Both snapshots are taken after the insulins were saved and before the sheet exists, so
        // any later difference comes from the sheet or the print.
        const std::string before = StoredRows();
        const std::vector<std::string> heldBefore = SetupFields(env.patient.Get());
        beacon::testing::TempDir files;
        const std::string pdf = files.File("setup.pdf");
        std::vector<std::string> shown;
        auto sheet = RealSheet();
        answers->Push([&](QDialog&) {
            // The pages are changed while the sheet is open and never saved. The returned fields
            // are what the pages now show, which the printed patient must match.
            shown = EditSetupPages(*sheet, NewPatient());
            answers->Push(shell_testing::PrintToPdf(pdf));
            meter_dialogs_testing::Click(*sheet->GetLeftPanel(), L::IDC_PRINT);
            meter_dialogs_testing::Click(*sheet->GetRightPanel(), R::IDC_CANCEL);
        });
        EXPECT_EQ(sheet->DoModal(), 5);

        // The recorder still holds the patient it was handed, so its fields can be read here
        // although the sheet has already ended.
        ASSERT_NE(shell_testing::Calls().patient, nullptr);
        IUnknown* printed = shell_testing::Calls().patient.Get();
        EXPECT_EQ(SetupFields(printed), shown);
        // Guards the comparison above: if the edits changed nothing, a report printed from the
        // open patient's old values would match as well.
        EXPECT_NE(shown, heldBefore);
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> printedInsulins;
        ASSERT_EQ(platform::com::ComPtr<IUnknown>(printed).As(printedInsulins), S_OK);
        // Starts as a value the call should replace. If it were left unwritten, the run without
        // insulin would read it as nonzero and fail.
        std::int32_t uses = -1;
        CRecordArrayHolder<VELMETAPATIENTLib::_S_PATIENT_INSULIN, FreePatientInsulin> list;
        ASSERT_EQ(printedInsulins->GetInsulinsInfo(&uses, list.Receive(), list.ReceiveCount()), S_OK);
        EXPECT_EQ(uses != 0, usesInsulin);
        std::vector<int> kinds;
        // Entries of kind INSULIN_NONE are skipped, so empty places in the returned list do not
        // count as insulins.
        for (const auto& insulin : list)
            if (insulin.eInsulin != VELORVIADATALib::INSULIN_NONE) kinds.push_back(int(insulin.eInsulin));
        EXPECT_EQ(kinds, usesInsulin ? std::vector<int>{VELORVIADATALib::INSULIN_REGULAR} : std::vector<int>{});
        // The calls are compared as one string, so an extra, missing or reordered step fails. The
        // patient is handed over first and the personal record follows, both before
        // PreparePrinting begins the print.
        EXPECT_EQ(shell_testing::CallLog(),
                  "MetaPatient patient|OverridePatientInfo Ann Archer #" + std::to_string(PatientId()) +
                      "|PreparePrinting continue=1 template=1538|BeginPrinting|Print|EndPrinting");
        EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
        // Covers the stored data, while the next check covers the open patient object in memory.
        // Both must be untouched, although the report received the edited values.
        EXPECT_EQ(StoredRows(), before);
        EXPECT_EQ(SetupFields(env.patient.Get()), heldBefore);
        EXPECT_EQ(sheet->GetError(), S_OK);
        EXPECT_EQ(env.Log(), std::vector<std::string>{});
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// A print that fails before its job ends the sheet and keeps the code.
TEST_F(SheetPrint, AFailureBeforeTheJobEndsTheSheetWithItsCode)
{
    shell_testing::ScopedReportScript report(VELOTHERREPORTSLib::CLSID_CoMeterSetupReport);
    report->patientOverride = true;
    // OverridePatientInfo comes before PreparePrinting, so the failure strikes before any print
    // job starts, and the script needs no answer for printing.
    report->failures["OverridePatientInfo"] = E_OUTOFMEMORY;
    auto sheet = RealSheet();
    // There is no Cancel click here: the sheet has to end by itself as a result of the failure.
    answers->Push([&](QDialog&) { meter_dialogs_testing::Click(*sheet->GetLeftPanel(), L::IDC_PRINT); });
    // This is the same end code that Cancel gives, so only GetError tells a failed print from a
    // cancelled sheet.
    EXPECT_EQ(sheet->DoModal(), 5);
    EXPECT_EQ(sheet->GetError(), E_OUTOFMEMORY);
    EXPECT_EQ(shell_testing::Calls().live, 0); // the control went
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A page whose check raises a COM error (its patient object failing) ends
// the sheet with the error's code: the error does not cross the event loop.
TEST_F(SheetPrint, APageCheckThatRaisesEndsTheSheetWithItsCode)
{
    class RaisingPage : public RecordingPage {
    public:
        using RecordingPage::RecordingPage;
        // Throws where RecordingPage would log and return its answer. The one page is both shown
        // and active, so Save and Send, which ask the shown pages, and Print, which asks the
        // active one, all reach it.
        int ValidatePage() override { throw platform::com::ComError(E_UNEXPECTED); }
    };
    // The int conversions make all three pairs the same type, which the braced list needs for its
    // element type to be deduced.
    for (const auto& [panel, button] : {std::pair{int(R::IDD), int(R::IDC_SAVE)}, std::pair{int(L::IDD), int(L::IDC_SEND)},
                                        std::pair{int(L::IDD), int(L::IDC_PRINT)}}) {
        SCOPED_TRACE(button);
        std::vector<std::string> log;
        CDlgTesseraMeterSetup sheet(&context, "Meter Set-up", nullptr, 0);
        sheet.SetPatient(env.patient.Get());
        sheet.AddPage(new RaisingPage(1029, log));
        // Structured bindings cannot be captured by a plain default capture before C++20, so the
        // two values are copied in by name.
        answers->Push([&, panel = panel, button = button](QDialog&) {
            QWidget* from = panel == R::IDD ? static_cast<QWidget*>(sheet.GetRightPanel()) : sheet.GetLeftPanel();
            meter_dialogs_testing::Click(*static_cast<QDialog*>(from), button);
        });
        EXPECT_EQ(sheet.DoModal(), 5);
        EXPECT_EQ(sheet.GetError(), E_UNEXPECTED);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// On a desktop of at most 800 by 600 the sheet, which has no parent, moves
// up to the program's main frame; on a larger one it stays where it is.
TEST_F(SheetPrint, OnASmallDesktopTheSheetMovesUpToTheMainFrame)
{
    // Overrides the desktop size the sheet asks for, so both sides of the limit can be tested
    // whatever screen the test runs on.
    class SmallDesktopSheet : public CDlgTesseraMeterSetup {
    public:
        SmallDesktopSheet(S_APP_CONTEXT* context, QSize desktop)
            : CDlgTesseraMeterSetup(context, "Meter Set-up", nullptr, 0), desktop_(desktop)
        {}

    protected:
        QSize DesktopSize() const override { return desktop_; }

    private:
        QSize desktop_;
    };
    struct Case {
        QSize desktop;
        bool moved;
    };
    // The limit is tested at its edge: 800 by 600 still counts as small, and a single pixel more
    // in width is enough to leave the sheet in place although the height still fits.
    for (const Case& c : {Case{{800, 600}, true}, Case{{801, 600}, false}}) {
        SCOPED_TRACE(c.desktop.width());
        CFrameOrvia mainFrame(&context);
        mainFrame.move(0, 37);
        context.pMainFrame = &mainFrame;
        SmallDesktopSheet sheet(&context, c.desktop);
        std::vector<std::string> log;
        sheet.AddPage(new RecordingPage(1029, log));
        // The starting height differs from the frame's, so a sheet that moved cannot be mistaken
        // for one that stayed.
        sheet.move(0, 300);
        // Called directly, without DoModal, since the move takes place during initialisation and
        // no script is needed to end the sheet.
        ASSERT_TRUE(sheet.OnInitDialog());
        EXPECT_EQ(sheet.y(), c.moved ? mainFrame.y() : 300);
        // The context belongs to the fixture and outlives this pass of the loop, while the frame
        // is local, so the pointer is cleared before the frame is destroyed.
        context.pMainFrame = nullptr;
    }
}

// ---- the texts ----

class SetupTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(SetupTexts, EveryLanguageHoldsTheCaptionAndTheDialogsTexts)
{
    beacon_testing::EnsureWidgetApplication();
    const auto bundle = shell_testing::LoadVelBeaconBundle(GetParam());
    ASSERT_NE(bundle, nullptr);
    const auto caption = bundle->FindString(CMeterSetup::IDS_SETUP_CAPTION);
    ASSERT_TRUE(caption.has_value());
    EXPECT_FALSE(caption->empty());
    // Maps each dialog template to the ids of the controls whose texts must be present. A control
    // given a new text has to be added here to be checked.
    const std::map<unsigned, std::vector<std::uint32_t>> dialogs = {
        {CDlgSelectMeterSetup::IDD, {1027, 1460, 1469, 1470, 1471, 1474, 1456, 1457, 1458}},
        {R::IDD, {R::IDC_SAVE, R::IDC_CANCEL, R::IDC_HELP}},
        {L::IDD, {L::IDC_SEND, L::IDC_PRINT}}};
    for (const auto& [templateId, ids] : dialogs) {
        const auto table = platform::locale::ReadDialogTable(bundle.get(), templateId);
        ASSERT_TRUE(table.has_value()) << templateId;
        for (std::uint32_t id : ids) {
            // Asserted before the text is read, because at() throws for a missing id; the message
            // names the template and the id.
            ASSERT_TRUE(table->count(id)) << templateId << " " << id;
            EXPECT_FALSE(table->at(id).empty()) << templateId << " " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SetupTexts, ::testing::Values("ENU", "ENG"));

// ---- the look ----

TEST_F(SheetPrint, ShowsThePagesTabsAndBothPanelsInTheBottomCorners)
{
    auto sheet = RealSheet();
    // The sheet is initialised and shown without DoModal, so it can be grabbed from here while it
    // stays open, and it is hidden again at the end.
    ASSERT_TRUE(sheet->OnInitDialog());
    sheet->show();
    QApplication::processEvents();
    const QImage grab = sheet->grab().toImage();
    const QRect client = sheet->rect();
    const QRect left = sheet->GetLeftPanel()->geometry();
    const QRect right = sheet->GetRightPanel()->geometry();
    EXPECT_EQ(left.bottomLeft(), client.bottomLeft());
    EXPECT_EQ(right.bottomRight(), client.bottomRight());
    // QRect's right() is the last column inside the rectangle, so panels that merely touch pass,
    // for instance 199 against 200, and sharing one column fails.
    EXPECT_LT(left.right(), right.left());
    // Each panel as the sheet shows it is the panel's own picture.
    for (QWidget* panel : {static_cast<QWidget*>(sheet->GetLeftPanel()), static_cast<QWidget*>(sheet->GetRightPanel())})
        EXPECT_EQ(grab.copy(panel->geometry()), panel->grab().toImage().convertToFormat(grab.format()));
    ControlSite* tabs = sheet->GetTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->isVisible());
    // One tab for each of the four pages that RealSheet adds.
    EXPECT_EQ(tabs->Driver().Get(PelControlsLib::PelTabsDisp::NumTabs).iVal, 4);
    // The tabs row above the pages is the tab control's own picture.
    const QRect face = tabs->geometry();
    const QRect row(face.topLeft(), QPoint(face.right(), sheet->GetActivePage()->geometry().top() - 1));
    // grab() takes its rectangle in the tab control's own coordinates, so the row, which is in the
    // sheet's, is shifted back by the control's position.
    EXPECT_EQ(grab.copy(row), tabs->grab(row.translated(-face.topLeft())).toImage().convertToFormat(grab.format()));
    // Every page, once active, lies on the tab control's face inside the
    // sheet and is painted over it with its controls, not covered by it.
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        EXPECT_FALSE(sheet->GetPage(i)->windowTitle().isEmpty()) << i;
        ASSERT_TRUE(sheet->SetActivePage(i));
        QApplication::processEvents();
        QWidget* page = sheet->GetActivePage();
        EXPECT_TRUE(face.contains(page->geometry())) << i;
        EXPECT_TRUE(client.contains(face)) << i;
        // Grabbed anew for each page, after the pending events have run, since the first picture
        // shows only the page that was active then.
        const QImage shown = sheet->grab().toImage();
        EXPECT_EQ(shown.copy(page->geometry()), page->grab().toImage().convertToFormat(shown.format())) << i;
        EXPECT_FALSE(page->findChildren<ControlSite*>().isEmpty()) << i;
    }
    sheet->hide();
}

} // namespace
} // namespace meter_testing
