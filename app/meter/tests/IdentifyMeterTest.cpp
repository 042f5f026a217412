// The meter's identity against the open patient, for each caller's flags:
// what is asked, with which inserts, how the connection ends and what the
// patient's store holds afterwards; and the add-meter dialog's checks.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"
#include "ScriptedMeter.h"

#include "app/meter/CDlgAddMeter.h"
#include "app/meter/DialogControls.h"
#include "VelUtilities/NotStored.h"
#include "platform/com/ComObject.h"
#include "platform/ui/MessageBox.h"
#include "testing/OtherDatabaseProgram.h"

#include <QLabel>

#include <optional>

namespace meter_testing {
namespace {

constexpr std::uint32_t kUnassigned = 1006, kAddMeter = 1007;
constexpr std::uint32_t kAssignMeter = 0x4F2F0042, kUnidentified = 0x4F2F0043, kNotAdded = 0x4F2F0017,
                        kLimit = 0x4F2F0019, kRequired = 0x4F2F001F, kNameInvalid = 0x4F2F0021;

// The three switches are passed to RunConnection in this order; the caller's name is used for
// printing only.
struct Flags {
    const char* caller;
    bool offerUnassigned, refuseOwnMeter, askPatient;
};
// The one caller that asks whether an unidentified meter is the patient's: for the serial "0" or
// "" it gets kAssignMeter, where the others get kUnidentified.
const Flags kDownload{"download", true, false, true};
const Flags kClear{"clear", true, false, false};
// The same switches as kClear; the two differ in the printed name alone.
const Flags kSetUp{"set-up", true, false, false};
// Adding turns the rule round: the patient's own meter is refused, and a foreign one goes to Add
// Meter without the kUnassigned question.
const Flags kAdd{"add meter", false, true, false};

// The test body turns these into a serial and stored meters. Own: F0001 is already the patient's,
// as "Bedside". Foreign: F0001 is not stored. FourthMeter: F0001 is not stored either, but three
// others are. The two serial cases report "0" and "", with no meter stored beforehand.
enum class Meter { Own, Foreign, SerialZero, SerialEmpty, FourthMeter };

struct Case {
    Flags flags;
    Meter meter;
    // How each dialog of the run is answered, by id, in order.
    std::vector<std::pair<std::uint32_t, int>> answers;
    // Without the connection dialog itself, which the test strips off before comparing.
    std::vector<std::uint32_t> asked; // the ids of the dialogs shown, in order
    // Empty means that the inserts are not compared, not that the message had none.
    std::vector<std::string> inserts; // of the last message shown
    int code;
    bool added; // the meter now belongs to the patient under the name "Car"
};

// GoogleTest finds this by argument-dependent lookup and prints it with a failing case. The meter
// appears as its number: "download / meter 1" is the foreign meter.
void PrintTo(const Case& c, std::ostream* os) { *os << c.flags.caller << " / meter " << int(c.meter); }

// Serves TEST_P and TEST_F alike. A TEST_F on it must not call GetParam, which has a value in the
// parameterised tests only.
class Identity : public MeterOperationFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        MeterOperationFixture::SetUp();
        // The tests fill in meter.serial after this call and before they run the connection, so
        // what is installed here has to keep following the member.
        ScriptedMeter::Install(meter);
    }
    // Takes the scripted meter out before the script it works from is destroyed with the fixture.
    void TearDown() override { SetMeterFactory(nullptr); }

    MeterScript meter;
};

