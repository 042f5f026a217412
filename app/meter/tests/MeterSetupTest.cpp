// The meter set-up through the patient document's command on the simulated
// Tessera: which dialogs come in which order, what the database holds
// afterwards field by field against what the pages held when the sheet
// ended, what reached the meter, and what is logged when it fails.
#include "DialogDriving.h"
#include "SetupSheetEdits.h"
#include "TesseraFixture.h"
#include "TestReportControl.h"

#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/CDlgSelectMeterSetup.h"
#include "app/meter/CDlgTesseraMeterSetup.h"
#include "app/meter/CDlgTips.h"
#include "app/meter/CMeterSetupButtonsLeft.h"
#include "app/meter/CMeterSetupButtonsRight.h"
#include "app/meter/CDlgMeterGenProps.h"
#include "app/shell/views/CDocPatient.h"
#include "platform/sys/Clock.h"

#include <cmath>

namespace meter_testing {
namespace {

using VELMETAPATIENTLib::IMetaPatient;

// kSheet is 0 because the set-up sheet appears in the recorded run ids as 0, so the test answers
// it with Push and the other dialogs by id with On.
constexpr std::uint32_t kChoice = CDlgSelectMeterSetup::IDD, kSheet = 0, kPrepare = 1004, kConnection = 1005,
                        kRetry = 0x4F2F001E, kInsulinsIncomplete = 0x4F2F0046, kPumpInsulinNotice = 0x4F2F0045;

// What the user does in the sheet.
enum class Sheet { ChoiceCancelled, Save, Send, Cancel, PrintFails };
// How the patient and the meter stand.
enum class Meter { Answers, SilentBetweenProfiles, LacksTheInsulin, PreparationCancelled };

// The three flags are independent: a meter that falls silent part-way gives stored true, sent
// false and connected true, because the sheet's values reach the database even when the transfer
// fails.
struct Case {
    const char* name;
    Sheet sheet;
    Meter meter;
    std::vector<std::uint32_t> shown; // the dialogs in order, without the settings match's
    bool stored;                      // the database holds the pages' values; else it is unchanged
    bool sent;                        // the meter holds them
    bool connected;                   // the meter saw any command
    std::vector<std::string> logged;  // the error log's lines, in order
};

// GoogleTest finds this overload through the namespace of Case and prints the name in a failure
// instead of the object's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MeterSetupCommand : public TesseraFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TesseraFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the set-up would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_NO_THROW(context.registry.Initialize());
        // Four basal profiles on the pump, so that the pump's step writes several.
        const DATE today = std::floor(platform::sys::Now());
        // A DATE counts in days, so an hour is a twenty-fourth of one: at(12) is today + 0.5.
        auto at = [today](int hour) { return today + hour / 24.0; };
        StorePumpProfiles({{{at(0), 0.5}, {at(12), 1.5}},
                           {{at(1), 1.5}, {at(12), 1.5}},
                           {{at(2), 2.5}, {at(12), 1.5}},
                           {{at(3), 3.5}, {at(12), 1.5}}},
                          true);
    }

    // The patient uses an insulin the Tessera does not know.
    void GiveAnInsulinTheMeterLacks()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
        ASSERT_EQ(env.patient.As(insulins), S_OK);
        platform::com::Bstr abbreviation("LA");
        VELMETAPATIENTLib::_S_PATIENT_INSULIN insulin{1, VELORVIADATALib::INSULIN_LANTUS, abbreviation.Get()};
        ASSERT_EQ(insulins->PutInsulinsInfo(1, &insulin, 1), S_OK);
        // The document under test opens the patient by identifier, so the insulin has to be in the
        // database and not just in the fixture's open patient.
        ASSERT_EQ(env.patient->Save(), S_OK);
    }

    std::vector<std::uint32_t> Shown() const
    {
        std::vector<std::uint32_t> ids;
        // Ids 1008 to 1012 are the settings match's dialogs, which the expected lists leave out;
        // 1004, 1005, the sheet's 0 and the large message ids pass through.
        for (std::uint32_t id : answers->RunIds())
            if (id < 1008 || id > 1012) ids.push_back(id);
        return ids;
    }
};

