// Saves that must not write: a patient object whose data another object has
// saved since it loaded them (a stale save), and one whose patient has been
// deleted meanwhile (an orphan save). Either fails, writes nothing, and the
// object can open the patient again.
#include <functional>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbError.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::sys::MakeDate;

namespace {

const DATE c_reading = MakeDate(2026, 3, 11, 8, 0, 0);

struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPatient> personal;
    ComPtr<IDiaryData> diary;
    ComPtr<IPersonalGoals> goals;
};

_S_DIARY_DATA Reading(DATE when, double bg)
{
    _S_DIARY_DATA r{};
    r.dtDateTime = when;
    r.bGValue = bg;
    r.eMealTag = static_cast<_E_TIME_BLOCK>(1);
    r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    return r;
}

// What a user does to an open patient before saving.
using Action = std::function<void(Opened&)>;

Action SetCity(const char* city)
{
    return [city](Opened& o) {
        _S_PATIENT_INFO info{};
        ASSERT_EQ(o.personal->GetPatientInfo(&info), S_OK);
        Bstr newCity(city);
        SysFreeString(info.pszCity);
        info.pszCity = newCity.Get();
        EXPECT_EQ(o.personal->PutPatientInfo(&info), S_OK);
        info.pszCity = nullptr;
        for (BSTR text : {info.pszPatientID, info.pszFirstName, info.pszLastName, info.pszMiddleInitial,
                          info.pszAddrLine1, info.pszAddrLine2, info.pszStateOrProv, info.pszCountry,
                          info.pszPostalCode, info.pszPhone})
            SysFreeString(text);
    };
}

Action AddReading(double bg)
{
    return [bg](Opened& o) {
        _S_DIARY_DATA r = Reading(c_reading, bg);
        std::int32_t index = 0, full = 0;
        EXPECT_EQ(o.diary->AddNewMeas(&r, &index, MERGE_UNKNOWN, &full), S_OK);
    };
}

// The stored reading's index among the diary's records as read when the patient was opened.
std::uint32_t ShownIndex(Opened& o)
{
    std::int32_t index = -1;
    EXPECT_EQ(o.diary->GetRecordIndex(c_reading, &index), S_OK);
    return static_cast<std::uint32_t>(index);
}

Action EditReading(double bg)
{
    return [bg](Opened& o) {
        _S_DIARY_DATA r = Reading(c_reading, bg);
        EXPECT_EQ(o.diary->UpdateRecord(ShownIndex(o), &r), S_OK);
    };
}

Action DeleteReading()
{
    return [](Opened& o) {
        std::uint32_t index = ShownIndex(o);
        EXPECT_EQ(o.diary->DeleteRecords(&index, 1), S_OK);
    };
}

Action PutTarget(double high)
{
    return [high](Opened& o) {
        _S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, high, 70, 50};
        EXPECT_EQ(o.goals->PutTarget(&target), S_OK);
    };
}

class StaleAndOrphanSaveTest : public MetaPatient::testing::PatientServerFixture {
protected:
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(o.patient->Open(id), S_OK);
        EXPECT_EQ(o.patient.As(o.personal), S_OK);
        EXPECT_EQ(o.patient.As(o.diary), S_OK);
        EXPECT_EQ(o.patient.As(o.goals), S_OK);
        // The diary's records, read as a diary screen reads them when the patient opens.
        DATE start = 0, end = 0;
        IUnknown* rs = nullptr;
        EXPECT_EQ(o.diary->GetRecordset(_E_DATE_RANGE(7), &start, &end, &rs), S_OK);
        if (rs) rs->Release();
        return o;
    }
    // Every row of the tables a save may write.
    std::string Stored()
    {
        std::string rows;
        for (const char* table : {"PATIENT", "DIARY_DATA", "TARGETS", "METER_OPTIONS"})
            rows += TableRows(table) + "|";
        return rows;
    }
};

// Two objects hold one patient; the first saves, then the second, whose
// data are as loaded before the first save.
struct StaleCase {
    const char* name;
    Action seed; // saved before both objects open the patient
    Action first;
    Action second;
    HRESULT expected;    // the second save's result
    const char* table;   // named in the conflict's log line
};

constexpr HRESULT c_conflict = platform::db::kErrUpdateConflict;
const Action c_nothing = [](Opened&) {};

const StaleCase c_staleCases[] = {
    {"city", c_nothing, SetCity("First"), SetCity("Second"), c_conflict, " in PATIENT "},
    {"diary edit over an edit", AddReading(140), EditReading(150), EditReading(160), c_conflict, " in DIARY_DATA "},
    {"diary delete over an edit", AddReading(140), EditReading(150), DeleteReading(), c_conflict, " in DIARY_DATA "},
    // A record deleted since is not found, as a save of a record gone has always been.
    {"diary edit over a delete", AddReading(140), DeleteReading(), EditReading(160), E_MPT_RECORD_NOT_FOUND, nullptr},
    {"target", c_nothing, PutTarget(180), PutTarget(200), c_conflict, " in TARGETS "},
    // Changes to different data do not clash.
    {"target after a diary edit", AddReading(140), EditReading(150), PutTarget(200), S_OK, nullptr},
    {"city after a target", c_nothing, PutTarget(180), SetCity("Second"), S_OK, nullptr},
};

TEST_F(StaleAndOrphanSaveTest, AStaleSaveFailsAndWritesNothing)
{
    for (const StaleCase& c : c_staleCases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t id = StoredPatientId(c.name);
        ASSERT_NE(id, 0u);
        {
            Opened seeded = Open(id);
            c.seed(seeded);
            ASSERT_EQ(seeded.patient->Save(), S_OK);
        }
        Opened a = Open(id), b = Open(id);
        c.first(a);
        ASSERT_EQ(a.patient->Save(), S_OK);
        const std::string afterFirst = Stored();
        c.second(b);
        EXPECT_EQ(b.patient->Save(), c.expected);
        if (c.expected == S_OK) {
            EXPECT_NE(Stored(), afterFirst);
            continue;
        }
        EXPECT_EQ(Stored(), afterFirst);
        if (!c.table) continue;
        EXPECT_NE(ErrorLog().find(c.table), std::string::npos) << ErrorLog();
        // Opened again, the object sees the first save and can save over it.
        b = Open(id);
        c.second(b);
        EXPECT_EQ(b.patient->Save(), S_OK);
        EXPECT_NE(Stored(), afterFirst);
    }
}

// What an object holds unsaved when its patient is deleted.
struct OrphanCase {
    const char* name;
    Action change;
};

const OrphanCase c_orphanCases[] = {
    {"diary reading", AddReading(120)},
    {"target", PutTarget(180)},
    {"personal data", SetCity("Gone")},
};

TEST_F(StaleAndOrphanSaveTest, ASaveForADeletedPatientWritesNothing)
{
    RegisterSystemStore();
    auto list = Create<IAllPatients>(CLSID_CoAllPatients);
    ASSERT_TRUE(list);
    for (const OrphanCase& c : c_orphanCases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t id = StoredPatientId(c.name);
        ASSERT_NE(id, 0u);
        Opened open = Open(id);
        c.change(open);
        ASSERT_EQ(list->DeletePatient(id), S_OK);
        const std::string before = Stored();
        EXPECT_EQ(open.patient->Save(), E_MPT_RECORD_NOT_FOUND);
        EXPECT_EQ(Stored(), before);
    }
}

} // namespace
