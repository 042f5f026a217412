// A patient's meters through the patient object as clients use them: a new
// patient's empty slots, changes kept across a save, refused meters and
// names, and a save that fails half-way.
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// A meter as plain UTF-8 text, detached from any BSTR, so that whole lists can be compared with ==
// and outlive the object they came from.
struct Meter {
    std::string name, model, serialNo;
    bool operator==(const Meter&) const = default;
};
// GoogleTest finds this operator through the type's namespace and prints readable meters when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Meter& m)
{
    return out << '{' << m.name << ',' << m.model << ',' << m.serialNo << '}';
}
using Meters = std::vector<Meter>;

// Home and Work share a model and differ in serial number, while the third has a space and
// non-ASCII letters in its name to exercise the text conversion.
const Meter c_home{"Home", "AC01", "1234567890"};
const Meter c_work{"Work", "AC01", "0000000001"};
const Meter c_travel{"Reise Größe", "BX", "77"};

// Two interfaces of one patient object: meters are edited through `meters` and stored through
// `patient`.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPatientMeters> meters;
};

class PatientMetersThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // Opens a stored patient, or a new one for id 0. Since it returns a value it can't use ASSERT,
    // so a failed step is reported and the test goes on.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.meters), S_OK);
        return o;
    }
    // Static, so that the captureless lambdas in the table of refused calls can use it. The three
    // Bstr locals own the texts that `info` points to and must live until AddMeter returns.
    static HRESULT Add(IPatientMeters* area, const Meter& m)
    {
        Bstr name(m.name), model(m.model), serialNo(m.serialNo);
        _S_METER_INFO info{name.Get(), model.Get(), serialNo.Get()};
        return area->AddMeter(&info);
    }
    // Copies the list the object holds, saved or not, and releases what was handed out. Each
    // string goes to Bstr::Attach before the array holding its pointer is freed.
    static Meters Listed(IPatientMeters* area)
    {
        _S_METER_INFO* held = nullptr;
        std::int16_t count = -1;
        EXPECT_EQ(area->GetAssignedMeters(&held, &count), S_OK);
        Meters meters;
        for (int i = 0; i < count; ++i)
            meters.push_back({Bstr::Attach(held[i].pszMeterName).ToUtf8(), Bstr::Attach(held[i].pszModel).ToUtf8(),
                              Bstr::Attach(held[i].pszSerialNo).ToUtf8()});
        CoTaskMemFree(held);
        return meters;
    }
    // Counts in the database itself, so it sees only what a save has stored, unlike Listed.
    std::string Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM PATIENT_METER WHERE InternalPatientID=" + std::to_string(id));
    }
    std::string Dump() { return TableRows("PATIENT_METER"); }
};

TEST_F(PatientMetersThroughComTest, ANewPatientSavedAndReopenedHasNoMeters)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Rows(id), "0");
    Opened reopened = Open(id);
    EXPECT_TRUE(Listed(reopened.meters.Get()).empty());
    BSTR model = nullptr, serialNo = nullptr;
    EXPECT_EQ(reopened.meters->GetMeterByName(Bstr("Home").Get(), &model, &serialNo), E_MPT_RECORD_NOT_FOUND);
    // Set to -1 so that the 0 expected below must have been written by the call.
    std::int32_t mine = -1;
    // Asking about a meter the patient doesn't have succeeds with 0, whereas looking up an unknown
    // name above is an error.
    ASSERT_EQ(reopened.meters->IsThisYourMeter(Bstr("AC01").Get(), Bstr("1234567890").Get(), &mine), S_OK);
    EXPECT_EQ(mine, 0);
}

