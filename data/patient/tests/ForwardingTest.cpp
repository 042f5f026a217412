// Forwarded methods of the patient object check their pointer arguments
// before the area is called; the reminders answer E_NOTIMPL.
#include <functional>

#include "PatientServerFixture.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

// Every test starts with a new patient already open, so the results below come from an object in
// normal use and not from one that was never opened.
class ForwardingTest : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since NewPatient relies on it.
        PatientServerFixture::SetUp();
        patient = NewPatient<IMetaPatient>();
        // Stops the set-up here, as the next line would call through a null pointer.
        ASSERT_TRUE(patient);
        ASSERT_EQ(patient->OpenNew(), S_OK);
    }

public:
    // Public because the functions built by On call it from outside the class.
    template <class I>
    ComPtr<I> Itf()
    {
        return patient.As<I>();
    }

protected:
    ComPtr<IMetaPatient> patient;
};

struct NullCase {
    const char* name;
    // Takes the fixture as an argument because the table is built before any test runs, when there
    // is no patient object yet.
    std::function<HRESULT(ForwardingTest&)> call;
};
// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const NullCase& c, std::ostream* os) { *os << c.name; }

class NullPointerTest : public ForwardingTest, public ::testing::WithParamInterface<NullCase> {};

// A case calling `f` on the patient object's interface I.
template <class I, class F>
std::function<HRESULT(ForwardingTest&)> On(F f)
{
    // Copies f into the returned function, which lives on in the table after On has returned.
    return [f](ForwardingTest& t) {
        ComPtr<I> itf = t.Itf<I>();
        // A missing interface gives E_NOINTERFACE, so the case fails on comparison with E_POINTER
        // instead of crashing on a null call.
        return itf ? f(itf.Get()) : E_NOINTERFACE;
    };
}

// Valid targets for the arguments that are not under test. They sit at namespace scope so that the
// lambdas can use them without a capture.
_S_DIARY_DATA g_diary{};
DATE g_date = 0;
std::int16_t g_count = 0;
std::int32_t g_longCount = 0;
std::int32_t g_flag = 0;

// Each row passes null for at least one pointer argument. Where a call also takes other pointers,
// many rows give those a valid address, so the refusal can be pinned on the null one.
const NullCase c_nullCases[] = {
    {"GetPatientInfo", On<IPatient>([](IPatient* i) { return i->GetPatientInfo(nullptr); })},
    {"IsThisYou", On<IPatient>([](IPatient* i) { return i->IsThisYou(nullptr, &g_flag); })},
    {"PutPatientInfo", On<IPatient>([](IPatient* i) { return i->PutPatientInfo(nullptr); })},
    {"PatientValidate", On<IPatient>([](IPatient* i) {
         // The record itself is valid here; only the place for the answer is missing.
         _S_PATIENT_INFO info{};
         return i->Validate(&info, nullptr);
     })},
    {"CanAddPhysician", On<IPatientPhysicians>([](IPatientPhysicians* i) { return i->CanAddPhysician(nullptr); })},
    {"GetAssignedPhysicians",
     On<IPatientPhysicians>([](IPatientPhysicians* i) { return i->GetAssignedPhysicians(nullptr, &g_count); })},
    {"AddMeter", On<IPatientMeters>([](IPatientMeters* i) { return i->AddMeter(nullptr); })},
    {"GetMeterByName", On<IPatientMeters>([](IPatientMeters* i) {
         BSTR model = nullptr;
         return i->GetMeterByName(nullptr, &model, nullptr);
     })},
    {"IsThisYourMeter",
     On<IPatientMeters>([](IPatientMeters* i) { return i->IsThisYourMeter(nullptr, nullptr, nullptr); })},
    {"GetInsulinsInfo",
     On<IPatientInsulins>([](IPatientInsulins* i) { return i->GetInsulinsInfo(&g_flag, nullptr, &g_count); })},
    {"PutInsulinsInfo", On<IPatientInsulins>([](IPatientInsulins* i) { return i->PutInsulinsInfo(1, nullptr, 1); })},
    {"GetTarget", On<IPersonalGoals>([](IPersonalGoals* i) { return i->GetTarget(nullptr); })},
    {"TargetCriteria", On<IPersonalGoals>([](IPersonalGoals* i) {
         return i->GetValidationCriteria(VELORVIADATALib::PARAM_BG, nullptr);
     })},
    {"GetEvents", On<IPatientEvents>([](IPatientEvents* i) { return i->GetEvents(nullptr, &g_count); })},
    {"PutWorkdays", On<IWorkdays>([](IWorkdays* i) { return i->PutWorkdays(nullptr); })},
    {"GetTimeBlocks", On<ITimeBlocks>([](ITimeBlocks* i) { return i->GetTimeBlocks(nullptr, &g_count); })},
    {"PutAllRegimenDefaults", On<IRegimen>([](IRegimen* i) { return i->PutAllRegimenDefaults(nullptr, 8); })},
    {"GetActiveProfileNumber", On<IPump>([](IPump* i) { return i->GetActiveProfileNumber(nullptr); })},
    {"GetTips", On<ITips>([](ITips* i) { return i->GetTips(nullptr, &g_count); })},
    {"GetMeterLanguage", On<IMeterSetup>([](IMeterSetup* i) { return i->GetMeterLanguage(nullptr); })},
    {"ValidateMeterLanguage",
     On<IMeterSetup>([](IMeterSetup* i) { return i->ValidateMeterLanguage(MTRLANG_ENGLISH, nullptr); })},
    {"DiaryAddNewMeas", On<IDiaryData>([](IDiaryData* i) {
         std::int32_t index = 0;
         return i->AddNewMeas(&g_diary, &index, MERGE_UNKNOWN, nullptr);
     })},
    {"GetRecordset", On<IDiaryData>([](IDiaryData* i) {
         // Only the end date is missing; the start date and the record set output are both given.
         IUnknown* rs = nullptr;
         return i->GetRecordset(VELORVIADATALib::DATERANGE_ALL, &g_date, nullptr, &rs);
     })},
    {"GetRecordIndex", On<IDiaryData>([](IDiaryData* i) { return i->GetRecordIndex(0, nullptr); })},
    {"DeleteParamRecords", On<IParameterData>([](IParameterData* i) { return i->DeleteParamRecords(nullptr, 1); })},
    {"GetParamRecordset", On<IParameterData>([](IParameterData* i) {
         return i->GetParamRecordset(VELORVIADATALib::DATERANGE_ALL, &g_date, &g_date, nullptr);
     })},
    {"PumpUpdateRecord", On<IPumpData>([](IPumpData* i) { return i->UpdateRecord(0, nullptr); })},
    {"GetDownloadStats", On<IMeterData>([](IMeterData* i) {
         // One variable serves the first five outputs, since only the missing sixth matters and
         // the values are not read.
         std::int32_t n = 0;
         return i->GetDownloadStats(&n, &n, &n, &n, &n, nullptr);
     })},
    {"MergeMeterData", On<IMeterData>([](IMeterData* i) { return i->MergeMeterData(MERGE_UNKNOWN, nullptr); })},
    {"GetBGRecordset", On<IMeterData>([](IMeterData* i) { return i->GetBGRecordset(nullptr); })},
    {"GetLogbookData", On<IReportData>([](IReportData* i) {
         // Here the start date is the null one, where GetRecordset above leaves out the end date.
         _S_REPORT_DATA* rows = nullptr;
         return i->GetLogbookData(VELORVIADATALib::DATERANGE_ALL, nullptr, &g_date, &rows, &g_longCount);
     })},
    {"PutImportBGMeas", On<IImportData>([](IImportData* i) { return i->PutImportBGMeas(nullptr); })},
    {"GetExportParamData", On<IExportData>([](IExportData* i) {
         return i->GetExportParamData(VELORVIADATALib::DATERANGE_ALL, &g_date, &g_date, nullptr, &g_longCount);
     })},
};

