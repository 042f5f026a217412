// The patient object's records: defaults, lazy loading, meal-class
// templates, copying, resetting, meal windows, operators and its parts.
#include <cstring>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Drives the patient object through its COM interface and compares what it holds in memory with
// the fixture's tables. A test gives a new object an identifier and the gateway, asks for records
// by number, and gets pointers into the object's own storage, so a change made through such a
// pointer is seen by later calls on that object. GetFlags tells which records have been asked for.
// Settings and rows are therefore changed before the object that should see them is created.
class PatientObjectTest : public LegacyServerFixture {
protected:
    ComPtr<IPatient> Patient(LONG id)
    {
        auto patient = Create<IPatient>("LorantPro.Patient");
        patient->SetID(id, gateway.Get());
        return patient;
    }
};

TEST_F(PatientObjectTest, NewObjectsTakeTheirLimitsFromTheSettings)
{
    // No SetID here: without an identifier or gateway, the record can only hold the defaults.
    auto fresh = Create<IPatient>("LorantPro.Patient");
    tagPATIENTDATA1* data = nullptr;
    fresh->GetPatientData1(&data);
    EXPECT_EQ(data->m_lID, -1);
    EXPECT_EQ(data->m_lGPID, -1);
    EXPECT_EQ(data->m_sSinceYear, -1);
    EXPECT_FLOAT_EQ(data->m_fHypo, 50);
    EXPECT_FLOAT_EQ(data->m_fLow, 80);
    EXPECT_FLOAT_EQ(data->m_fHigh, 180);

    // The limit is stored as text. A second object is created after the write, so the check does
    // not depend on when an object reads its settings.
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "TRLow", "70.5");
    auto other = Create<IPatient>("LorantPro.Patient");
    other->GetPatientData1(&data);
    EXPECT_FLOAT_EQ(data->m_fLow, 70.5f);
}

TEST_F(PatientObjectTest, RecordsLoadOnceAndMarkBlanksWithDefaults)
{
    // Without its row the target record has nothing to load, which is what brings out the -1 marks
    // below.
    Exec(TableFile("TARGET"), "DELETE FROM TARGET WHERE ID = 1");
    auto patient = Patient(1);
    // Starting with all bits set shows that GetFlags really writes 0, and so that SetID alone
    // loads no record.
    USHORT flags = 0xFFFF;
    patient->GetFlags(&flags);
    EXPECT_EQ(flags, 0);
    tagPATIENTDATA6* target = nullptr;
    patient->GetPatientData6(&target);
    EXPECT_FLOAT_EQ(target->m_fWeight, -1.0f);
    EXPECT_EQ(target->m_sHospitalDays, -1);
    tagPATIENTDATA1* first = nullptr;
    patient->GetPatientData1(&first);
    EXPECT_STREQ(first->m_szLastName, "M\xFCller");
    // The row changes behind the object's back; a second read of the table would bring "Changed".
    Exec(TableFile("PATIENT"), "UPDATE PATIENT SET LastName = 'Changed' WHERE ID = 1");
    patient->GetPatientData1(&first);
    EXPECT_STREQ(first->m_szLastName, "M\xFCller"); // loaded once
    patient->GetFlags(&flags);
    // PATDATA6 is set although the row was missing: a flag says the record was asked for, not that
    // a row was found.
    EXPECT_EQ(flags, PATDATA1 | PATDATA6);

    ASSERT_EQ(patient->SetBGUnit(mmol), S_OK);
    ASSERT_EQ(patient->Reset(1), S_OK);
    patient->GetFlags(&flags);
    EXPECT_EQ(flags, 0);
    patient->GetPatientData1(&first);
    // Patient 1 still has its row, so -1 also shows that Reset does not leave the object reading
    // that patient again.
    EXPECT_EQ(first->m_lID, -1); // the first record has its defaults back
}

