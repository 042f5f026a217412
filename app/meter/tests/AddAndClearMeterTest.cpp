// The add-meter and clear-memory operations against simulated meters (and a
// scripted meter where a fault is needed), run by themselves and through the
// patient document's commands: which dialogs come in which order, what each
// returns or raises, what the patient's store and the meter hold afterwards,
// and what the document logs and asks when an operation fails.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"
#include "ScriptedMeter.h"

#include "app/meter/CDlgAddMeter.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/CDlgSelectMeterSetup.h"
#include "app/meter/CDlgTesseraMeterSetup.h"
#include "app/meter/CMeterSetupButtonsLeft.h"
#include "app/meter/CMeterAddMeter.h"
#include "app/meter/CMeterClear.h"
#include "app/meter/DialogControls.h"
#include "app/meter/ExClearMeter.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/views/CDocPatient.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBox.h"
#include "testing/KeyAnswers.h"

#include <QApplication>
#include <QDialog>

#include <optional>

namespace meter_testing {
namespace {

using VELMETAPATIENTLib::IMetaPatient;

constexpr std::uint32_t kPrepare = 1004, kConnection = 1005, kUnassigned = 1006, kAddDialog = 1007;
constexpr std::uint32_t kConfirmClear = 0x4F2F0004, kClearStatus = 0x4F2F000F, kNotAdded = 0x4F2F0017,
                        kRetry = 0x4F2F001E, kUnidentified = 0x4F2F0043, kSetupChoice = CDlgSelectMeterSetup::IDD,
                        kSetupSheet = 0, kSetupNotTaken = 0x4F2F0090;
constexpr HRESULT kIdentFailure = MakeHResult(0x8FCA0003u);

enum class Meter {
    Solenne,         // the simulated Solenne, not the patient's
    OwnSolenne,      // the simulated Solenne, the patient's "Bedside"
    Ravel,           // the simulated Ravel, which cannot clear its memory
    SerialZero,      // a scripted meter without a usable serial number
    IdentFails,      // a scripted meter whose identity cannot be read
    OwnWithoutReset, // a scripted meter of the patient's that has no clearing at all
};

// How a dialog of the run is answered.
// EndOfProgram: the dialog left by the program's end (a shutdown, a logout), no button pressed.
enum class Answer { PrepareOk, PrepareCancel, Name, Ok, Continue, Yes, No, EnterAlone, FullSetup, Send, EndOfProgram };

struct Case {
    const char* name;
    bool clear; // else add a meter
    Meter meter;
    std::vector<std::pair<std::uint32_t, Answer>> answers;
    std::vector<std::uint32_t> shown; // the dialogs in order
    std::optional<BOOL> result;       // nullopt: raises
    HRESULT raised;
    std::vector<std::string> stored; // the patient's meters afterwards, read back
    std::string added;               // the added meter's name
    bool cleared;                    // the simulated meter's readings are gone
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AddAndClear : public MeterOperationWithRegistry {
protected:
    void TearDown() override { SetMeterFactory(nullptr); }

    // The meter behind port 1, with readings; the patient's meters as the case says.
    void Prepare(Meter kind)
    {
        switch (kind) {
        case Meter::Ravel: {
            velmeter::testsupport::MeterProfile ravel = velmeter::testsupport::kRavel;
            ravel.setup["1"] = "261214";
            ravel.setup["2"] = "093000";
            env.Simulate(ravel, velmeter::testsupport::kRavelDriver, 1);
            // Whatever the Ravel holds differently from the patient stays as it is.
            for (std::uint32_t match : {1008u, 1009u, 1010u, 1011u, 1012u})
                answers->On(match, ModalAnswers::EndWith(3));
            break;
        }
        case Meter::Solenne:
        case Meter::OwnSolenne: Solenne(1); break;
        case Meter::SerialZero: script.serial = "0"; break;
        case Meter::IdentFails: script.identResult = kIdentFailure; break;
        case Meter::OwnWithoutReset: AddMeter("Bedside", "FAKE", "F0001"); break;
        }
        if (kind == Meter::SerialZero || kind == Meter::IdentFails || kind == Meter::OwnWithoutReset)
            ScriptedMeter::Install(script);
        if (kind == Meter::OwnSolenne) AddMeter("Bedside", kSolenneModel, kSolenneSerial);
        if (env.meter) env.meter->setLines({"reading one", "reading two"});
    }

    void Respond(std::uint32_t id, Answer answer)
    {
        switch (answer) {
        case Answer::PrepareOk:
            answers->On(id, [](QDialog& dialog) {
                meter_dialogs_testing::Click(dialog, 209);
                meter_dialogs_testing::Click(dialog, CDlgPrepareMeter::IDC_OK);
            });
            break;
        case Answer::PrepareCancel:
            answers->On(id, [](QDialog& dialog) { meter_dialogs_testing::Click(dialog, CDlgPrepareMeter::IDC_CANCEL); });
            break;
        case Answer::Name:
            answers->On(id, [](QDialog& dialog) {
                meter_dialogs_testing::TypeName(dialog, "Kitchen");
                meter_dialogs_testing::Click(dialog, CDlgAddMeter::IDC_OK);
            });
            break;
        case Answer::Ok: answers->On(id, ModalAnswers::EndWith(platform::ui::IDOK)); break;
        case Answer::Continue: answers->On(id, ModalAnswers::EndWith(kContinue)); break;
        case Answer::Yes: answers->On(id, ModalAnswers::EndWith(kYes)); break;
        case Answer::No: answers->On(id, ModalAnswers::EndWith(kNo)); break;
        case Answer::EndOfProgram: answers->On(id, ModalAnswers::EndedByTheProgramsEnd()); break;
        case Answer::EnterAlone: answers->On(id, beacon_testing::PressKey(Qt::Key_Return)); break;
        case Answer::FullSetup:
            answers->On(id, [](QDialog& dialog) { meter_dialogs_testing::Click(dialog, CDlgSelectMeterSetup::IDC_OK); });
            break;
        case Answer::Send: // the sheet has no id of its own: answered by turn
            answers->Push([](QDialog& dialog) {
                auto& sheet = dynamic_cast<CDlgTesseraMeterSetup&>(dialog);
                meter_dialogs_testing::Click(*sheet.GetLeftPanel(), CMeterSetupButtonsLeft::IDC_SEND);
            });
            break;
        }
    }
    void AnswerAll(const std::vector<std::pair<std::uint32_t, Answer>>& list)
    {
        for (const auto& [id, answer] : list) Respond(id, answer);
        answers->On(kConnection, ModalAnswers::RunEvents());
    }

    // The dialogs shown, without the settings match's.
    std::vector<std::uint32_t> Shown() const
    {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t id : answers->RunIds())
            if (id < 1008 || id > 1012) ids.push_back(id);
        return ids;
    }

