// The meters area: three slots kept in place, meters told apart by model and
// serial number and by exact name, renaming that keeps names loadable, and
// the patient's PATIENT_METER rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPatientMeters.h"
#include "PatientDatabase.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using VELMETAPATIENTLib::_S_METER_INFO;
using VELMETAPATIENTLib::_S_METER_INFO_CRITERIA;
using VELMETAPATIENTLib::_S_METER_INFO_VALIDATION;
using platform::com::Bstr;

// A meter as the caller holds it: name, model, serial number (UTF-8).
struct Meter {
    // Expected lists are written in UTF-8 and the area works in BSTR, so each comparison in these
    // tests also covers the conversion both ways.
    std::string name, model, serialNo;
    // Comparing all three texts lets one EXPECT_EQ on a vector of meters check contents, number
    // and slot order together.
    bool operator==(const Meter&) const = default;
};
// GoogleTest finds this operator through the type's namespace and prints the elements of a vector
// with it, so a failed list comparison shows readable meters instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Meter& m)
{
    return out << '{' << m.name << ',' << m.model << ',' << m.serialNo << '}';
}

// An interface record over owned strings.
class MeterRecord {
public:
    explicit MeterRecord(const Meter& m) : name_(m.name), model_(m.model), serialNo_(m.serialNo)
    {
        // The record borrows the pointers of the three Bstr members, so it is valid just as long
        // as this object. The braces fill it by position: name, model, serial number.
        record_ = {name_.Get(), model_.Get(), serialNo_.Get()};
    }
    // A copied record_ would still point at the texts of the source object and dangle once that
    // one is destroyed.
    MeterRecord(const MeterRecord&) = delete; // the record points into this object
    MeterRecord& operator=(const MeterRecord&) = delete;
    // Overloading the address operator lets a test write &record where the interface expects a
    // _S_METER_INFO pointer. The address of the wrapper itself cannot be had that way.
    const _S_METER_INFO* operator&() const { return &record_; }

private:
    Bstr name_, model_, serialNo_;
    _S_METER_INFO record_{};
};

// The record and its texts are destroyed on return, so a meter that is listed afterwards must have
// been copied into the area.
HRESULT Add(CPatientMeters& area, const Meter& m)
{
    MeterRecord record(m);
    return area.AddMeter(&record);
}

// Reads the area through its public listing and frees what that hands out, so tests can compare
// plain values. A failing call is reported here and does not stop the calling test.
std::vector<Meter> Listed(const CPatientMeters& area)
{
    _S_METER_INFO* held = nullptr;
    // Starting at -1 tells a count that was never written from a real 0: the loop is skipped and
    // the null check below does not run for it.
    std::int16_t count = -1;
    EXPECT_EQ(area.GetAssignedMeters(&held, &count), S_OK);
    std::vector<Meter> meters;
    for (int i = 0; i < count; ++i) {
        // Attach takes over the three texts of this element, so they are freed at the end of each
        // turn; the block itself is freed separately after the loop.
        Bstr name = Bstr::Attach(held[i].pszMeterName), model = Bstr::Attach(held[i].pszModel),
             serialNo = Bstr::Attach(held[i].pszSerialNo);
        meters.push_back({name.ToUtf8(), model.ToUtf8(), serialNo.ToUtf8()});
    }
    if (count == 0) {
        EXPECT_EQ(held, nullptr);
    }
    CoTaskMemFree(held);
    return meters;
}

// Home and Work share a model, and so do Travel and Spare. A comparison by model alone would
// therefore take different meters for the same one.
const Meter c_home{"Home", "AC01", "1234567890"};
const Meter c_work{"Work", "AC01", "0000000001"};
const Meter c_travel{"Travel", "BX", "77"};
const Meter c_spare{"Spare", "BX", "78"};

// Patient 0 has no stored rows, so this needs no database. The adds fill the slots in order: Home
// in the first, Work in the second, Travel in the third.
CPatientMeters ThreeMeters()
{
    CPatientMeters area;
    EXPECT_EQ(area.Load(0), S_OK);
    for (const Meter& m : {c_home, c_work, c_travel}) EXPECT_EQ(Add(area, m), S_OK) << m;
    return area;
}