TEST_F(PatientMetersThroughComTest, ChangesAreKeptAcrossASave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    {
        Opened edited = Open(id);
        for (const Meter& m : {c_home, c_work, c_travel}) ASSERT_EQ(Add(edited.meters.Get(), m), S_OK) << m;
        ASSERT_EQ(edited.patient->Save(), S_OK);
    }
    EXPECT_EQ(Rows(id), "3");
    // A fresh object reads the rows back, and the meters come in the order they were added.
    EXPECT_EQ(Listed(Open(id).meters.Get()), (Meters{c_home, c_work, c_travel}));
    {
        Opened edited = Open(id);
        // Removing Home first means the new name "home" can't meet it in the list.
        ASSERT_EQ(edited.meters->RemoveMeterByName(Bstr("Home").Get()), S_OK);
        ASSERT_EQ(edited.meters->RenameMeter(Bstr("Work").Get(), Bstr("home").Get()), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
    }
    EXPECT_EQ(Rows(id), "2");
    Opened reopened = Open(id);
    // The renamed meter keeps its model and serial number and now comes first, as the one before
    // it was removed.
    EXPECT_EQ(Listed(reopened.meters.Get()), (Meters{{"home", "AC01", "0000000001"}, c_travel}));
    BSTR model = nullptr, serialNo = nullptr;
    ASSERT_EQ(reopened.meters->GetMeterByName(Bstr("Reise Größe").Get(), &model, &serialNo), S_OK);
    EXPECT_EQ(Bstr::Attach(model).ToUtf8(), "BX");
    EXPECT_EQ(Bstr::Attach(serialNo).ToUtf8(), "77");
}

TEST_F(PatientMetersThroughComTest, RefusedMetersAndNamesChangeNothingAndMarkNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    for (const Meter& m : {c_home, c_work, c_travel}) ASSERT_EQ(Add(edited.meters.Get(), m), S_OK) << m;
    ASSERT_EQ(edited.patient->Save(), S_OK);
    LatestChanges(edited.patient.Get()); // reading clears them

    // The calls are plain function pointers, so the lambdas capture nothing and get the meter
    // interface as an argument.
    struct Refused {
        const char* what;
        HRESULT result;
        HRESULT (*call)(IPatientMeters*);
    };
    const Refused cases[] = {
        {"a fourth meter", E_MPT_TOO_MANY_METERS,
         [](IPatientMeters* m) {
             // Name, model and serial number are all new here, so only the number of meters is
             // left to refuse it.
             return Add(m, {"Spare", "CC", "1"});
         }},
        {"an assigned meter", E_MPT_METER_ASSIGNED,
         [](IPatientMeters* m) {
             // This is Home's model and serial number under another name. The list is full here
             // too, yet the more specific error is returned, as in the next two cases.
             return Add(m, {"Spare", "AC01", "1234567890"});
         }},
        {"a name in use", E_MPT_DUPLICATE_MEAS,
         [](IPatientMeters* m) {
             return Add(m, {"Work", "CC", "1"});
         }},
        {"an invalid meter", E_MPT_INVALID_DATA,
         [](IPatientMeters* m) {
             // Differs from the first case only in its model, so the five-letter model is what
             // makes it invalid.
             return Add(m, {"Spare", "CCCCC", "1"});
         }},
        {"renamed to a name in use", E_MPT_DUPLICATE_MEAS,
         [](IPatientMeters* m) { return m->RenameMeter(Bstr("Work").Get(), Bstr("Home").Get()); }},
        {"renamed to nothing", E_MPT_INVALID_DATA,
         [](IPatientMeters* m) { return m->RenameMeter(Bstr("Work").Get(), Bstr("").Get()); }},
        {"an unknown meter renamed", E_MPT_RECORD_NOT_FOUND,
         [](IPatientMeters* m) { return m->RenameMeter(Bstr("Nowhere").Get(), Bstr("Spare").Get()); }},
    };
    // All cases run on the same object, so each one must leave the list and the change marks as it
    // found them for the next to start alike.
    for (const Refused& c : cases) {
        EXPECT_EQ(c.call(edited.meters.Get()), c.result) << c.what;
        EXPECT_EQ(Listed(edited.meters.Get()), (Meters{c_home, c_work, c_travel})) << c.what;
        EXPECT_EQ(LatestChanges(edited.patient.Get()), 0u) << c.what;
    }
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Listed(Open(id).meters.Get()), (Meters{c_home, c_work, c_travel}));
}

TEST_F(PatientMetersThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    {
        // Stores one row first, so that the failing save has something to lose.
        Opened first = Open(id);
        ASSERT_EQ(Add(first.meters.Get(), c_home), S_OK);
        ASSERT_EQ(first.patient->Save(), S_OK);
    }
    Opened edited = Open(id);
    for (const Meter& m : {c_work, c_travel}) ASSERT_EQ(Add(edited.meters.Get(), m), S_OK) << m;
    // The old row is deleted and two new ones go in; the third is refused.
    RefuseInsertsInto("PATIENT_METER", 2);
    // Taken after the edits but before the save, so it shows the single Home row.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CPatientMeters::SaveAssignedMeters()."), std::string::npos) << ErrorLog();
    // The object still holds all three meters, including the two that were never stored.
    EXPECT_EQ(Listed(edited.meters.Get()), (Meters{c_home, c_work, c_travel}));

    AllowInserts();
    // Nothing is added again: the same object saves what it kept from the failed attempt.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Listed(Open(id).meters.Get()), (Meters{c_home, c_work, c_travel}));
}

} // namespace
