// The settings match chain over a scripted meter: which differences ask,
// what each answer changes in the patient's store or sends to the meter,
// the meter's refusals and the store's failures.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"
#include "ScriptedMeter.h"

#include "app/meter/CDlgMatchBgTargets.h"
#include "app/meter/CDlgMatchDateTime.h"
#include "app/meter/CDlgMatchTimeBlocks.h"
#include "app/meter/CDlgMatchEvents.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Timers.h"
#include "platform/ui/VirtualTimerClock.h"

#include <QLabel>

#include <map>
#include "platform/ui/MessageBox.h"

namespace meter_testing {
namespace {

using namespace VELMETERLib;
// The tests pass these ids to answers->On, which ties an answer to a particular dialog. The time
// block dialog (1008) and the clock dialog (1012) appear further down as bare numbers.
constexpr std::uint32_t kTargetsDialog = 1010, kEventsDialog = 1011, kInsulinsDialog = 1009, kAddMeterDialog = 1007;
constexpr std::uint32_t kInsulinMismatch = 0x4F2F0047;

// A test sets up the patient's store and the fields of the scripted meter, queues dialog answers
// by id, calls Run, then compares the return code, the writes the meter recorded and what the
// store now holds. Meter and store live as long as the test, so a test that loops over cases has
// to reset what the previous case left behind.
class MatchChain : public MeterOperationFixture {
protected:
    void SetUp() override
    {
        MeterOperationFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        ScriptedMeter::Install(meter);
        // Registered under the script's own model and serial, so the tests here can expect no
        // add-meter dialog between the connection dialog and the match dialogs.
        AddMeter("Bedside", meter.model, meter.serial);
    }
    // The script is a member of this fixture, so the factory is set back to null while the script
    // still exists.
    void TearDown() override { SetMeterFactory(nullptr); }