TEST(PatientMetersArea, ANewPatientHasNoMeters)
{
    CPatientMeters area;
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_TRUE(Listed(area).empty());
    // The value -1 is neither answer, so the 0 expected below must have been written by the call.
    std::int32_t mine = -1;
    ASSERT_EQ(area.IsThisYourMeter(Bstr("AC01").Get(), Bstr("1234567890").Get(), &mine), S_OK);
    EXPECT_EQ(mine, 0);
}

TEST(PatientMetersArea, ThreeSlotsKeepTheirPlaces)
{
    CPatientMeters area = ThreeMeters();
    EXPECT_EQ(Listed(area), (std::vector<Meter>{c_home, c_work, c_travel}));
    // The spare meter differs from the others in name and serial number, so the missing free slot
    // is what refuses it.
    EXPECT_EQ(Add(area, c_spare), E_MPT_TOO_MANY_METERS);
    EXPECT_EQ(Listed(area), (std::vector<Meter>{c_home, c_work, c_travel}));

    // Freeing the second slot does not move Travel up. The list gets shorter, but the gap stays
    // and is the first free slot for the next add.
    ASSERT_EQ(area.RemoveMeterByName(Bstr("Work").Get()), S_OK);
    EXPECT_EQ(Listed(area), (std::vector<Meter>{c_home, c_travel}));
    ASSERT_EQ(Add(area, c_spare), S_OK);
    EXPECT_EQ(Listed(area), (std::vector<Meter>{c_home, c_spare, c_travel})); // the freed second slot
}

TEST(PatientMetersArea, RemovingAnUnknownNameChangesNothing)
{
    CPatientMeters area = ThreeMeters();
    // The name "home" differs from an assigned one in case only, and an empty name matches
    // nothing. Free slots must not count as a match for it either.
    for (const char* name : {"Nowhere", "home", ""}) {
        EXPECT_EQ(area.RemoveMeterByName(Bstr(name).Get()), S_OK) << name;
        EXPECT_EQ(Listed(area), (std::vector<Meter>{c_home, c_work, c_travel})) << name;
    }
    EXPECT_EQ(area.RemoveMeterByName(nullptr), S_OK);
    EXPECT_EQ(Listed(area).size(), 3u);
}

TEST(PatientMetersArea, AddingChecksTheMeterAgainstTheAssignedOnes)
{
    struct AddCase {
        const char* what;
        Meter meter;
        HRESULT result;
    };
    // The second case breaks two rules at once, the pair of model and serial number and the name.
    // Its result shows that the pair is tested before the name.
    const AddCase cases[] = {
        {"same model and serial under another name", {"Other", "AC01", "1234567890"}, E_MPT_METER_ASSIGNED},
        {"same model and serial under the same name", c_home, E_MPT_METER_ASSIGNED},
        {"name in use", {"Home", "ZZ", "1"}, E_MPT_DUPLICATE_MEAS},
        {"name differing in case only", {"HOME", "ZZ", "1"}, S_OK},
        {"model differing in case only", {"Other", "ac01", "1234567890"}, S_OK},
        {"same serial, other model", {"Other", "AC02", "1234567890"}, S_OK},
        {"invalid field", {"Other", "ZZ", ""}, E_MPT_INVALID_DATA},
    };
    for (const AddCase& c : cases) {
        // A fresh area holding just Home keeps the cases independent, and with two slots free the
        // slot limit cannot decide a result.
        CPatientMeters area;
        ASSERT_EQ(area.Load(0), S_OK);
        ASSERT_EQ(Add(area, c_home), S_OK);
        EXPECT_EQ(Add(area, c.meter), c.result) << c.what;
        // An accepted meter follows Home in the second slot; a refused one must leave Home alone
        // in the list.
        const std::vector<Meter> expected =
            c.result == S_OK ? std::vector<Meter>{c_home, c.meter} : std::vector<Meter>{c_home};
        EXPECT_EQ(Listed(area), expected) << c.what;
    }
}