// Prepares the serial and the patient's meters, queues the answers, runs one connection, then
// compares the dialogs, the ending, the store and the name the connection reports.
TEST_P(Identity, AsksWhatTheFlagsSayAndStoresTheAddedMeter)
{
    const Case& c = GetParam();
    meter.serial = c.meter == Meter::SerialZero ? "0" : c.meter == Meter::SerialEmpty ? "" : "F0001";
    if (c.meter == Meter::Own) AddMeter("Bedside", "FAKE", "F0001");
    if (c.meter == Meter::FourthMeter) {
        AddMeter("One", "FAKE", "A1");
        AddMeter("Two", "FAKE", "A2");
        AddMeter("Three", "FAKE", "A3");
    }
    // Taken after the set-up meters are in, so the expected list needs just one more row when the
    // meter is added.
    const std::vector<std::string> before = StoredMeters();
    for (const auto& [id, answer] : c.answers) {
        // Accepting Add Meter takes a typed name and a click on its OK button, so that the
        // dialog's own checks run. Cancelling it, like the other answers, just ends the dialog
        // with the code.
        if (id == kAddMeter && answer == platform::ui::IDOK)
            answers->On(id, [](QDialog& add) {
                meter_dialogs_testing::TypeName(add, "Car");
                meter_dialogs_testing::Click(add, CDlgAddMeter::IDC_OK);
            });
        else
            answers->On(id, ModalAnswers::EndWith(answer));
    }
    TestOperation operation(&context);
    EXPECT_EQ(RunConnection(operation, c.flags.offerUnassigned, c.flags.refuseOwnMeter, c.flags.askPatient), c.code);
    // A refusal or a cancel is not an error: the result is S_OK with kNotDone too.
    EXPECT_EQ(result, S_OK);

    const std::vector<std::uint32_t> ids = answers->RunIds();
    // The first dialog run is the connection; those after it are the questions it asked.
    const std::vector<std::uint32_t> asked(ids.begin() + 1, ids.end());
    EXPECT_EQ(asked, c.asked);
    if (!c.inserts.empty()) {
        EXPECT_EQ(answers->Runs().back().inserts, c.inserts);
    }
    std::vector<std::string> expected = before;
    if (c.added) expected.push_back("Car|FAKE|F0001");
    EXPECT_EQ(StoredMeters(), expected);
    // Empty for the patient's own meter too: in these cases the name is set just when the run
    // added the meter.
    EXPECT_EQ(dialog->GetMeterName(), c.added ? "Car" : "");
    EXPECT_EQ(answers->Waiting(), 0u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The same meter under different callers shows what each switch does. With three meters stored,
// the download still offers to assign the fourth and tells the limit once that is accepted, while
// adding tells it at once. Continuing past kUnidentified ends with kDone but stores nothing;
// cancelling it ends with kNotDone.
INSTANTIATE_TEST_SUITE_P(
    CallersAndMeters, Identity,
    ::testing::Values(
        Case{kDownload, Meter::Own, {}, {}, {}, kDone, false},
        Case{kDownload, Meter::Foreign, {{kUnassigned, 1}, {kAddMeter, 1}}, {kUnassigned, kAddMeter}, {}, kDone, true},
        Case{kDownload, Meter::Foreign, {{kUnassigned, 2}}, {kUnassigned}, {}, kNotDone, false},
        Case{kDownload, Meter::SerialZero, {{kAssignMeter, kYes}}, {kAssignMeter}, {"Ann", "Archer"}, kDone, false},
        Case{kDownload, Meter::SerialEmpty, {{kAssignMeter, kNo}}, {kAssignMeter}, {"Ann", "Archer"}, kNotDone,
             false},
        Case{kDownload, Meter::FourthMeter, {{kUnassigned, 1}, {kLimit, kContinue}}, {kUnassigned, kLimit}, {},
             kNotDone, false},
        Case{kClear, Meter::SerialEmpty, {{kUnidentified, kContinue}}, {kUnidentified}, {}, kDone, false},
        Case{kClear, Meter::Own, {}, {}, {}, kDone, false},
        Case{kSetUp, Meter::SerialZero, {{kUnidentified, kCancel}}, {kUnidentified}, {}, kNotDone, false},
        Case{kSetUp, Meter::Foreign, {{kUnassigned, 1}, {kAddMeter, 2}}, {kUnassigned, kAddMeter}, {}, kNotDone,
             false},
        Case{kAdd, Meter::Own, {{kNotAdded, kContinue}}, {kNotAdded}, {"Ann Archer", "Bedside"}, kNotDone, false},
        Case{kAdd, Meter::Foreign, {{kAddMeter, 1}}, {kAddMeter}, {}, kDone, true},
        Case{kAdd, Meter::SerialZero, {{kUnidentified, kContinue}}, {kUnidentified}, {}, kDone, false},
        Case{kAdd, Meter::FourthMeter, {{kLimit, kContinue}}, {kLimit}, {}, kNotDone, false}));

// A meter named in Add Meter whose store another program refuses, holding
// the database: the cause is told, the patient holds its meters as stored,
// and Add Meter comes again with what was typed; tried again once the
// program lets go, the meter is stored once, cancelled, nothing is.
TEST_F(Identity, AnAddedMeterRefusedComesAgainWithWhatWasTyped)
{
    for (const bool tryAgain : {true, false}) {
        SCOPED_TRACE(tryAgain ? "tried again" : "cancelled");
        // The first pass leaves F0001 stored as "Car", so the second needs a serial the patient
        // does not own and a name that is not taken.
        meter.serial = tryAgain ? "F0001" : "F0002";
        const std::string name = tryAgain ? "Car" : "Van";
        const std::vector<std::string> before = StoredMeters();
        // Held in an optional so that the answer to the message can end the other program in the
        // middle of the run.
        std::optional<beacon::testing::OtherDatabaseProgram> other(std::in_place, env.Database().DatabasePath());
        // BEGIN IMMEDIATE takes SQLite's write lock at once without changing anything: the
        // patient's write is refused, and the later ROLLBACK has nothing to undo.
        ASSERT_EQ((*other)("sql BEGIN IMMEDIATE"), "ok");
        std::string shownAgain;
        std::vector<std::string> storedWhenTold;
        // Add Meter is answered twice in this run, in the order queued: this answer types the
        // name, the later one must find it there.
        answers->On(kAddMeter, [&](QDialog& add) {
            meter_dialogs_testing::TypeName(add, name);
            meter_dialogs_testing::Click(add, CDlgAddMeter::IDC_OK);
        });
        answers->On(not_stored::MSG_CHANGE_DATABASE_HELD, [&](QDialog& told) {
            // The lock goes while the message is still open, so that a second try can succeed. The
            // store is read at this point to show that the refused write left nothing behind.
            EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
            other.reset();
            storedWhenTold = StoredMeters();
            told.done(kContinue);
        });
        answers->On(kAddMeter, [&](QDialog& add) {
            // Read before the click, and nothing is typed again: OK has to send the text the
            // dialog brought back.
            shownAgain = meter_dialogs::Text(meter_dialogs::Find(add, CDlgAddMeter::IDC_NAME));
            meter_dialogs_testing::Click(add, tryAgain ? CDlgAddMeter::IDC_OK : CDlgAddMeter::IDC_CANCEL);
        });
        TestOperation operation(&context);
        EXPECT_EQ(RunConnection(operation, kAdd.offerUnassigned, kAdd.refuseOwnMeter, kAdd.askPatient),
                  tryAgain ? kDone : kNotDone);
        EXPECT_EQ(storedWhenTold, before);
        EXPECT_EQ(shownAgain, name) << "what was typed is gone";
        std::vector<std::string> expected = before;
        if (tryAgain) expected.push_back("Car|FAKE|F0001");
        EXPECT_EQ(StoredMeters(), expected);
        EXPECT_EQ(answers->Waiting(), 0u);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// The owned-meter notice names the patient with the middle initial when there is one.
TEST_F(Identity, AnOwnMeterRefusedNamesThePatientWithTheMiddleInitial)
{
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
    ASSERT_EQ(env.patient.As(personal), S_OK);
    // The structure holds bare pointers into these strings, so they must live until PutPatientInfo
    // has returned.
    platform::com::Bstr first("Ann"), middle("B"), last("Archer");
    VELMETAPATIENTLib::_S_PATIENT_INFO info{};
    info.pszFirstName = first.Get();
    info.pszMiddleInitial = middle.Get();
    info.pszLastName = last.Get();
    ASSERT_EQ(personal->PutPatientInfo(&info), S_OK);
    ASSERT_EQ(env.patient->Save(), S_OK);
    AddMeter("Bedside", "FAKE", "F0001");
    answers->On(kNotAdded, ModalAnswers::EndWith(kContinue));
    TestOperation operation(&context);
    // The same switches as kAdd, under which the patient's own meter is refused.
    EXPECT_EQ(RunConnection(operation, false, true, false), kNotDone);
    ASSERT_EQ(answers->Runs().back().id, kNotAdded);
    // The patient was given "B" and the notice shows "B.", so the full stop is added on the way.
    // Without an initial, as in the table above, the name is "Ann Archer".
    EXPECT_EQ(answers->Runs().back().inserts, (std::vector<std::string>{"Ann B. Archer", "Bedside"}));
}

// A patient store whose name look-up answers as told.
class NamedMeters : public platform::com::ComObjectRoot, public VELMETAPATIENTLib::IPatientMeters {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<NamedMeters, VELMETAPATIENTLib::IPatientMeters>();
    }
    // As the cases below show, the dialog takes S_OK to mean that a meter has the name and
    // 0xCFCF0002 that none has; the other failure tried, 0x8FEA0005, refuses the name like a taken
    // one.
    HRESULT lookUp = S_OK;
    // The accepted name below ends the dialog with OK although this fails, so accepting a name
    // does not depend on storing the meter.
    HRESULT AddMeter(VELMETAPATIENTLib::_S_METER_INFO*) override { return E_NOTIMPL; }
    // Sets neither out string, so a caller has the result alone to go by.
    HRESULT GetMeterByName(BSTR, BSTR*, BSTR*) override { return lookUp; }
    HRESULT GetAssignedMeters(VELMETAPATIENTLib::_S_METER_INFO** meters, std::int16_t* count) override
    {
        *meters = nullptr;
        *count = 0;
        return S_OK;
    }
    HRESULT IsThisYourMeter(BSTR, BSTR, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT RemoveMeterByName(BSTR) override { return E_NOTIMPL; }
    HRESULT RenameMeter(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT ValidateMeter(VELMETAPATIENTLib::_S_METER_INFO*, VELMETAPATIENTLib::_S_METER_INFO_VALIDATION*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_METER_INFO_CRITERIA*) override { return E_NOTIMPL; }
};

// Each name is typed into a new dialog over a store with a fixed look-up result. A refused name
// must bring its message and leave the dialog open; an accepted one closes it with OK.
TEST_F(MeterOperationFixture, TheAddDialogRefusesBlankTakenAndUnconfirmedNames)
{
    struct NameCase {
        const char* name;
        HRESULT lookUp;
        std::uint32_t message; // 0: accepted
        std::vector<std::string> inserts;
    };
    // The blank names are refused although the look-up reports them free, so that check does not
    // rest on the store. "Car" is refused both when it is found and when the look-up fails for
    // another reason.
    const NameCase cases[] = {
        {"", MakeHResult(0xCFCF0002u), kRequired, {"Meter Name"}},
        {"   ", MakeHResult(0xCFCF0002u), kRequired, {"Meter Name"}},
        {"Car", S_OK, kNameInvalid, {}},                    // taken
        {"Car", MakeHResult(0x8FEA0005u), kNameInvalid, {}}, // the store cannot tell
        {"  Car", MakeHResult(0xCFCF0002u), 0, {}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        platform::com::ComPtr<NamedMeters> store;
        ASSERT_EQ(platform::com::CreateComInstance<NamedMeters>(nullptr, VELMETAPATIENTLib::IPatientMeters::Iid,
                                                                store.ReleaseAndGetVoidAddress()),
                  S_OK);
        store->lookUp = c.lookUp;
        CDlgAddMeter add(&context, nullptr);
        add.SetPatient(static_cast<VELMETAPATIENTLib::IPatientMeters*>(store.Get()));
        if (c.message) answers->On(c.message, ModalAnswers::EndWith(kContinue));
        bool stayedOpen = false;
        answers->On(kAddMeter, [&](QDialog& shown) {
            meter_dialogs_testing::TypeName(shown, c.name);
            meter_dialogs_testing::Click(shown, CDlgAddMeter::IDC_OK);
            // The message runs inside the click above. Once the click returns, the dialog has
            // either closed or refused the name and stayed up; in that case it must be rejected
            // here, or DoModal would not return.
            stayedOpen = shown.isVisible();
            if (stayedOpen) shown.reject();
        });
        const std::size_t before = answers->Runs().size();
        const int code = add.DoModal();
        EXPECT_EQ(code, c.message ? platform::ui::IDCANCEL : platform::ui::IDOK);
        EXPECT_EQ(stayedOpen, c.message != 0);
        if (c.message) {
            // Two runs more: Add Meter itself and the one message over it.
            ASSERT_EQ(answers->Runs().size(), before + 2);
            EXPECT_EQ(answers->Runs().back().id, c.message);
            EXPECT_EQ(answers->Runs().back().inserts, c.inserts);
        } else {
            // The leading blanks are kept: a name is refused as missing when it has nothing but
            // blanks, and is not trimmed otherwise.
            EXPECT_EQ(add.GetMeterName(), "  Car");
        }
    }
}

// The name box says what it is for, and its label's access key reaches it.
TEST_F(MeterOperationFixture, TheAddMeterDialogNamesItsBox)
{
    platform::com::ComPtr<NamedMeters> store;
    ASSERT_EQ(platform::com::CreateComInstance<NamedMeters>(nullptr, VELMETAPATIENTLib::IPatientMeters::Iid,
                                                            store.ReleaseAndGetVoidAddress()),
              S_OK);
    CDlgAddMeter add(&context, nullptr);
    add.SetPatient(static_cast<VELMETAPATIENTLib::IPatientMeters*>(store.Get()));
    answers->On(kAddMeter, [&](QDialog& shown) {
        // Lays the dialog out at its own size first, since the positions compared below depend on
        // the layout.
        shown.adjustSize();
        auto* label = shown.findChild<QLabel*>(QStringLiteral("nameLabel"));
        ASSERT_NE(label, nullptr);
        // The ampersand makes N the access key. Qt passes the focus to the label's buddy, so
        // without a buddy the key would not reach the box.
        EXPECT_EQ(label->text().toStdString(), "&Name of the new meter:");
        platform::ui::ControlSite* box = meter_dialogs_testing::Site(shown, CDlgAddMeter::IDC_NAME);
        ASSERT_NE(box, nullptr);
        // Either the control's site or the widget inside it may be the buddy.
        EXPECT_TRUE(label->buddy() == box->ControlWidget() || label->buddy() == box);
        // The label stands above the box. Qt gives geometry relative to the parent widget, so the
        // comparison holds as long as both have the same parent.
        EXPECT_LE(label->geometry().bottom(), box->geometry().top());
        shown.reject();
    });
    EXPECT_EQ(add.DoModal(), platform::ui::IDCANCEL);
}

} // namespace
} // namespace meter_testing