TEST_F(PatientObjectTest, MealWindowsFallBackToTheTemplateTheSettingsChoose)
{
    // Patient 3 has no windows of its own; template 0 has the meal flag set, template -2 not.
    const struct {
        DWORD kind;
        // False removes the setting altogether; the last case shows that a missing setting works
        // like 0.
        bool set;
        // Tells which template was taken: kind 1 gives flag 1, so template 0; kind 0 gives flag 0,
        // so template -2.
        std::int16_t mealFlag;
    } cases[] = {{1, true, 1}, {0, true, 0}, {0, false, 0}};
    for (const auto& c : cases) {
        if (c.set)
            platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "KindMealclass", c.kind);
        else
            DeleteSetting("KindMealclass");
        // A new object for each case, because one that had already loaded its meal record would
        // keep the windows of the earlier template.
        auto patient = Patient(3);
        tagPATIENTDATA5* meals = nullptr;
        patient->GetPatientData5(&meals);
        EXPECT_EQ(meals->m_sMealFlag, c.mealFlag) << c.kind << " " << c.set;
        EXPECT_STREQ(meals->m_szNightFrom, "220000");
    }
}

TEST_F(PatientObjectTest, CopyTakesTheOtherPatientsRecords)
{
    auto source = Patient(2);
    tagPATIENTDATA2* address = nullptr;
    source->GetPatientData2(&address);
    // Changed only in the source's memory, not in the table, so finding "Ulm" in the copy proves
    // that Copy takes the held record and does not read the row.
    std::strcpy(address->m_szCity, "Ulm");
    auto copy = Patient(1);
    tagPATIENTDATA4* insurance = nullptr;
    // Loaded in the copy but never in the source, which makes it the record that Copy frees
    // without a replacement.
    copy->GetPatientData4(&insurance);
    ASSERT_EQ(copy->Copy(source.Get()), S_OK);
    tagPATIENTDATA1* first = nullptr;
    copy->GetPatientData1(&first);
    EXPECT_EQ(first->m_lID, 2);
    EXPECT_STREQ(first->m_szLastName, "O'Brien");
    copy->GetPatientData2(&address);
    EXPECT_STREQ(address->m_szCity, "Ulm");
    // A record freed and not copied keeps its flag; asked for, it is read again.
    USHORT flags = 0;
    copy->GetFlags(&flags);
    EXPECT_EQ(flags & (PATDATA2 | PATDATA4), PATDATA2 | PATDATA4);
}

// One call of GetMealClass: the pre-breakfast window, the patient's meal flag, the sMT argument
// and the time asked for. Times are HHMMSS text, and a window whose start is later than its end
// runs over midnight, as 230000 to 063000 does.
struct MealCase {
    const char* bbFrom;
    const char* bbTo;
    std::int16_t mealFlag;
    INT sMT;
    const char* time;
    const char* flag; // the flag set, or "" for none
};

TEST_F(PatientObjectTest, TimesFallIntoTheFirstWindowThatApplies)
{
    // The night window is 220000 to 060000, so 030000 lies in it. With sMT 0 that gives night,
    // with sMT 1 nothing. Once the pre-breakfast window also covers 030000, sMT 1 gives
    // pre-breakfast and sMT 2 nothing. With the meal flag set, sMT 2 no longer rules out
    // pre-breakfast at 060000.
    const MealCase cases[] = {
        {"050000", "085900", 0, 0, "030000", "night"},
        {"050000", "085900", 0, 1, "030000", ""},
        {"230000", "063000", 0, 2, "030000", ""},
        {"230000", "063000", 0, 1, "030000", "pre-breakfast"},
        {"050000", "085900", 1, 2, "060000", "pre-breakfast"},
        {"050000", "085900", 0, 2, "100000", "post-breakfast"},
        {"050000", "085900", 0, 1, "120000", "pre-lunch"},
    };
    for (const MealCase& c : cases) {
        auto patient = Patient(1);
        tagPATIENTDATA5* meals = nullptr;
        // The record must be loaded before it is overwritten. Only the pre-breakfast and night
        // windows are replaced; the others stay as loaded, and the 100000 and 120000 cases rely on
        // them.
        patient->GetPatientData5(&meals);
        std::strcpy(meals->m_szBBFrom, c.bbFrom);
        std::strcpy(meals->m_szBBTo, c.bbTo);
        std::strcpy(meals->m_szNightFrom, "220000");
        std::strcpy(meals->m_szNightTo, "060000");
        meals->m_sMealFlag = c.mealFlag;
        tagMEALINFO* info = nullptr;
        ASSERT_EQ(patient->GetMealClass(&info, c.sMT, const_cast<char*>(c.time)), S_OK);
        const std::pair<const char*, std::int32_t> flags[] = {
            {"pre-breakfast", info->m_bPreBreakfast}, {"post-breakfast", info->m_bPostBreakfast},
            {"pre-lunch", info->m_bPreLunch},         {"post-lunch", info->m_bPostLunch},
            {"pre-dinner", info->m_bPreDinner},       {"post-dinner", info->m_bPostDinner},
            {"late", info->m_bLate},                  {"night", info->m_bNight},
        };
        // Checking all eight flags catches a second one set beside the expected one. An empty name
        // matches none of them, so then every flag must be 0.
        for (const auto& [name, value] : flags)
            EXPECT_EQ(value, std::strcmp(name, c.flag) == 0 ? 1 : 0)
                << name << " for " << c.time << " sMT " << c.sMT << " window " << c.bbFrom << "-" << c.bbTo;
    }
}