// Sets the patient and meter up as the case says, registers an answer for each dialog that may
// open, runs the command once, then compares dialogs, log, database and simulated meter with the
// case. The answers are registered for all cases alike, including dialogs that a given case never
// reaches.
TEST_P(MeterSetupCommand, StoresAndSendsAsTheUserAndTheMeterSay)
{
    const Case& c = GetParam();
    if (c.meter == Meter::LacksTheInsulin) GiveAnInsulinTheMeterLacks();
    if (c.meter == Meter::SilentBetweenProfiles) {
        beacon::tessera::sim::Faults faults;
        // The meter accepts one write of item J and then stops answering. With four profiles to
        // send, the first arrives and the second fails, which is why the expected log names
        // PutBasalProfiles(1) as written before the failure.
        faults.silentItem = 'J';
        faults.silentAfterItemWrites = 1;
        env.tessera->setFaults(faults);
    }
    shell_testing::ScopedReportScript report(VELOTHERREPORTSLib::CLSID_CoMeterSetupReport);
    report->patientOverride = true;
    // The failure is scripted in every case but shows only where the sheet prints: PrintFails
    // expects this same code, 0x8007000e, in the log.
    report->failures["MetaPatient"] = E_OUTOFMEMORY;

    answers->On(kChoice, [&c](QDialog& choice) {
        meter_dialogs_testing::Click(choice, c.sheet == Sheet::ChoiceCancelled ? CDlgSelectMeterSetup::IDC_CANCEL
                                                                               : CDlgSelectMeterSetup::IDC_OK);
    });
    // Filled inside the sheet's handler and read after the command returns; it stays empty if the
    // sheet never opens.
    std::vector<std::string> held;
    answers->Push([&](QDialog& shown) {
        // The pushed answer is not tied to an id, so the cast to a reference checks it: any other
        // dialog taking this answer raises std::bad_cast.
        auto& sheet = dynamic_cast<CDlgTesseraMeterSetup&>(shown);
        // The pages are edited before any button is pressed, in the Cancel and PrintFails cases
        // too, so an unchanged database there shows that real edits were dropped.
        held = EditSetupPages(sheet, NewPatient());
        switch (c.sheet) {
        case Sheet::Save: meter_dialogs_testing::Click(*sheet.GetRightPanel(), CMeterSetupButtonsRight::IDC_SAVE); break;
        case Sheet::Send: meter_dialogs_testing::Click(*sheet.GetLeftPanel(), CMeterSetupButtonsLeft::IDC_SEND); break;
        case Sheet::Cancel:
            meter_dialogs_testing::Click(*sheet.GetRightPanel(), CMeterSetupButtonsRight::IDC_CANCEL);
            break;
        case Sheet::PrintFails:
            meter_dialogs_testing::Click(*sheet.GetLeftPanel(), CMeterSetupButtonsLeft::IDC_PRINT);
            break;
        // Not reached, since cancelling the choice keeps the sheet from opening; it makes the
        // switch cover every enumerator.
        case Sheet::ChoiceCancelled: break;
        }
    });
    answers->On(kPrepare, [&c](QDialog& dialog) {
        meter_dialogs_testing::Click(dialog, 218);
        meter_dialogs_testing::Click(dialog, c.meter == Meter::PreparationCancelled ? CDlgPrepareMeter::IDC_CANCEL
                                                                                   : CDlgPrepareMeter::IDC_OK);
    });
    answers->On(kConnection, ModalAnswers::RunEvents());
    // Answering No gives up after the first failure, so the command ends and the error log can be
    // compared.
    answers->On(kRetry, ModalAnswers::EndWith(kNo));
    answers->On(kInsulinsIncomplete, ModalAnswers::EndWith(kContinue));
    answers->On(kPumpInsulinNotice, ModalAnswers::EndWith(kContinue));
    CDocPatient document(&context);
    // The document is a local variable here, so it must not delete itself.
    document.SetAutoDelete(false);
    document.OpenDocument(PatientId());
    ASSERT_NE(document.GetMetaPatient(), nullptr);
    // Taken after the insulin and the profiles are in place, so a later difference comes from the
    // command and not from the preparation.
    const std::string before = StoredRows();
    const std::vector<std::string> storedBefore = SetupFields(Reopened().Get());
    // True is expected even for cancelled and failed runs; the outcome shows in the dialogs, the
    // log and the stored rows instead.
    EXPECT_TRUE(document.RunCommand(ID_SET_UP_METER));

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(env.Log(), c.logged);
    const std::vector<std::string> stored = SetupFields(Reopened().Get());
    if (c.stored) {
        ASSERT_FALSE(held.empty());
        EXPECT_EQ(stored, held);
        // Guards against a pass without effect: if the edits equalled the old values, the
        // comparison with the held ones would succeed even when nothing was saved.
        EXPECT_NE(stored, storedBefore);
    } else {
        // Compares whole rows rather than just the sheet's fields, so a stray write to another
        // table is caught as well.
        EXPECT_EQ(StoredRows(), before);
    }
    auto& meter = *env.tessera;
    EXPECT_EQ(!meter.commands().empty(), c.connected);
    // The expected settings are read from the reopened patient, not from constants, so this checks
    // that meter and database agree. Enumerators are compared as decimal text, a value of 2 as
    // "2".
    if (c.sent) {
        platform::com::ComPtr<VELMETAPATIENTLib::IMeterSetup> setup;
        ASSERT_EQ(Reopened().As(setup), S_OK);
        VELMETAPATIENTLib::_E_METER_LANGUAGE language{};
        VELMETAPATIENTLib::_S_METER_OPTIONS options{};
        ASSERT_EQ(setup->GetMeterLanguage(&language), S_OK);
        ASSERT_EQ(setup->GetMeterOptions(&options), S_OK);
        EXPECT_EQ(meter.setup("7"), std::to_string(int(language)));
        EXPECT_EQ(meter.setup("8"), std::to_string(int(options.eDateFmt)));
        EXPECT_EQ(meter.setup("9"), std::to_string(int(options.eTimeFmt)));
        EXPECT_EQ(meter.setup("C"), std::to_string(int(options.eDecimalFmt)));
        EXPECT_EQ(meter.setup("I"), "1");
        EXPECT_NE(meter.setup("J"), "");
        platform::com::ComPtr<VELMETAPATIENTLib::ITips> tips;
        ASSERT_EQ(Reopened().As(tips), S_OK);
        std::int32_t tipsOn = 0;
        ASSERT_EQ(tips->GetTipMsgsStatus(&tipsOn), S_OK);
        // Any non-zero status counts as on, so it is reduced to "1" or "0" before comparing.
        EXPECT_EQ(meter.setup("K"), tipsOn ? "1" : "0");
        for (int slot = 1; slot <= 10; ++slot) EXPECT_NE(meter.setup("M," + std::to_string(slot)), "") << slot;
        // The diary defaults replaced the meter's own (1.0, 2.0, 0.5, 30 g, ...).
        for (int block = 1; block <= 8; ++block)
            EXPECT_EQ(meter.setup("E," + std::to_string(block)).find("\t1.0\t2.0\t0.5\t30\t"), std::string::npos)
                << block;
    }
}