// Names outside one code page are told apart character by character: two
// names that a code page would both turn into "????" stay different.
TEST(PatientMetersArea, NonAsciiNamesCompareCharacterForCharacter)
{
    struct NameCase {
        const char* first;
        const char* second;
        HRESULT result;
    };
    // The pairs with an accent or a capital letter show that neither is folded away. Both meters
    // get different serial numbers, so the name alone decides.
    const NameCase cases[] = {
        {"Мама", "Папа", S_OK},
        {"血糖一", "血糖二", S_OK},
        {"Mère", "Mere", S_OK},
        {"Mère", "MÈRE", S_OK},
        {"Мама", "Мама", E_MPT_DUPLICATE_MEAS},
        {"Mère", "Mère", E_MPT_DUPLICATE_MEAS},
    };
    for (const NameCase& c : cases) {
        CPatientMeters area;
        ASSERT_EQ(area.Load(0), S_OK);
        ASSERT_EQ(Add(area, {c.first, "AC01", "1"}), S_OK);
        EXPECT_EQ(Add(area, {c.second, "AC01", "2"}), c.result) << c.first << " / " << c.second;
        BSTR model = nullptr, serialNo = nullptr;
        ASSERT_EQ(area.GetMeterByName(Bstr(c.second).Get(), &model, &serialNo), S_OK) << c.second;
        // The serial number tells which meter the name found: "2" for the newly added one, "1"
        // when the add was refused and the first meter still owns the name.
        EXPECT_EQ(Bstr::Attach(serialNo).ToUtf8(), c.result == S_OK ? "2" : "1") << c.second;
        // The model is the same for both meters and is not compared, but it is a fresh copy that
        // the caller has to free.
        SysFreeString(model);
    }
}

TEST(PatientMetersArea, GetByNameGivesCopiesOfTheFirstMatch)
{
    CPatientMeters area = ThreeMeters();
    struct GetCase {
        const char* name;
        HRESULT result;
        const char* model;
        const char* serialNo;
    };
    // The last three names differ from an assigned one by case, by a trailing blank, or by being
    // empty; a lookup that trimmed or folded names would find a meter for the first two.
    const GetCase cases[] = {
        {"Work", S_OK, "AC01", "0000000001"},
        {"Travel", S_OK, "BX", "77"},
        {"work", E_MPT_RECORD_NOT_FOUND, nullptr, nullptr},
        {"Work ", E_MPT_RECORD_NOT_FOUND, nullptr, nullptr},
        {"", E_MPT_RECORD_NOT_FOUND, nullptr, nullptr},
    };
    for (const GetCase& c : cases) {
        // Both outputs start out non-null, so a failed lookup passes only if it sets them to null
        // itself.
        BSTR model = SysAllocString(u"stale"), serialNo = SysAllocString(u"stale");
        // The call overwrites the two variables, so these second pointers are kept to free the old
        // strings afterwards.
        BSTR staleModel = model, staleSerialNo = serialNo;
        EXPECT_EQ(area.GetMeterByName(Bstr(c.name).Get(), &model, &serialNo), c.result) << c.name;
        SysFreeString(staleModel);
        SysFreeString(staleSerialNo);
        if (c.result == S_OK) {
            EXPECT_EQ(Bstr::Attach(model).ToUtf8(), c.model) << c.name;
            EXPECT_EQ(Bstr::Attach(serialNo).ToUtf8(), c.serialNo) << c.name;
        } else {
            EXPECT_EQ(model, nullptr) << c.name;
            EXPECT_EQ(serialNo, nullptr) << c.name;
        }
    }
}

TEST(PatientMetersArea, IsThisYourMeterNeedsModelAndSerialNumber)
{
    CPatientMeters area = ThreeMeters();
    struct MineCase {
        const char* model;
        const char* serialNo;
        std::int32_t mine;
    };
    // The pair "AC01" and "77" takes the model of one meter and the serial number of another. Both
    // texts are known, yet the answer is 0 because they must belong to the same slot.
    const MineCase cases[] = {
        {"AC01", "1234567890", 1}, {"BX", "77", 1},  {"AC02", "1234567890", 0}, {"AC01", "77", 0},
        {"ac01", "1234567890", 0}, {"AC01", "", 0}, {"", "", 0},
    };
    for (const MineCase& c : cases) {
        std::int32_t mine = -1;
        ASSERT_EQ(area.IsThisYourMeter(Bstr(c.model).Get(), Bstr(c.serialNo).Get(), &mine), S_OK);
        EXPECT_EQ(mine, c.mine) << c.model << "/" << c.serialNo;
    }
}