    // Takes the limits in the order high, low, hypo, as SetValues and the "PutBGTargets" text do.
    // A failing ASSERT leaves this helper but not the test that called it.
    void PatientTargets(double high, double low, double hypo)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> goals;
        ASSERT_EQ(env.patient.As(goals), S_OK);
        VELMETAPATIENTLib::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, high, low, hypo};
        ASSERT_EQ(goals->PutTarget(&target), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    // Returns high, low, hypo, the order in which the cases list them. It uses EXPECT because
    // ASSERT needs a function that returns void.
    std::vector<double> StoredTargets()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> goals;
        EXPECT_EQ(env.patient.As(goals), S_OK);
        VELMETAPATIENTLib::_S_TARGET_INFO target{};
        // The record goes both ways: the parameter set here says which target is wanted, and
        // GetTarget fills in the three levels.
        target.eMeasParam = VELORVIADATALib::PARAM_BG;
        EXPECT_EQ(goals->GetTarget(&target), S_OK);
        return {target.dHighLevel, target.dLowLevel, target.dHypoLevel};
    }
    void PatientEvents(const std::vector<std::int32_t>& ids)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientEvents> events;
        ASSERT_EQ(env.patient.As(events), S_OK);
        std::vector<VELMETAPATIENTLib::_E_EVENT> list;
        for (std::int32_t id : ids) list.push_back(static_cast<VELMETAPATIENTLib::_E_EVENT>(id));
        ASSERT_EQ(events->PutEvents(list.data(), std::int16_t(list.size())), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    std::vector<std::int32_t> StoredEvents()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientEvents> events;
        EXPECT_EQ(env.patient.As(events), S_OK);
        VELMETAPATIENTLib::_E_EVENT* ids = nullptr;
        // Null and 0 to start with, so a call that fails without filling them in yields an empty
        // list.
        std::int16_t count = 0;
        EXPECT_EQ(events->GetEvents(&ids, &count), S_OK);
        std::vector<std::int32_t> list(ids, ids + count);
        // The array comes from the COM task allocator and belongs to the caller. It has been
        // copied into the list by now, so it can be freed.
        CoTaskMemFree(ids);
        return list;
    }
    // Numbers the insulins from 1 and names them after their place, not their type: {1, 3} would
    // give place 1 type 1 "I1" and place 2 type 3 "I2".
    void PatientInsulins(bool uses, const std::vector<std::int32_t>& types)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
        ASSERT_EQ(env.patient.As(insulins), S_OK);
        std::vector<platform::com::Bstr> abbreviations;
        std::vector<VELMETAPATIENTLib::_S_PATIENT_INSULIN> records;
        // All the abbreviations are built before a pointer to one is taken. The records hold bare
        // pointers from Get(), which a growing vector could leave dangling; for the same reason
        // this vector has to outlive PutInsulinsInfo.
        for (std::size_t i = 0; i < types.size(); ++i) abbreviations.emplace_back("I" + std::to_string(i + 1));
        for (std::size_t i = 0; i < types.size(); ++i)
            records.push_back({std::int16_t(i + 1), static_cast<VELMETAPATIENTLib::_E_INSULIN>(types[i]),
                               abbreviations[i].Get()});
        ASSERT_EQ(insulins->PutInsulinsInfo(uses, records.data(), std::int16_t(records.size())), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    // Uses a fresh operation for each run over the same context, so a test can connect several
    // times. Returns the code the connection ended with, such as kDone, kNotDone or kError.
    int Run()
    {
        TestOperation operation(&context);
        return RunConnection(operation);
    }
    std::vector<std::string> Writes()
    {
        // The meter calls are made on a worker thread, so the list is copied under the meter's
        // mutex and the caller compares its own copy.
        std::lock_guard lock(meter.mutex);
        return meter.writes;
    }

    // Tests change its fields between runs, not while a connection is going on. Results read after
    // a run are taken under its mutex.
    MeterScript meter;
};

// A difference asks only when it shows after rounding to whole mg/dL, and rounding must never
// reach the store or the meter: both get the values as they were entered.
TEST_F(MatchChain, Targets)
{
    struct Case {
        const char* name;
        // What the meter's read of its targets returns. With S_MTR_NO_BG_TARGETS the values beside
        // it must be ignored, which is why that case fills them with 99.
        HRESULT meterResult;
        double meterHigh, meterLow, meterHypo;
        double patientHigh, patientLow, patientHypo;
        int answer; // 0: no dialog expected
        int code;
        std::vector<std::string> writes;
        std::vector<double> stored;
    };
    // 179.5 rounds to 180 and equals the meter's 180, so nothing is asked; 179.4 rounds to 179 and
    // is. A high and low of 0 count as no targets, so even the differing hypo of 50 against 60
    // raises no question. Answer 3 copies the meter's values into the store, answer 4 writes the
    // patient's to the meter, with 180.4 sent unrounded.
    const Case cases[] = {
        {"179.5 rounds to 180", S_OK, 180, 70, 60, 179.5, 70, 60, 0, kDone, {}, {179.5, 70, 60}},
        {"179.4 does not", S_OK, 180, 70, 60, 179.4, 70, 60, kCancel, kNotDone, {}, {179.4, 70, 60}},
        {"meter without targets", S_OK, 0, 0, 50, 180, 70, 60, 0, kDone, {}, {180, 70, 60}},
        {"meter that keeps none", S_MTR_NO_BG_TARGETS, 99, 99, 99, 180, 70, 60, 0, kDone, {}, {180, 70, 60}},
        {"keep the meter's", S_OK, 200, 80, 60, 180, 70, 60, 3, kDone, {}, {200, 80, 60}},
        {"send the patient's", S_OK, 200, 80, 60, 180.4, 70, 60, 4, kDone, {"PutBGTargets 180.4 70 60"},
         {180.4, 70, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatientTargets(c.patientHigh, c.patientLow, c.patientHypo);
        meter.targetsResult = c.meterResult;
        meter.high = c.meterHigh;
        meter.low = c.meterLow;
        meter.hypo = c.meterHypo;
        meter.writes.clear();
        // The list of runs grows over all the cases, so each one counts from where it started.
        const std::size_t before = answers->Runs().size();
        if (c.answer) answers->On(kTargetsDialog, ModalAnswers::EndWith(c.answer));
        EXPECT_EQ(Run(), c.code);
        // One run is the connection dialog itself; the second, if expected, is the targets dialog.
        EXPECT_EQ(answers->Runs().size() - before, c.answer ? 2u : 1u);
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(StoredTargets(), c.stored);
    }
}

// Opens the dialog directly, without a connection, and compares what the controls paint as well as
// their captions.
TEST_F(MatchChain, TheTargetsDialogPaintsSixValuesWithTheirUnitAndGreysKeepMeterForInconsistentOnes)
{
    struct Case {
        double hypo, low, high;
        bool enabled;
    };
    // The meter's values can be kept only if hypo < low < high holds strictly. The second case has
    // hypo equal to low (70 and 70), the third low equal to high (180 and 180), and both must
    // disable the button.
    const Case cases[] = {{60, 70, 180, true}, {70, 70, 180, false}, {60, 180, 180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Number(c.hypo) + "/" + Number(c.low) + "/" + Number(c.high));
        CDlgMatchBgTargets shown(&context, nullptr);
        // Meter values come first, then the patient's, each as high, low, hypo, whereas the case
        // struct lists them from hypo upwards. The patient's 179.5 and 70.2 must appear as 180 and
        // 70.
        shown.SetValues(c.high, c.low, c.hypo, 179.5, 70.2, 60);
        // Starts as the opposite of what is expected, so the check after DoModal also fails if the
        // handler never ran.
        bool enabled = !c.enabled;
        answers->On(kTargetsDialog, [&](QDialog& d) {
            using meter_dialogs_testing::Grab;
            using meter_dialogs_testing::PaintedButton;
            using meter_dialogs_testing::PaintedLabel;
            enabled = meter_dialogs::IsEnabled(meter_dialogs_testing::Site(d, CDlgMatchBgTargets::IDC_KEEP_METER));
            const std::pair<int, std::string> cells[] = {
                {CDlgMatchBgTargets::IDC_METER_HIGH, Number(c.high) + " mg/dL"},
                {CDlgMatchBgTargets::IDC_METER_LOW, Number(c.low) + " mg/dL"},
                {CDlgMatchBgTargets::IDC_METER_HYPO, Number(c.hypo) + " mg/dL"},
                {CDlgMatchBgTargets::IDC_PATIENT_HIGH, "180 mg/dL"}, // shown as the display rounds it
                {CDlgMatchBgTargets::IDC_PATIENT_LOW, "70 mg/dL"},
                {CDlgMatchBgTargets::IDC_PATIENT_HYPO, "60 mg/dL"}};
            for (const auto& [id, text] : cells) {
                EXPECT_EQ(meter_dialogs_testing::Caption(d, id), text) << id;
                EXPECT_EQ(Grab(d, id), PaintedLabel(d, id, text)) << id;
            }
            const int keep = CDlgMatchBgTargets::IDC_KEEP_METER;
            EXPECT_EQ(Grab(d, keep), PaintedButton(d, keep, c.enabled));
            // The button must also differ from its picture in the other state. Otherwise the line
            // above would pass even if enabled and disabled looked the same.
            EXPECT_NE(Grab(d, keep), PaintedButton(d, keep, !c.enabled));
            d.reject();
        });
        EXPECT_EQ(shown.DoModal(), platform::ui::IDCANCEL);
        EXPECT_EQ(enabled, c.enabled);
    }
}

// Each row of the targets dialog is named beside its two values, and every
// button is wide enough for its caption.
TEST_F(MatchChain, TheTargetsDialogNamesItsRowsAndFitsItsButtons)
{
    CDlgMatchBgTargets shown(&context, nullptr);
    shown.SetValues(180, 70, 60, 180, 70, 60);
    answers->On(kTargetsDialog, [&](QDialog& d) {
        // Settles the layout at its preferred size before positions and widths are read.
        d.adjustSize();
        const std::pair<int, const char*> rows[] = {{CDlgMatchBgTargets::IDC_METER_HIGH, "High limit"},
                                                    {CDlgMatchBgTargets::IDC_METER_LOW, "Low limit"},
                                                    {CDlgMatchBgTargets::IDC_METER_HYPO, "Hypo limit"}};
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            // The labels are found by object name, row1 to row3, in the same order as the table
            // above, hence i + 1.
            auto* label = d.findChild<QLabel*>(QStringLiteral("row%1").arg(i + 1));
            ASSERT_NE(label, nullptr) << rows[i].second;
            EXPECT_EQ(label->text().toStdString(), rows[i].second);
            EXPECT_TRUE(label->isVisible());
            const QRect cell = meter_dialogs_testing::Site(d, rows[i].first)->geometry();
            // The label must end no further right than where the value cell begins, and the two
            // must overlap vertically. A label spanning 10 to 25 beside a cell spanning 12 to 30
            // passes, since 10 < 30 and 12 < 25.
            EXPECT_LE(label->geometry().right(), cell.left()) << rows[i].second;
            EXPECT_TRUE(label->geometry().top() < cell.bottom() && cell.top() < label->geometry().bottom())
                << rows[i].second;
        }
        for (int id : {CDlgMatchBgTargets::IDC_USE_PATIENT, CDlgMatchBgTargets::IDC_KEEP_METER,
                       CDlgMatchBgTargets::IDC_CANCEL, CDlgMatchBgTargets::IDC_HELP}) {
            platform::ui::ControlSite* button = meter_dialogs_testing::Site(d, id);
            EXPECT_GT(button->width(), meter_dialogs::CaptionWidth(button, meter_dialogs::Caption(button))) << id;
        }
        d.reject();
    });
    EXPECT_EQ(shown.DoModal(), platform::ui::IDCANCEL);
}

// Event lists are compared in order, after the empty places have been dropped. A list too long for
// the store can still be shown, but not kept.
TEST_F(MatchChain, Events)
{
    struct Case {
        const char* name;
        std::vector<VELMETERLib::_E_EVENT> meterEvents;
        std::vector<std::int32_t> patientEvents;
        int answer; // 0: no dialog
        // Whether the button that keeps the meter's list can be pressed; checked only where a
        // dialog is expected.
        bool keepEnabled;
        std::vector<std::string> writes;
        std::vector<std::int32_t> stored;
    };
    using E = VELMETERLib::_E_EVENT;
    std::vector<E> sixteen;
    // Sixteen distinct non-zero ids (7 and 16 are skipped), so none drops out as an empty place
    // and the full count meets the store's limit.
    for (int id : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18}) sixteen.push_back(E(id));
    // {1, 0, 4, 0} shrinks to {1, 4} and equals the patient's list, so no dialog opens. {4, 1}
    // holds the same events but differs by order, and answer 3 stores it in the meter's order.
    // Answer 4 sends the patient's list with each id followed by its name.
    const Case cases[] = {
        {"empty places left out", {E(1), E(0), E(4), E(0)}, {1, 4}, 0, true, {}, {1, 4}},
        {"another order differs, kept", {E(4), E(1)}, {1, 4}, 3, true, {}, {4, 1}},
        {"sent with names", {E(4)}, {1, 4}, 4, true, {"PutEvents 1:Before Meal 4:Bedtime"}, {1, 4}},
        {"more than the store keeps", sixteen, {1}, kCancel, false, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatientEvents(c.patientEvents);
        meter.eventsResult = S_OK;
        meter.events = c.meterEvents;
        meter.writes.clear();
        // Set to the wrong value first, so a handler that never ran is noticed.
        bool keepEnabled = !c.keepEnabled;
        if (c.answer)
            answers->On(kEventsDialog, [&](QDialog& d) {
                keepEnabled =
                    meter_dialogs::IsEnabled(meter_dialogs_testing::Site(d, CDlgMatchEvents::IDC_KEEP_METER));
                d.done(c.answer);
            });
        // Cancelling ends the connection as not done. Keeping, sending and having nothing to ask
        // all end as done.
        EXPECT_EQ(Run(), c.answer == kCancel ? kNotDone : kDone);
        if (c.answer) {
            EXPECT_EQ(keepEnabled, c.keepEnabled);
        }
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(StoredEvents(), c.stored);
        // Where no answer was queued, this is what notices a dialog that opened all the same.
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// The meter reports insulin use and type 3, while the patient has types 1 and 2 but is marked as
// not using insulin. The differing types must then neither ask nor be sent: the one write is the
// status 0.
TEST_F(MatchChain, APatientWithoutInsulinSeesNoDialogButTheStatusIsWritten)
{
    PatientInsulins(false, {1, 2});
    meter.insulinResult = S_OK;
    meter.insulinStatus = 1;
    meter.insulinTypes = {VELMETERLib::_E_INSULIN(3)};
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(Writes(), std::vector<std::string>{"PutInsulinStatus 0"});
    // Only the connection dialog itself ran.
    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{CDlgMeterConnection::IDD});
}

// Abbreviations follow the insulin type, not the place. The patient has 1 as "I1" and 2 as "I2",
// the meter has 1 and 3: type 1 keeps "I1", while type 3 in place 2 must not inherit "I2".
TEST_F(MatchChain, InsulinTypesKeptFromTheMeterKeepThePatientsOwnAbbreviations)
{
    PatientInsulins(true, {1, 2});
    meter.insulinResult = S_OK;
    meter.insulinStatus = 1;
    meter.insulinTypes = {VELMETERLib::_E_INSULIN(1), VELMETERLib::_E_INSULIN(3)};
    answers->On(kInsulinsDialog, ModalAnswers::EndWith(3));
    EXPECT_EQ(Run(), kDone);
    EXPECT_TRUE(Writes().empty());
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
    ASSERT_EQ(env.patient.As(insulins), S_OK);
    // Each record carries a string of its own, so the holder is given FreePatientInsulin as the
    // way to release a record along with the array.
    CRecordArrayHolder<VELMETAPATIENTLib::_S_PATIENT_INSULIN, FreePatientInsulin> records;
    std::int32_t uses = 0;
    ASSERT_EQ(insulins->GetInsulinsInfo(&uses, records.Receive(), records.ReceiveCount()), S_OK);
    std::vector<std::string> stored;
    for (const auto& record : records)
        stored.push_back(std::to_string(record.nInsNumber) + ":" + std::to_string(record.eInsulin) + ":" +
                         platform::com::BstrToUtf8(record.pszInsAbbr));
    // Insulin 1 stays the patient's own "I1"; insulin 2 takes the system's abbreviation.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], "1:1:I1");
    // rfind with position 0 tests for a prefix. Place and type are fixed here, but the
    // abbreviation after them comes from the system and is not spelled out.
    EXPECT_EQ(stored[1].rfind("2:3:", 0), 0u);
    EXPECT_NE(stored[1], "2:3:I2");
    // The meter named two insulins, yet three records come back; the third place is filled with
    // insulin 0.
    EXPECT_EQ(stored[2].rfind("3:0:", 0), 0u);
    EXPECT_EQ(uses, 1);
}

// The worker makes the meter calls and asks the question, but the message itself must run on the
// GUI thread. The answer then has to travel back to the worker, where Continue finishes the
// connection and Cancel ends it as not done.
TEST_F(MatchChain, RefusedInsulinTypesAreAskedAboutOnTheGuiThreadForTheWorker)
{
    struct Case {
        int answer;
        int code;
    };
    for (const Case& c : {Case{kContinue, kDone}, Case{kCancel, kNotDone}}) {
        SCOPED_TRACE(c.answer);
        PatientInsulins(true, {1, 2});
        meter.insulinResult = S_OK;
        meter.insulinStatus = 1;
        meter.insulinTypes = {VELMETERLib::_E_INSULIN(3)};
        // The meter accepts the status and refuses the types, which brings up the mismatch message
        // after answer 4 has chosen to send the patient's insulins.
        meter.putInsulinTypesResult = S_MTR_OUT_OF_RANGE;
        meter.writes.clear();
        // The threads are cleared for each case as well, so the last entry below comes from this
        // run.
        meter.threads.clear();
        answers->On(kInsulinsDialog, ModalAnswers::EndWith(4));
        Qt::HANDLE shownOn = nullptr;
        answers->On(kInsulinMismatch, [&](QDialog& d) {
            // Taken inside the handler, so it records the thread on which the message is shown.
            // The thread that asked is recorded separately in the run entry.
            shownOn = QThread::currentThreadId();
            d.done(c.answer);
        });
        EXPECT_EQ(Run(), c.code);
        ASSERT_FALSE(answers->Runs().empty());
        const auto& asked = answers->Runs().back();
        EXPECT_EQ(asked.id, kInsulinMismatch);
        EXPECT_EQ(shownOn, QThread::currentThreadId());
        // The thread list and the writes are both read under this one lock, which is held to the
        // end of the case. Writes() would lock the same mutex again, so the member is read
        // directly.
        std::lock_guard lock(meter.mutex);
        ASSERT_FALSE(meter.threads.empty());
        EXPECT_EQ(asked.thread, meter.threads.back()); // asked by the worker that made the meter calls
        EXPECT_NE(asked.thread, QThread::currentThreadId());
        // The two types are padded with 0 to three places. The refused call is still recorded,
        // because it did reach the meter.
        EXPECT_EQ(meter.writes, (std::vector<std::string>{"PutInsulinStatus 1", "PutInsulinTypes 1 2 0"}));
    }
}

// Here the meter works and the store fails: keeping the meter's 200/80/60 needs a write to
// TARGETS, which the triggers abort.
TEST_F(MatchChain, AStoreThatFailsInAStepEndsTheConnectionWithItsCode)
{
    PatientTargets(180, 70, 60);
    meter.targetsResult = S_OK;
    meter.high = 200;
    meter.low = 80;
    meter.hypo = 60;
    // A second connection to the same database file. The triggers go in after PatientTargets has
    // saved, since they would abort that write too.
    auto database = platform::db::Connection::create();
    database->open(env.Database().DatabasePath());
    // One trigger for updates and one for inserts, so the failure does not depend on which of the
    // two the store uses to save a target.
    database->execute("CREATE TRIGGER full BEFORE UPDATE ON TARGETS BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    database->execute("CREATE TRIGGER full2 BEFORE INSERT ON TARGETS BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    answers->On(kTargetsDialog, ModalAnswers::EndWith(3));
    EXPECT_EQ(Run(), kError);
    EXPECT_TRUE(FAILED(result));
    // The store's own error code has to arrive, not a general failure put in its place.
    EXPECT_NE(result, E_FAIL);
}

} // namespace
} // namespace meter_testing

namespace meter_testing {
namespace {

// The patient's targets sent to a simulated Ravel reach it as its own texts.
TEST_F(MeterOperationFixture, TargetsSentToTheRavelArriveAsItsTexts)
{
    // A Ravel that keeps a hypo threshold beside its targets.
    velmeter::testsupport::MeterProfile ravel = velmeter::testsupport::kRavel;
    // Differs from the patient's hypo of 60, so the "60" read back at the end proves that the
    // threshold was really written.
    ravel.setup["6"] = "50";
    env.Simulate(ravel, velmeter::testsupport::kRavelDriver, 1);
    platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> goals;
    ASSERT_EQ(env.patient.As(goals), S_OK);
    VELMETAPATIENTLib::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 180, 70, 60};
    ASSERT_EQ(goals->PutTarget(&target), S_OK);
    ASSERT_EQ(env.patient->Save(), S_OK);
    // No meter has been registered in this test, so the connection first asks for one to be added.
    // The name is typed before the click on 1167.
    answers->On(kAddMeterDialog, [](QDialog& add) {
        meter_dialogs_testing::TypeName(add, "Ravel");
        meter_dialogs_testing::Click(add, 1167);
    });
    answers->On(kTargetsDialog, ModalAnswers::EndWith(4));
    // Whatever else the Ravel holds differently stays as it is.
    for (std::uint32_t other : {kInsulinsDialog, kEventsDialog}) answers->On(other, ModalAnswers::EndWith(3));
    TestOperation operation(&context);
    EXPECT_EQ(RunConnection(operation), kDone);
    // The simulated meter keeps its settings as text under numbered keys: "5" takes the high
    // limit, "4" the low and "6" the hypo.
    EXPECT_EQ(env.meter->setup("5"), "180");
    EXPECT_EQ(env.meter->setup("4"), "70");
    EXPECT_EQ(env.meter->setup("6"), "60");
}

} // namespace
} // namespace meter_testing

namespace meter_testing {
namespace {

using velmeter::testsupport::MeterTestEnvironment;

// 30 December 1899 is day zero of a DATE, so the result is just the fraction of a day: 06:00 gives
// 0.25 and 12:00 gives 0.5.
DATE Clock(int hour, int minute, int second = 0) { return platform::sys::MakeDate(1899, 12, 30, hour, minute, second); }

// The patient's default blocks: 05:30, 08:00, 11:00, 12:30, 17:00, 18:30, 21:30, 00:00.
std::vector<VELMETERLib::_S_TIME_BLOCK> DefaultBlocks()
{
    // Block id n sits at index n - 1, both here and in the returned vector; the TimeBlocks test
    // relies on this when it changes a single block.
    const int starts[8][2] = {{5, 30}, {8, 0}, {11, 0}, {12, 30}, {17, 0}, {18, 30}, {21, 30}, {0, 0}};
    std::vector<VELMETERLib::_S_TIME_BLOCK> blocks;
    for (int id = 1; id <= 8; ++id)
        blocks.push_back({VELMETERLib::_E_TIME_BLOCK(id), Clock(starts[id - 1][0], starts[id - 1][1])});
    return blocks;
}

// Adds views of the store that show a settings match changed what it should and left the rest of
// the database alone.
class MatchSettings : public MatchChain {
protected:
    // Every table but `except`, row by row, as the database holds it.
    std::string TablesBut(const std::string& except)
    {
        // Opens its own connection to the file, so the dump shows what was really saved and not
        // what the patient object holds in memory.
        auto database = platform::db::Connection::create();
        database->open(env.Database().DatabasePath());
        std::string all;
        auto rows = [&](const std::string& sql, auto&& each) {
            auto set = platform::db::Recordset::create();
            set->open(sql, database, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                      platform::db::CommandType::Text);
            for (; !set->eof(); set->moveNext()) each(*set);
        };
        // The names are collected first and each table is read afterwards. sqlite_sequence is left
        // out because it is SQLite's own bookkeeping for autoincrement keys.
        std::vector<std::string> tables;
        rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name",
             [&](platform::db::Recordset& set) { tables.push_back(set.value(0).toText()); });
        for (const std::string& table : tables) {
            if (table == except) continue;
            // Ordering by rowid gives two dumps the same row order, so comparing them as strings
            // reveals a changed, added or missing row.
            rows("SELECT * FROM \"" + table + "\" ORDER BY rowid", [&](platform::db::Recordset& set) {
                all += table;
                for (int i = 0; i < set.fieldCount(); ++i) all += "|" + set.value(i).toText();
                all += "\n";
            });
        }
        return all;
    }
    std::vector<DATE> StoredStarts()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::ITimeBlocks> blocks;
        EXPECT_EQ(env.patient.As(blocks), S_OK);
        VELMETAPATIENTLib::_S_TIME_BLOCK* records = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(blocks->GetTimeBlocks(&records, &count), S_OK);
        std::vector<DATE> starts;
        for (int i = 0; i < count; ++i) starts.push_back(records[i].dtStartTime);
        // The start times have been copied out, so the array can go back to the COM task
        // allocator.
        CoTaskMemFree(records);
        return starts;
    }
};

TEST_F(MatchSettings, TimeBlocks)
{
    struct Case {
        const char* name;
        // Ids count from 1. A value of -1 stands for a meter that returns an empty list.
        int block;        // the meter's block that differs (0: none)
        DATE start;       // its start there
        int answer;       // 0: no dialog expected
        bool patientKeeps; // the patient's blocks stay as they are
        bool sent;         // the patient's blocks were written to the meter
    };
    // Starts are compared by the minute: 08:00:40 against the patient's 08:00 asks nothing, 08:01
    // does. Answer 4 then sends the patient's blocks and leaves the store as it was; answer 3
    // moves the stored block 2 to 08:01.
    const Case cases[] = {
        {"the same", 0, 0, 0, true, false},
        {"a meter without blocks", -1, 0, 0, true, false},
        {"seconds apart", 2, Clock(8, 0, 40), 0, true, false},
        {"a minute apart, sent", 2, Clock(8, 1), 4, true, true},
        {"a minute apart, kept", 2, Clock(8, 1), 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meter.timeBlocksResult = S_OK;
        meter.timeBlocks = DefaultBlocks();
        if (c.block > 0) meter.timeBlocks[std::size_t(c.block - 1)].dtStartTime = c.start;
        if (c.block < 0) meter.timeBlocks.clear();
        meter.writes.clear();
        // Both snapshots have to be taken before the run, as they are what the result is measured
        // against.
        const std::vector<DATE> before = StoredStarts();
        const std::string others = TablesBut("TIME_BLOCKS");
        if (c.answer) answers->On(1008, ModalAnswers::EndWith(c.answer));
        EXPECT_EQ(Run(), kDone);
        // An answer still waiting would mean that the expected dialog never opened.
        EXPECT_EQ(answers->Waiting(), 0u);
        std::vector<DATE> expected = before;
        // Only the one differing block may move; the other seven must keep their starts.
        if (!c.patientKeeps) expected[std::size_t(c.block - 1)] = c.start;
        EXPECT_EQ(StoredStarts(), expected);
        EXPECT_EQ(TablesBut("TIME_BLOCKS"), others); // nothing else changed
        // ASSERT and not EXPECT, because the check below reads the first write and needs it to
        // exist.
        ASSERT_EQ(Writes().size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(Writes()[0].rfind("PutTimeBlocks 1@", 0), 0u);
        }
        // Put the patient's blocks back for the next case.
        if (!c.patientKeeps) {
            platform::com::ComPtr<VELMETAPATIENTLib::ITimeBlocks> blocks;
            ASSERT_EQ(env.patient.As(blocks), S_OK);
            std::vector<VELMETAPATIENTLib::_S_TIME_BLOCK> records;
            for (std::size_t i = 0; i < before.size(); ++i)
                records.push_back({VELMETAPATIENTLib::_E_TIME_BLOCK(i + 1), before[i]});
            ASSERT_EQ(blocks->PutTimeBlocks(records.data(), std::int16_t(records.size())), S_OK);
            ASSERT_EQ(env.patient->Save(), S_OK);
        }
    }
}

// A block's end is not stored: it is one minute before the next block starts, and the last block
// wraps round to the first. The meter's blocks at 6:00 and 9:00 therefore show as 6:00 to 8:59 and
// 9:00 to 5:59.
TEST_F(MatchSettings, TheTimeBlockCellsShowBothSidesAndNothingForABlockOneSideLacks)
{
    meter.timeBlocksResult = S_OK;
    meter.timeBlocks = {{VELMETERLib::_E_TIME_BLOCK(1), Clock(6, 0)}, {VELMETERLib::_E_TIME_BLOCK(2), Clock(9, 0)}};
    std::map<int, std::string> cells;
    answers->On(1008, [&](QDialog& d) {
        // Walks all the cells the dialog lists for its blocks. The captions are kept for the
        // checks after the run, when the dialog is gone.
        for (const auto& block : CDlgMatchTimeBlocks::kCells)
            for (int id : block) {
                cells[id] = meter_dialogs_testing::Caption(d, id);
                EXPECT_EQ(meter_dialogs_testing::Grab(d, id), meter_dialogs_testing::PaintedLabel(d, id, cells[id]))
                    << id;
            }
        d.done(platform::ui::IDCANCEL);
    });
    EXPECT_EQ(Run(), kNotDone);
    EXPECT_EQ(cells[1223], "6:00 AM"); // meter block 1
    EXPECT_EQ(cells[1221], "8:59 AM");
    EXPECT_EQ(cells[1229], "9:00 AM"); // meter block 2 ends before block 1 starts again
    EXPECT_EQ(cells[1227], "5:59 AM");
    EXPECT_EQ(cells[1232], "");        // block 3 only the patient has
    EXPECT_EQ(cells[1230], "");
    // The patient's block 3, beside the meter's empty cells: its 12:29 comes from block 4 starting
    // at 12:30.
    EXPECT_EQ(cells[1256], "11:00 AM");
    EXPECT_EQ(cells[1254], "12:29 PM");
    EXPECT_EQ(cells[1247], "12:00 AM"); // patient block 8 starts at midnight
    EXPECT_EQ(cells[1245], "5:29 AM");
}

// A clock up to and including 600 seconds off passes in silence, and one second more asks. Unlike
// the other match dialogs, Cancel here does not end the connection: it still finishes as done,
// with the meter's clock left alone.
TEST_F(MatchSettings, TheMeterClock)
{
    const DATE now = platform::sys::Now();
    struct Case {
        const char* name;
        double offSeconds;
        int answer; // 0: no dialog
        bool set;
    };
    const Case cases[] = {
        {"600 s off passes", 600, 0, false},
        {"600 s ahead passes", -600, 0, false},
        {"601 s off asks, set", 601, 3, true},
        {"601 s off asks, Cancel passes", 601, platform::ui::IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meter.dateTimeResult = S_OK;
        // A DATE counts days, so seconds are divided by 86400. A positive offset puts the meter
        // behind the computer, a negative one ahead.
        meter.dateTime = now - c.offSeconds / 86400.0;
        meter.writes.clear();
        if (c.answer) answers->On(1012, ModalAnswers::EndWith(c.answer));
        EXPECT_EQ(Run(), kDone);
        EXPECT_EQ(answers->Waiting(), 0u);
        // Setting the clock must send the computer's time, not the meter's own. The exact match
        // with a value read before the loop needs a clock that stands still during the test.
        EXPECT_EQ(Writes(), c.set ? std::vector<std::string>{"PutDateTime " + Number(now)} : std::vector<std::string>{});
    }
}

// "Set Meter Clock" and Cancel show their whole captions.
TEST_F(MatchSettings, TheClockDialogsButtonsFitTheirCaptions)
{
    answers->On(1012, [&](QDialog& d) {
        d.adjustSize();
        for (int id : {CDlgMatchDateTime::IDC_SET_CLOCK, CDlgMatchDateTime::IDC_CANCEL}) {
            platform::ui::ControlSite* button = meter_dialogs_testing::Site(d, id);
            ASSERT_NE(button, nullptr) << id;
            const std::string caption = meter_dialogs::Caption(button);
            EXPECT_FALSE(caption.empty()) << id;
            // Demands more than 8 pixels beyond the caption, so that the text does not touch the
            // button's edges.
            EXPECT_GT(button->width(), meter_dialogs::CaptionWidth(button, caption) + 8) << caption;
        }
        d.done(platform::ui::IDCANCEL);
    });
    CDlgMatchDateTime shown(&context, nullptr);
    shown.SetMeterTime(COleDateTime(platform::sys::MakeDate(2024, 1, 31, 8, 30, 0)));
    EXPECT_EQ(shown.DoModal(), platform::ui::IDCANCEL);
}

TEST_F(MatchSettings, TheClockDialogShowsTheMeterTimeOrItsAbsenceAndTheComputerTimeMoving)
{
    auto timers = std::make_shared<platform::ui::VirtualTimerClock>();
    // Put in place before a dialog is created, so the dialog's refresh runs on virtual time and
    // the test need not wait a real second.
    platform::ui::ScopedTimerClock useTimers(timers);
    struct Case {
        DATE meterTime;
        std::string shown;
    };
    // A meter time of 0 stands for a meter without a usable clock and must show as text, not as a
    // date in 1899.
    const Case cases[] = {{platform::sys::MakeDate(2024, 1, 31, 8, 30, 0), "1/31/2024 8:30:00 AM"},
                          {0, "No valid time"}};
    for (const Case& c : cases) {
        std::string meterShown, before, after;
        answers->On(1012, [&](QDialog& d) {
            meterShown = meter_dialogs_testing::Caption(d, CDlgMatchDateTime::IDC_METER_TIME);
            before = meter_dialogs_testing::Caption(d, CDlgMatchDateTime::IDC_COMPUTER_TIME);
            // The computer's clock has to move before the timers advance; the other way round, the
            // refresh would read 9:30:00 again. The override ends with the handler, so the next
            // case starts from 9:30:00 once more.
            platform::sys::ScopedClock later(platform::sys::MakeDate(2026, 12, 14, 9, 30, 1));
            timers->Advance(1000);
            after = meter_dialogs_testing::Caption(d, CDlgMatchDateTime::IDC_COMPUTER_TIME);
            EXPECT_EQ(meter_dialogs_testing::Grab(d, CDlgMatchDateTime::IDC_COMPUTER_TIME),
                      meter_dialogs_testing::PaintedLabel(d, CDlgMatchDateTime::IDC_COMPUTER_TIME,
                                                          "12/14/2026 9:30:01 AM"));
            d.done(platform::ui::IDCANCEL);
        });
        CDlgMatchDateTime shown(&context, nullptr);
        shown.SetMeterTime(COleDateTime(c.meterTime));
        EXPECT_EQ(shown.DoModal(), platform::ui::IDCANCEL);
        EXPECT_EQ(meterShown, c.shown);
        EXPECT_EQ(before, "12/14/2026 9:30:00 AM");
        EXPECT_EQ(after, "12/14/2026 9:30:01 AM");
        EXPECT_EQ(timers->Pending(), 0u); // the refresh stopped with the dialog
    }
}

} // namespace
} // namespace meter_testing