const std::vector<std::uint32_t> kToTheMeter = {kChoice, kSheet, kPrepare, kConnection};

// A send stores first and contacts the meter afterwards, so a cancelled preparation still has
// stored true while sent and connected are false. With an insulin the meter lacks, one notice
// precedes the sheet and another follows it, and the preparation never opens. The failed print
// shows the retry question yet stores nothing. The names become test name suffixes, so they must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Document, MeterSetupCommand,
    ::testing::Values(
        Case{"ChoiceCancelled", Sheet::ChoiceCancelled, Meter::Answers, {kChoice}, false, false, false, {}},
        Case{"SheetCancelled", Sheet::Cancel, Meter::Answers, {kChoice, kSheet}, false, false, false, {}},
        Case{"SaveOnly", Sheet::Save, Meter::Answers, {kChoice, kSheet}, true, false, false, {}},
        Case{"Send", Sheet::Send, Meter::Answers, kToTheMeter, true, true, true, {}},
        Case{"SendWithAnInsulinTheMeterLacks", Sheet::Send, Meter::LacksTheInsulin,
             {kChoice, kPumpInsulinNotice, kSheet, kInsulinsIncomplete}, true, false, false, {}},
        Case{"SendWithThePreparationCancelled", Sheet::Send, Meter::PreparationCancelled,
             {kChoice, kSheet, kPrepare}, true, false, false, {}},
        Case{"MeterSilentBetweenTwoProfiles", Sheet::Send, Meter::SilentBetweenProfiles,
             {kChoice, kSheet, kPrepare, kConnection, kRetry}, true, false, true,
             {"E_MTR_METER_ERR\tPutBasalProfiles() Class: 3, ID: 102",
              "E_MTR_METER_ERR\tCMeterSetup::PutBasalProfiles: written before the failure: PutBasalProfiles(1)",
              "0xcfca0002\t [ExSetup in CDocPatient::OnSetUpMeter]"}},
        Case{"PrintFails", Sheet::PrintFails, Meter::Answers, {kChoice, kSheet, kRetry}, false, false, false,
             {"0x8007000e\tRan out of memory [ExSetup in CDocPatient::OnSetUpMeter]"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace meter_testing