TEST(PatientMetersArea, ValidationExaminesEveryText)
{
    using V = validation::Code;
    // Each Cyrillic letter takes two bytes in UTF-8, so this name is 80 bytes long but 40
    // characters. A limit counted in bytes would refuse it.
    const std::string forty(40, 'n'), fortyCyrillic = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "ж";
        return s;
    }();
    struct ValidCase {
        const char* what;
        Meter meter;
        V name, model, serialNo;
        HRESULT result;
    };
    // In the case with all three wrong, each field still has its own code, so validation must go
    // on after the first failure.
    const ValidCase cases[] = {
        {"all at their limits", {forty, "ABCD", "1234567890"}, V::kValid, V::kValid, V::kValid, S_OK},
        {"limits count characters", {fortyCyrillic, "ÄÖÜß", "ж234567890"}, V::kValid, V::kValid, V::kValid, S_OK},
        {"serial of 11", {"Home", "AC01", "12345678901"}, V::kValid, V::kValid, V::kTextExceedsMaxLen,
         E_MPT_INVALID_DATA},
        {"empty name", {"", "AC01", "1"}, V::kRequiredDataMissing, V::kValid, V::kValid, E_MPT_INVALID_DATA},
        {"all three wrong", {forty + "x", "", "12345678901"}, V::kTextExceedsMaxLen, V::kRequiredDataMissing,
         V::kTextExceedsMaxLen, E_MPT_INVALID_DATA},
        {"model of 5", {"Home", "ABCDE", "1"}, V::kValid, V::kTextExceedsMaxLen, V::kValid, E_MPT_INVALID_DATA},
    };
    for (const ValidCase& c : cases) {
        CPatientMeters area;
        ASSERT_EQ(area.Load(0), S_OK);
        MeterRecord record(c.meter);
        _S_METER_INFO_VALIDATION valid{};
        EXPECT_EQ(area.ValidateMeter(&record, &valid), c.result) << c.what;
        EXPECT_EQ(valid.pszMeterName, static_cast<VELMETAPATIENTLib::_E_VALIDATION>(c.name)) << c.what;
        EXPECT_EQ(valid.pszModel, static_cast<VELMETAPATIENTLib::_E_VALIDATION>(c.model)) << c.what;
        EXPECT_EQ(valid.pszSerialNo, static_cast<VELMETAPATIENTLib::_E_VALIDATION>(c.serialNo)) << c.what;
        // The same record goes through AddMeter and must give the same result, which ties adding
        // to the validation that a caller can ask for beforehand.
        EXPECT_EQ(area.AddMeter(&record), c.result) << c.what;
        EXPECT_EQ(Listed(area).size(), c.result == S_OK ? 1u : 0u) << c.what;
    }
}

TEST(PatientMetersArea, MissingTextsAreRequiredData)
{
    CPatientMeters area;
    ASSERT_EQ(area.Load(0), S_OK);
    // A value-initialized record has three null texts, and those are reported like empty ones. A
    // null record is a different error, E_POINTER, as checked below.
    const _S_METER_INFO empty{};
    _S_METER_INFO_VALIDATION valid{};
    EXPECT_EQ(area.ValidateMeter(&empty, &valid), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid.pszMeterName, VELMETAPATIENTLib::DATA_REQUIRED_DATA_MISSING);
    EXPECT_EQ(valid.pszModel, VELMETAPATIENTLib::DATA_REQUIRED_DATA_MISSING);
    EXPECT_EQ(valid.pszSerialNo, VELMETAPATIENTLib::DATA_REQUIRED_DATA_MISSING);
    EXPECT_EQ(area.AddMeter(&empty), E_MPT_INVALID_DATA);
    EXPECT_EQ(area.AddMeter(nullptr), E_POINTER);
    EXPECT_TRUE(Listed(area).empty());
}