    // The patient's meters as a new patient object reads them from the database.
    std::vector<std::string> ReadBack()
    {
        platform::com::ComPtr<IMetaPatient> fresh;
        EXPECT_EQ(fresh.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient), S_OK);
        EXPECT_EQ(fresh->Open(PatientId()), S_OK);
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientMeters> meters;
        EXPECT_EQ(fresh.As(meters), S_OK);
        return MeterRows(meters.Get());
    }
    bool Cleared() const { return env.meter && env.meter->lines().empty(); }

    MeterScript script;
};

class Operation : public AddAndClear, public ::testing::WithParamInterface<Case> {};

TEST_P(Operation, ShowsItsDialogsAndEndsAsTheMeterAndTheUserSay)
{
    const Case& c = GetParam();
    Prepare(c.meter);
    AnswerAll(c.answers);
    IMetaPatient* patient = env.patient.Get();

    std::optional<BOOL> result;
    HRESULT raised = S_OK;
    std::string name = "unset";
    try {
        if (c.clear) {
            result = CMeterClear(&context).Clear(patient);
        } else {
            CMeterAddMeter add(&context);
            result = add.AddMeter(patient);
            name = add.GetMeterName();
        }
    } catch (const platform::com::ComError& error) {
        EXPECT_FALSE(c.clear) << "the clearing raises its own exception";
        raised = error.Code();
    } catch (const ExClearMeter& error) {
        EXPECT_TRUE(c.clear);
        raised = error.GetCode();
    }

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(raised, c.raised);
    if (!c.clear && c.result) {
        EXPECT_EQ(name, c.added);
    }
    EXPECT_EQ(ReadBack(), c.stored);
    EXPECT_EQ(Cleared(), c.cleared);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The simulated Solenne as the patient's "Kitchen".
const std::string kKitchen = "Kitchen|1100|1234567890";

INSTANTIATE_TEST_SUITE_P(
    AddOrClear, Operation,
    ::testing::Values(
        Case{"AddANewMeter", false, Meter::Solenne, {{kPrepare, Answer::PrepareOk}, {kAddDialog, Answer::Name}},
             {kPrepare, kConnection, kAddDialog}, TRUE, S_OK, {kKitchen}, "Kitchen", false},
        Case{"AddTheOwnMeter", false, Meter::OwnSolenne, {{kPrepare, Answer::PrepareOk}, {kNotAdded, Answer::Continue}},
             {kPrepare, kConnection, kNotAdded}, FALSE, S_OK, {"Bedside|1100|1234567890"}, "", false},
        Case{"AddAMeterWithoutSerial", false, Meter::SerialZero,
             {{kPrepare, Answer::PrepareOk}, {kUnidentified, Answer::Continue}}, {kPrepare, kConnection, kUnidentified},
             TRUE, S_OK, {}, "", false},
        Case{"AddCancelledInThePreparation", false, Meter::Solenne, {{kPrepare, Answer::PrepareCancel}}, {kPrepare},
             FALSE, S_OK, {}, "", false},
        Case{"AddWhereTheIdentityCannotBeRead", false, Meter::IdentFails, {{kPrepare, Answer::PrepareOk}},
             {kPrepare, kConnection}, std::nullopt, kIdentFailure, {}, "", false},
        Case{"ClearAfterYes", true, Meter::OwnSolenne, {{kPrepare, Answer::PrepareOk}, {kConfirmClear, Answer::Yes}},
             {kPrepare, kConnection, kConfirmClear}, TRUE, S_OK, {"Bedside|1100|1234567890"}, "", true},
        Case{"ClearAnsweredNo", true, Meter::OwnSolenne, {{kPrepare, Answer::PrepareOk}, {kConfirmClear, Answer::No}},
             {kPrepare, kConnection, kConfirmClear}, FALSE, S_OK, {"Bedside|1100|1234567890"}, "", false},
        // The question opens on No: Enter alone leaves the meter's readings.
        Case{"ClearAnsweredWithEnterAlone", true, Meter::OwnSolenne,
             {{kPrepare, Answer::PrepareOk}, {kConfirmClear, Answer::EnterAlone}}, {kPrepare, kConnection, kConfirmClear},
             FALSE, S_OK, {"Bedside|1100|1234567890"}, "", false},
        Case{"ClearCancelledInThePreparation", true, Meter::OwnSolenne, {{kPrepare, Answer::PrepareCancel}},
             {kPrepare}, FALSE, S_OK, {"Bedside|1100|1234567890"}, "", false},
        Case{"ClearAMeterThatCannotClear", true, Meter::Ravel,
             {{kPrepare, Answer::PrepareOk},
              {kUnassigned, Answer::Ok},
              {kAddDialog, Answer::Name},
              {kConfirmClear, Answer::Yes},
              {kClearStatus, Answer::Continue}},
             {kPrepare, kConnection, kUnassigned, kAddDialog, kConfirmClear, kClearStatus}, TRUE, S_OK,
             {"Kitchen|2200|SN42"}, "", false},
        Case{"ClearAMeterWithoutClearing", true, Meter::OwnWithoutReset,
             {{kPrepare, Answer::PrepareOk}, {kConfirmClear, Answer::Yes}}, {kPrepare, kConnection, kConfirmClear},
             std::nullopt, E_NOINTERFACE, {"Bedside|FAKE|F0001"}, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The Ravel's notice comes from the worker and is shown on the GUI thread.
TEST_F(AddAndClear, TheClearingNoticeIsAskedByTheWorkerAndShownOnTheGuiThread)
{
    Prepare(Meter::Ravel);
    AnswerAll({{kPrepare, Answer::PrepareOk}, {kUnassigned, Answer::Ok}, {kAddDialog, Answer::Name},
               {kConfirmClear, Answer::Yes}});
    bool onGuiThread = false;
    answers->On(kClearStatus, [&](QDialog& notice) {
        onGuiThread = QThread::currentThread() == QApplication::instance()->thread();
        notice.done(kContinue);
    });
    EXPECT_EQ(CMeterClear(&context).Clear(env.patient.Get()), TRUE);
    ASSERT_EQ(answers->Runs().back().id, kClearStatus);
    EXPECT_TRUE(onGuiThread);
    EXPECT_NE(answers->Runs().back().thread, QThread::currentThreadId());
    EXPECT_EQ(answers->Runs().back().type, 0x10004u);
}

// A meter added from the patient sheet's meters page: the sheet is the modal
// window the user works in, and the operation's dialogs stand over it. Over
// the main frame, the window manager raised the frame with them and buried
// the sheet until the last of them closed.
TEST_F(AddAndClear, TheDialogsOfAnAddStartedFromAModalSheetStandOverTheSheet)
{
    CFrameOrvia mainFrame(&context);
    context.pMainFrame = &mainFrame;
    QDialog sheet;
    sheet.setWindowModality(Qt::ApplicationModal);
    sheet.show();
    QWidget* owner = nullptr;
    answers->On(kPrepare, [&owner](QDialog& dialog) {
        owner = dialog.parentWidget();
        meter_dialogs_testing::Click(dialog, CDlgPrepareMeter::IDC_CANCEL);
    });
    EXPECT_EQ(CMeterAddMeter(&context).AddMeter(env.patient.Get()), FALSE);
    EXPECT_EQ(owner, &sheet);
    sheet.hide();
    EXPECT_EQ(meter_dialogs::MainFrame(&context), &mainFrame);
    context.pMainFrame = nullptr;
}

// Through the patient document's commands: the meter stored as the command
// left it, and a failure logged and offered again.
struct CommandCase {
    const char* name;
    unsigned command;
    Meter meter;
    std::vector<std::pair<std::uint32_t, Answer>> answers;
    std::vector<std::uint32_t> shown;
    std::vector<std::string> stored;
    bool cleared;
    const char* logged; // the context of the failure the document logs; null: nothing logged
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class Command : public AddAndClear, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Command, RunsTheOperationOnTheOpenPatient)
{
    const CommandCase& c = GetParam();
    Prepare(c.meter);
    AnswerAll(c.answers);
    CDocPatient document(&context);
    document.SetAutoDelete(false);
    document.OpenDocument(PatientId());
    ASSERT_NE(document.GetMetaPatient(), nullptr);

    EXPECT_TRUE(document.RunCommand(c.command));

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(ReadBack(), c.stored);
    EXPECT_EQ(Cleared(), c.cleared);
    const std::vector<std::string> log = env.Log();
    if (c.logged) {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(std::string("[") + c.logged + "]"), std::string::npos) << log[0];
    } else {
        EXPECT_EQ(log, std::vector<std::string>{});
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    DocumentCommands, Command,
    ::testing::Values(
        CommandCase{"AddMeter", ID_ADD_METER, Meter::Solenne,
                    {{kPrepare, Answer::PrepareOk}, {kAddDialog, Answer::Name}}, {kPrepare, kConnection, kAddDialog},
                    {kKitchen}, false, nullptr},
        CommandCase{"AddMeterFails", ID_ADD_METER, Meter::IdentFails,
                    {{kPrepare, Answer::PrepareOk}, {kRetry, Answer::No}}, {kPrepare, kConnection, kRetry}, {}, false,
                    "_com_error in CDocPatient::OnAddMeter"},
        // The program ends while the question to try again waits: it is not asked again.
        CommandCase{"AddMeterFailsAndTheProgramEnds", ID_ADD_METER, Meter::IdentFails,
                    {{kPrepare, Answer::PrepareOk}, {kRetry, Answer::EndOfProgram}}, {kPrepare, kConnection, kRetry},
                    {}, false, "_com_error in CDocPatient::OnAddMeter"},
        CommandCase{"ClearMeter", ID_CLEAR_METER_MEMORY, Meter::OwnSolenne,
                    {{kPrepare, Answer::PrepareOk}, {kConfirmClear, Answer::Yes}},
                    {kPrepare, kConnection, kConfirmClear}, {"Bedside|1100|1234567890"}, true, nullptr},
        CommandCase{"ClearMeterFails", ID_CLEAR_METER_MEMORY, Meter::OwnWithoutReset,
                    {{kPrepare, Answer::PrepareOk}, {kConfirmClear, Answer::Yes}, {kRetry, Answer::No}},
                    {kPrepare, kConnection, kConfirmClear, kRetry}, {"Bedside|FAKE|F0001"}, false,
                    "ExClearMeter in CDocPatient::OnClearMeterMemory"},
        // The Solenne takes none of the set-up settings: the user is told so.
        CommandCase{"SetUpASolenne", ID_SET_UP_METER, Meter::OwnSolenne,
                    {{kSetupChoice, Answer::FullSetup},
                     {kSetupSheet, Answer::Send},
                     {kPrepare, Answer::PrepareOk},
                     {kSetupNotTaken, Answer::Continue}},
                    {kSetupChoice, kSetupSheet, kPrepare, kConnection, kSetupNotTaken},
                    {"Bedside|1100|1234567890"},
                    false,
                    nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace meter_testing
