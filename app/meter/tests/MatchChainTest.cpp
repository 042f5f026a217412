// The settings match chain over a scripted meter: which differences ask,
// what each answer changes in the patient's store or sends to the meter,
// the meter's refusals and the store's failures.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"
#include "ScriptedMeter.h"

#include "app/meter/CDlgMatchBgTargets.h"
#include "app/meter/CDlgMatchEvents.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"

namespace meter_testing {
namespace {

using namespace VELMETERLib;
constexpr std::uint32_t kTargetsDialog = 1010, kEventsDialog = 1011, kInsulinsDialog = 1009, kAddMeterDialog = 1007;
constexpr std::uint32_t kInsulinMismatch = 0x4F2F0047;

class MatchChain : public MeterOperationFixture {
protected:
    void SetUp() override
    {
        MeterOperationFixture::SetUp();
        if (HasFatalFailure()) return;
        ScriptedMeter::Install(meter);
        AddMeter("Bedside", meter.model, meter.serial);
    }
    void TearDown() override { SetMeterFactory(nullptr); }

    void PatientTargets(double high, double low, double hypo)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> goals;
        ASSERT_EQ(env.patient.As(goals), S_OK);
        VELMETAPATIENTLib::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, high, low, hypo};
        ASSERT_EQ(goals->PutTarget(&target), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    std::vector<double> StoredTargets()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> goals;
        EXPECT_EQ(env.patient.As(goals), S_OK);
        VELMETAPATIENTLib::_S_TARGET_INFO target{};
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
        std::int16_t count = 0;
        EXPECT_EQ(events->GetEvents(&ids, &count), S_OK);
        std::vector<std::int32_t> list(ids, ids + count);
        CoTaskMemFree(ids);
        return list;
    }
    void PatientInsulins(bool uses, const std::vector<std::int32_t>& types)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
        ASSERT_EQ(env.patient.As(insulins), S_OK);
        std::vector<platform::com::Bstr> abbreviations;
        std::vector<VELMETAPATIENTLib::_S_PATIENT_INSULIN> records;
        for (std::size_t i = 0; i < types.size(); ++i) abbreviations.emplace_back("I" + std::to_string(i + 1));
        for (std::size_t i = 0; i < types.size(); ++i)
            records.push_back({std::int16_t(i + 1), static_cast<VELMETAPATIENTLib::_E_INSULIN>(types[i]),
                               abbreviations[i].Get()});
        ASSERT_EQ(insulins->PutInsulinsInfo(uses, records.data(), std::int16_t(records.size())), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    int Run()
    {
        TestOperation operation(&context);
        return RunConnection(operation);
    }
    std::vector<std::string> Writes()
    {
        std::lock_guard lock(meter.mutex);
        return meter.writes;
    }

    MeterScript meter;
};

TEST_F(MatchChain, Targets)
{
    struct Case {
        const char* name;
        HRESULT meterResult;
        double meterHigh, meterLow, meterHypo;
        double patientHigh, patientLow, patientHypo;
        int answer; // 0: no dialog expected
        int code;
        std::vector<std::string> writes;
        std::vector<double> stored;
    };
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
        const std::size_t before = answers->Runs().size();
        if (c.answer) answers->On(kTargetsDialog, ModalAnswers::EndWith(c.answer));
        EXPECT_EQ(Run(), c.code);
        EXPECT_EQ(answers->Runs().size() - before, c.answer ? 2u : 1u);
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(StoredTargets(), c.stored);
    }
}

TEST_F(MatchChain, TheKeepMeterButtonNeedsConsistentMeterTargets)
{
    struct Case {
        double hypo, low, high;
        bool enabled;
    };
    const Case cases[] = {{60, 70, 180, true}, {70, 70, 180, false}, {60, 180, 180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hypo) + "/" + std::to_string(c.low) + "/" + std::to_string(c.high));
        CDlgMatchBgTargets shown(&context, nullptr);
        shown.SetValues(c.high, c.low, c.hypo, 180, 70, 60);
        bool enabled = !c.enabled;
        std::string meterHigh, unitShown;
        answers->On(kTargetsDialog, [&](QDialog& d) {
            enabled = meter_dialogs::IsEnabled(meter_dialogs_testing::Site(d, CDlgMatchBgTargets::IDC_KEEP_METER));
            meterHigh = meter_dialogs_testing::Caption(d, CDlgMatchBgTargets::IDC_METER_HIGH);
            d.reject();
        });
        EXPECT_EQ(shown.DoModal(), platform::ui::IDCANCEL);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(meterHigh, "180 mg/dL");
    }
}