TEST(PatientMetersArea, CriteriaAreModelSerialNumberAndName)
{
    // No Load comes first: the criteria do not depend on a patient or on assigned meters.
    CPatientMeters area;
    _S_METER_INFO_CRITERIA crit{};
    ASSERT_EQ(area.GetValidationCriteria(&crit), S_OK);
    struct Expected {
        // The descriptor is held by reference, so crit has to outlive the loop over these entries.
        const VELMETAPATIENTLib::_S_TEXT_DESCR& descr;
        std::uint16_t maxLen;
    };
    for (const Expected& e : {Expected{crit.txtModel, 4}, Expected{crit.txtSerialNo, 10},
                              Expected{crit.txtMeterName, 40}}) {
        EXPECT_EQ(e.descr.bApplicable, 1);
        EXPECT_EQ(e.descr.bRequired, 1);
        EXPECT_EQ(e.descr.nMaxLen, e.maxLen);
    }
}

// A new name is held to the rules a name meets when the meter is added:
// otherwise the next load of the patient refuses the row and the meter is lost.
TEST(PatientMetersArea, RenamingKeepsNamesValidAndUnique)
{
    struct RenameCase {
        const char* what;
        std::string current, next;
        HRESULT result;
    };
    // Renaming Work to Work passes because the meter being renamed is left out of the search for
    // duplicates. HOME passes beside Home because names are compared exactly.
    const RenameCase cases[] = {
        {"a free name", "Work", "Office", S_OK},
        {"its own name", "Work", "Work", S_OK},
        {"another meter's name in other case", "Work", "HOME", S_OK},
        {"forty characters", "Work", std::string(40, 'w'), S_OK},
        {"another meter's name", "Work", "Home", E_MPT_DUPLICATE_MEAS},
        {"forty-one characters", "Work", std::string(41, 'w'), E_MPT_INVALID_DATA},
        {"an empty name", "Work", "", E_MPT_INVALID_DATA},
        {"no meter of that name", "work", "Office", E_MPT_RECORD_NOT_FOUND},
    };
    // Each case renames the middle meter of a new set of three, so the comparison also shows that
    // the neighbours and the slot order are untouched.
    for (const RenameCase& c : cases) {
        CPatientMeters area = ThreeMeters();
        EXPECT_EQ(area.RenameMeter(Bstr(c.current).Get(), Bstr(c.next).Get()), c.result) << c.what;
        Meter work = c_work;
        if (c.result == S_OK) work.name = c.next;
        EXPECT_EQ(Listed(area), (std::vector<Meter>{c_home, work, c_travel})) << c.what;
    }
}

// Adds direct access to the PATIENT_METER table, so that tests can check or prepare rows without
// going through the area's own code.
class PatientMetersStore : public PatientDatabase {
protected:
    // Counts in the table itself, because a load may drop rows and the loaded list would then hide
    // how many are stored.
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM PATIENT_METER WHERE InternalPatientID=" + std::to_string(id));
    }
    // Writes the row past the area's checks, which is how a test stores meters that AddMeter would
    // refuse.
    void Insert(std::uint32_t id, const Meter& m)
    {
        Execute("INSERT INTO PATIENT_METER (InternalPatientID, Model, SerialNo, MeterName) VALUES (" +
                std::to_string(id) + ",'" + m.model + "','" + m.serialNo + "','" + m.name + "')");
    }
    // A new area is used for the load, so the result comes from the stored rows and not from
    // meters still held in memory.
    std::vector<Meter> Reloaded(std::uint32_t id)
    {
        CPatientMeters area;
        EXPECT_EQ(area.Load(id), S_OK);
        return Listed(area);
    }
};