// Runs once per row of the table, each time with a fresh fixture and a newly opened patient.
TEST_P(NullPointerTest, MissingPointerGivesEPointer) { EXPECT_EQ(GetParam().call(*this), E_POINTER); }

// The case name becomes part of the test name, as in
// Methods/NullPointerTest.MissingPointerGivesEPointer/AddMeter. It must therefore be unique in the
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Methods, NullPointerTest, ::testing::ValuesIn(c_nullCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForwardingTest, NullPointerSetsNoChangeBit)
{
    // The bits are compared with their state before the calls and not with 0, so the test does not
    // depend on what a new patient has pending.
    std::uint32_t before = 0, after = 0;
    ASSERT_EQ(patient->GetPendingChanges(&before), S_OK);
    EXPECT_EQ(Itf<IDiaryData>()->UpdateRecord(0, nullptr), E_POINTER);
    EXPECT_EQ(Itf<IPatient>()->PutPatientInfo(nullptr), E_POINTER);
    ASSERT_EQ(patient->GetPendingChanges(&after), S_OK);
    EXPECT_EQ(after, before);
}

TEST_F(ForwardingTest, RemindersAreNotImplemented)
{
    ComPtr<IReminders> reminders = Itf<IReminders>();
    ASSERT_TRUE(reminders);
    // All pointers are valid in this test, so E_NOTIMPL is the answer of the method and not hidden
    // by a pointer check.
    BSTR messages = nullptr;
    std::int16_t count = 0;
    _S_REMINDER_SCHED sched{};
    EXPECT_EQ(reminders->GetDueReminders(&messages, &count), E_NOTIMPL);
    EXPECT_EQ(reminders->GetReminderSchedule(&sched), E_NOTIMPL);
    EXPECT_EQ(reminders->PutReminderSchedule(&sched), E_NOTIMPL);
    EXPECT_EQ(reminders->RescheduleDueReminders(), E_NOTIMPL);
}

TEST_F(ForwardingTest, RemindersCheckPointersFirst)
{
    ComPtr<IReminders> reminders = Itf<IReminders>();
    ASSERT_TRUE(reminders);
    BSTR messages = nullptr;
    std::int16_t count = 0;
    // With two outputs each is left out in turn, so checking only one of them would not pass.
    // RescheduleDueReminders takes no pointer and has no line here.
    EXPECT_EQ(reminders->GetDueReminders(nullptr, &count), E_POINTER);
    EXPECT_EQ(reminders->GetDueReminders(&messages, nullptr), E_POINTER);
    EXPECT_EQ(reminders->GetReminderSchedule(nullptr), E_POINTER);
    EXPECT_EQ(reminders->PutReminderSchedule(nullptr), E_POINTER);
}

} // namespace