TEST_F(MatchChain, Events)
{
    struct Case {
        const char* name;
        std::vector<VELMETERLib::_E_EVENT> meterEvents;
        std::vector<std::int32_t> patientEvents;
        int answer; // 0: no dialog
        bool keepEnabled;
        std::vector<std::string> writes;
        std::vector<std::int32_t> stored;
    };
    using E = VELMETERLib::_E_EVENT;
    std::vector<E> sixteen;
    for (int id : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18}) sixteen.push_back(E(id));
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
        bool keepEnabled = !c.keepEnabled;
        if (c.answer)
            answers->On(kEventsDialog, [&](QDialog& d) {
                keepEnabled =
                    meter_dialogs::IsEnabled(meter_dialogs_testing::Site(d, CDlgMatchEvents::IDC_KEEP_METER));
                d.done(c.answer);
            });
        EXPECT_EQ(Run(), c.answer == kCancel ? kNotDone : kDone);
        if (c.answer) {
            EXPECT_EQ(keepEnabled, c.keepEnabled);
        }
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(StoredEvents(), c.stored);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

TEST_F(MatchChain, APatientWithoutInsulinSeesNoDialogButTheStatusIsWritten)
{
    PatientInsulins(false, {1, 2});
    meter.insulinResult = S_OK;
    meter.insulinStatus = 1;
    meter.insulinTypes = {VELMETERLib::_E_INSULIN(3)};
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(Writes(), std::vector<std::string>{"PutInsulinStatus 0"});
    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{CDlgMeterConnection::IDD});
}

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
        meter.putInsulinTypesResult = S_MTR_OUT_OF_RANGE;
        meter.writes.clear();
        meter.threads.clear();
        answers->On(kInsulinsDialog, ModalAnswers::EndWith(4));
        Qt::HANDLE shownOn = nullptr;
        answers->On(kInsulinMismatch, [&](QDialog& d) {
            shownOn = QThread::currentThreadId();
            d.done(c.answer);
        });
        EXPECT_EQ(Run(), c.code);
        ASSERT_FALSE(answers->Runs().empty());
        const auto& asked = answers->Runs().back();
        EXPECT_EQ(asked.id, kInsulinMismatch);
        EXPECT_EQ(shownOn, QThread::currentThreadId());
        std::lock_guard lock(meter.mutex);
        ASSERT_FALSE(meter.threads.empty());
        EXPECT_EQ(asked.thread, meter.threads.back()); // asked by the worker that made the meter calls
        EXPECT_NE(asked.thread, QThread::currentThreadId());
        EXPECT_EQ(meter.writes, (std::vector<std::string>{"PutInsulinStatus 1", "PutInsulinTypes 1 2 0"}));
    }
}

TEST_F(MatchChain, AStoreThatFailsInAStepEndsTheConnectionWithItsCode)
{
    PatientTargets(180, 70, 60);
    meter.targetsResult = S_OK;
    meter.high = 200;
    meter.low = 80;
    meter.hypo = 60;
    auto database = platform::db::Connection::create();
    database->open(env.Database().DatabasePath());
    database->execute("CREATE TRIGGER full BEFORE UPDATE ON TARGETS BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    database->execute("CREATE TRIGGER full2 BEFORE INSERT ON TARGETS BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    answers->On(kTargetsDialog, ModalAnswers::EndWith(3));
    EXPECT_EQ(Run(), kError);
    EXPECT_TRUE(FAILED(result));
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
    ravel.setup["6"] = "50";
    env.Simulate(ravel, velmeter::testsupport::kRavelDriver, 1);
    platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> goals;
    ASSERT_EQ(env.patient.As(goals), S_OK);
    VELMETAPATIENTLib::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 180, 70, 60};
    ASSERT_EQ(goals->PutTarget(&target), S_OK);
    ASSERT_EQ(env.patient->Save(), S_OK);
    answers->On(kAddMeterDialog, [](QDialog& add) {
        meter_dialogs_testing::TypeName(add, "Ravel");
        meter_dialogs_testing::Click(add, 1167);
    });
    answers->On(kTargetsDialog, ModalAnswers::EndWith(4));
    // Whatever else the Ravel holds differently stays as it is.
    for (std::uint32_t other : {kInsulinsDialog, kEventsDialog}) answers->On(other, ModalAnswers::EndWith(3));
    TestOperation operation(&context);
    EXPECT_EQ(RunConnection(operation), kDone);
    EXPECT_EQ(env.meter->setup("5"), "180");
    EXPECT_EQ(env.meter->setup("4"), "70");
    EXPECT_EQ(env.meter->setup("6"), "60");
}

} // namespace
} // namespace meter_testing