TEST_F(PatientObjectTest, OperatorsAreUserObjectsOfThePatient)
{
    auto patient = Patient(1);
    tagPATIENTDATA1* first = nullptr;
    patient->GetPatientData1(&first);
    IUser* gp = nullptr;
    ASSERT_EQ(patient->GetGPUser(&gp), S_OK);
    tagUSERDATA1* user = nullptr;
    gp->GetUserData1(&user);
    EXPECT_EQ(user->m_lID, 2);
    EXPECT_STREQ(user->m_szLastName, "Wei\xDF");
    IUser* again = nullptr;
    patient->GetGPUser(&again);
    // The same pointer twice: the patient keeps its user object and does not build one for each
    // request.
    EXPECT_EQ(again, gp);
}

TEST_F(PatientObjectTest, DataObjectsNotInstalledAnswerNoInterface)
{
    auto patient = Patient(1);
    for (const IID& iid : {IComplic::Iid, IBasalRate::Iid}) {
        // A non-null start value shows that QueryInterface clears the pointer when it refuses, as
        // COM requires.
        void* part = reinterpret_cast<void*>(1);
        EXPECT_EQ(patient->QueryInterface(iid, &part), E_NOINTERFACE);
        EXPECT_EQ(part, nullptr);
    }
}

// A part answers for the patient, is the same object on the next request,
// and follows the patient's identifier.
template <class Part>
void ExpectPartOfThePatient(IPatient* patient, IComLorantDB* gateway)
{
    ComPtr<Part> part;
    // A failed ASSERT leaves only this helper, so the caller still goes on to the next part. Those
    // that can fail stand before SetID(2), so the patient then still has identifier 1.
    ASSERT_EQ(patient->QueryInterface(Part::Iid, part.ReleaseAndGetVoidAddress()), S_OK);
    ComPtr<IPatient> back;
    ASSERT_EQ(part->QueryInterface(IPatient::Iid, back.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(back.Get(), patient);
    ComPtr<Part> same;
    ASSERT_EQ(patient->QueryInterface(Part::Iid, same.ReleaseAndGetVoidAddress()), S_OK);
    // The first reference is still held here, so equal addresses mean one living object and not
    // reused memory.
    EXPECT_EQ(same.Get(), part.Get());
    patient->SetID(2, gateway);
    LONG id = 0;
    part->GetID(&id);
    EXPECT_EQ(id, 2);
    // The caller passes the same patient for each part in turn, so the identifier is put back.
    patient->SetID(1, gateway);
}

TEST_F(PatientObjectTest, TheLogbookMeasurementsAndNotesArePartsOfThePatient)
{
    auto patient = Patient(1);
    ExpectPartOfThePatient<ILogbook>(patient.Get(), gateway.Get());
    ExpectPartOfThePatient<IMeasure>(patient.Get(), gateway.Get());
    ExpectPartOfThePatient<INote>(patient.Get(), gateway.Get());
}

} // namespace
} // namespace legacy::testing