TEST_F(PatientMetersStore, MetersAreKeptInSlotOrder)
{
    const std::uint32_t id = AddPatient("Ann", "Meters");
    ASSERT_NE(id, 0u);
    const Meter cyrillic{"Мой метр", "ЖЖ", "№1"};
    CPatientMeters area = ThreeMeters();
    ASSERT_EQ(area.RemoveMeterByName(Bstr("Home").Get()), S_OK);
    ASSERT_EQ(Add(area, cyrillic), S_OK); // takes the first slot
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows(id), 3);
    // Home left the first slot and the Cyrillic meter took it, so it comes back ahead of Work and
    // Travel although it was added last.
    EXPECT_EQ(Reloaded(id), (std::vector<Meter>{cyrillic, c_work, c_travel}));

    ASSERT_EQ(area.RemoveMeterByName(Bstr("Work").Get()), S_OK);
    ASSERT_EQ(area.RenameMeter(Bstr("Travel").Get(), Bstr("Away").Get()), S_OK);
    ASSERT_EQ(area.Save(id), S_OK);
    // Two rows after a save of two meters show that the three older ones were replaced. Away sits
    // in the third slot here, but a reload puts it in the second, since loading fills the first
    // free slot.
    EXPECT_EQ(Rows(id), 2);
    const Meter away{"Away", "BX", "77"};
    EXPECT_EQ(Reloaded(id), (std::vector<Meter>{cyrillic, away}));

    const std::uint32_t other = AddPatient("Bob", "Other");
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(Reloaded(other).empty()); // rows belong to their own patient
}

TEST_F(PatientMetersStore, RowsTheChecksRefuseAreDroppedAndGoneAfterTheNextSave)
{
    const std::uint32_t id = AddPatient("Ann", "Rows");
    ASSERT_NE(id, 0u);
    // Rows are judged in the order they were inserted. Home takes the first slot, the next four
    // rows are refused, Work and Travel take the other two, and Spare finds none free.
    Insert(id, c_home);
    Insert(id, {"Home", "ZZ", "9"});          // name in use
    Insert(id, {"Copy", "AC01", "1234567890"}); // meter already assigned
    Insert(id, {"Long", "AC01", "12345678901"}); // serial too long
    Insert(id, {"", "AC01", "5"});              // no name
    Insert(id, c_work);
    Insert(id, c_travel);
    Insert(id, c_spare); // a fourth
    EXPECT_EQ(Reloaded(id), (std::vector<Meter>{c_home, c_work, c_travel}));

    CPatientMeters area;
    ASSERT_EQ(area.Load(id), S_OK);
    // Loading leaves the eight stored rows alone; it is this save that replaces them with the
    // three meters held.
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows(id), 3);
    EXPECT_EQ(Reloaded(id), (std::vector<Meter>{c_home, c_work, c_travel}));
}

// Every name the area takes is one the next load takes again.
TEST_F(PatientMetersStore, RenamedMetersAreAllThereAfterAReload)
{
    const std::uint32_t id = AddPatient("Ann", "Renamed");
    ASSERT_NE(id, 0u);
    CPatientMeters area = ThreeMeters();
    // The three names are one in use, one too long and one empty. Each is refused, so Work keeps
    // its name and must be there after the reload.
    for (const std::string& next : {std::string("Home"), std::string(41, 'x'), std::string()})
        EXPECT_TRUE(FAILED(area.RenameMeter(Bstr("Work").Get(), Bstr(next).Get()))) << next;
    ASSERT_EQ(area.RenameMeter(Bstr("Travel").Get(), Bstr("Мой").Get()), S_OK);
    // The list is taken before saving, so the reload is compared with what the area itself
    // accepted.
    const std::vector<Meter> held = Listed(area);
    ASSERT_EQ(held.size(), 3u);
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Reloaded(id), held);
}

TEST_F(PatientMetersStore, AFailedLoadLeavesTheMetersAsTheyWere)
{
    const std::uint32_t id = AddPatient("Ann", "Failing");
    ASSERT_NE(id, 0u);
    CPatientMeters area = ThreeMeters();
    // Without the table, both the load and the delete that begins a save fail.
    Execute("DROP TABLE PATIENT_METER");
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    // The three meters were never stored, so finding them here shows that the failed load did not
    // clear the slots first.
    EXPECT_EQ(Listed(area), (std::vector<Meter>{c_home, c_work, c_travel}));
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    // The test searches the log for these exact texts, so a change to a message in the area must
    // be made here too.
    EXPECT_NE(install.ErrorLog().find("Error in CPatientMeters::GetPatientAssignedMetersFromDB()."),
              std::string::npos);
    EXPECT_NE(install.ErrorLog().find("Error in CPatientMeters::DeleteAllMeters()."), std::string::npos);
}

} // namespace
} // namespace MetaPatient::testing
