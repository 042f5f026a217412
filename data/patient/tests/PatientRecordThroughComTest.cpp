// A patient's personal data through the patient object as clients use it:
// every field at its limit and one past it, texts in several scripts, the
// duplicate-identity check, and saves that fail half-way.
#include <array>
#include <cmath>
#include <fstream>
#include <limits>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbError.h"

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;

namespace {

// The texts of a patient record in the record's order, with their limits.
struct TextField {
    BSTR _S_PATIENT_INFO::*text;
    const char* name;
    std::size_t limit;
};
constexpr std::array<TextField, 11> c_texts{{
    {&_S_PATIENT_INFO::pszPatientID, "PatientID", 20},
    {&_S_PATIENT_INFO::pszFirstName, "FirstName", 40},
    {&_S_PATIENT_INFO::pszLastName, "LastName", 40},
    {&_S_PATIENT_INFO::pszMiddleInitial, "MiddleInitial", 1},
    {&_S_PATIENT_INFO::pszAddrLine1, "AddrLine1", 40},
    {&_S_PATIENT_INFO::pszAddrLine2, "AddrLine2", 40},
    {&_S_PATIENT_INFO::pszCity, "City", 40},
    {&_S_PATIENT_INFO::pszStateOrProv, "StateOrProv", 40},
    {&_S_PATIENT_INFO::pszCountry, "Country", 40},
    {&_S_PATIENT_INFO::pszPostalCode, "PostalCode", 10},
    {&_S_PATIENT_INFO::pszPhone, "Phone", 25},
}};

// `count` characters cycled from `pattern` (UTF-8, whole characters).
std::string Repeat(const std::vector<std::string>& pattern, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += pattern[i % pattern.size()];
    return text;
}

// A record whose texts are owned here.
class Record {
public:
    explicit Record(std::array<std::string, 11> texts, DATE born = 45000)
    {
        for (std::size_t i = 0; i < c_texts.size(); ++i) {
            owned_[i] = Bstr(texts[i].c_str());
            record_.*c_texts[i].text = owned_[i].Get();
        }
        record_.dtDateOfBirth = born;
    }
    _S_PATIENT_INFO* operator&() { return &record_; }
    _S_PATIENT_INFO& Get() { return record_; }

private:
    std::array<Bstr, 11> owned_;
    _S_PATIENT_INFO record_{};
};

// A record handed out by the store, its texts freed when it goes.
struct Received {
    _S_PATIENT_INFO info{};
    ~Received()
    {
        for (const TextField& field : c_texts) SysFreeString(info.*field.text);
    }
    std::string Text(std::size_t i) const { return BstrToUtf8(info.*c_texts[i].text); }
};

// Every text at its limit: quotes, pattern characters and letters of several
// scripts, each of them counted as one character however many bytes it takes.
std::array<std::string, 11> FullTexts()
{
    const std::vector<std::string> mix{"'", "%", "_", "\"", "Ü", "ß", "Ж", "漢", "ع", "😀", "é", "a"};
    std::array<std::string, 11> texts;
    for (std::size_t i = 0; i < c_texts.size(); ++i) texts[i] = Repeat(mix, c_texts[i].limit);
    texts[3] = "Ж";
    return texts;
}

class PatientRecordThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    struct Opened {
        ComPtr<IMetaPatient> patient;
        ComPtr<IPatient> personal;
    };
    Opened Open(std::uint32_t id)
    {
        Opened opened{NewPatient<IMetaPatient>(), {}};
        EXPECT_EQ(id ? opened.patient->Open(id) : opened.patient->OpenNew(), S_OK);
        EXPECT_EQ(opened.patient.As(opened.personal), S_OK);
        return opened;
    }
    std::uint32_t IdOf(IPatient* personal)
    {
        Received stored;
        EXPECT_EQ(personal->GetPatientInfo(&stored.info), S_OK);
        return stored.info.orvyPatientID;
    }
    void ExpectStored(std::uint32_t id, const std::array<std::string, 11>& texts, DATE born)
    {
        Opened reopened = Open(id); // a new object reads what the database holds
        Received stored;
        ASSERT_EQ(reopened.personal->GetPatientInfo(&stored.info), S_OK);
        EXPECT_EQ(stored.info.orvyPatientID, id);
        EXPECT_EQ(stored.info.dtDateOfBirth, born);
        for (std::size_t i = 0; i < c_texts.size(); ++i) EXPECT_EQ(stored.Text(i), texts[i]) << c_texts[i].name;
    }
    // Puts `texts` into a new patient and saves it; its new id, 0 on failure.
    std::uint32_t SaveNew(Opened& created, const std::array<std::string, 11>& texts)
    {
        Record full(texts, 25000);
        if (created.personal->PutPatientInfo(&full) != S_OK || created.patient->Save() != S_OK) return 0;
        return IdOf(created.personal.Get());
    }
    // The database file as it lies on disk.
    std::string FileBytes() const
    {
        std::ifstream in(installation.DatabasePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every row of every table, the schema included, as one text.
    std::string Dump()
    {
        std::string dump;
        auto each = [this, &dump](const std::string& sql, auto&& row) {
            auto set = platform::db::Recordset::create();
            set->open(sql, Database(), platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                      platform::db::CommandType::Text);
            for (; !set->eof(); set->moveNext()) row(*set);
        };
        std::vector<std::string> tables;
        each("SELECT name, sql FROM sqlite_master ORDER BY name", [&](platform::db::Recordset& set) {
            dump += set.value(1).toText() + "\n";
            if (set.value(1).toText().rfind("CREATE TABLE", 0) == 0) tables.push_back(set.value(0).toText());
        });
        for (const std::string& table : tables)
            each("SELECT * FROM \"" + table + "\"", [&](platform::db::Recordset& set) {
                dump += table;
                for (int i = 0; i < set.fieldCount(); ++i) dump += "|" + set.value(i).toText();
                dump += "\n";
            });
        return dump;
    }
};

TEST_F(PatientRecordThroughComTest, EveryFieldAtItsLimitComesBackInANewObject)
{
    Opened created = Open(0);
    const auto texts = FullTexts();
    const std::uint32_t id = SaveNew(created, texts);
    ASSERT_NE(id, 0u);
    ExpectStored(id, texts, 25000);

    // Edited in another object and saved again: the row is updated, not added.
    Opened edited = Open(id);
    auto changed = texts;
    changed[1] = "Ångström-Ἀθηνᾶ";
    changed[6] = "Zürich 'Altstadt'";
    Record again(changed, 25001);
    ASSERT_EQ(edited.personal->PutPatientInfo(&again), S_OK);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    ExpectStored(id, changed, 25001);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "1");
}

TEST_F(PatientRecordThroughComTest, OneCharacterPastAnyLimitIsRefusedAndChangesNothing)
{
    Opened created = Open(0);
    const auto texts = FullTexts();
    const std::uint32_t id = SaveNew(created, texts);
    ASSERT_NE(id, 0u);
    for (std::size_t i = 0; i < c_texts.size(); ++i) {
        auto longer = texts;
        longer[i] += "ü";
        Record tooLong(longer, 25000);
        _S_PATIENT_INFO_VALIDATION valid{};
        EXPECT_EQ(created.personal->Validate(&tooLong, &valid), E_MPT_INVALID_DATA) << c_texts[i].name;
        EXPECT_EQ(created.personal->PutPatientInfo(&tooLong), E_MPT_INVALID_DATA) << c_texts[i].name;
    }
    std::uint32_t pending = 1;
    EXPECT_EQ(created.patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(created.patient->Save(), S_OK);
    ExpectStored(id, texts, 25000);
}

// The database compares names without regard to case, in every script: the
// same person typed in capitals is the same identity.
TEST_F(PatientRecordThroughComTest, AnIdentityDifferingOnlyInCaseIsADuplicate)
{
    Opened first = Open(0);
    Record ann({"", "Ann", "Müller", "", "", "", "", "", "", "", ""}, 25000);
    ASSERT_EQ(first.personal->PutPatientInfo(&ann), S_OK);
    ASSERT_EQ(first.patient->Save(), S_OK);

    Opened second = Open(0);
    for (const char* last : {"Müller", "MÜLLER", "müller"}) {
        Record shouting({"", "ANN", last, "", "", "", "", "", "", "", ""}, 25000);
        _S_PATIENT_INFO_VALIDATION valid{};
        EXPECT_EQ(second.personal->Validate(&shouting, &valid), E_MPT_DUPLICATE_PATIENT) << last;
        EXPECT_EQ(second.personal->PutPatientInfo(&shouting), E_MPT_DUPLICATE_PATIENT) << last;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(E_MPT_DUPLICATE_PATIENT), 0xCFCF0012u);
    Record otherDay({"", "ANN", "MÜLLER", "", "", "", "", "", "", "", ""}, 25001);
    EXPECT_EQ(second.personal->PutPatientInfo(&otherDay), S_OK);
    EXPECT_EQ(second.patient->Save(), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "2");
}

// A save refused by the database half-way leaves every table as it was and
// the object as it was, ready to save once the disk has room again.
TEST_F(PatientRecordThroughComTest, ANewPatientsFailedSaveLeavesTheFileAndTheObject)
{
    Opened created = Open(0);
    Record ann({"", "Ann", "Full", "", "", "", "", "", "", "", ""}, 25000);
    ASSERT_EQ(created.personal->PutPatientInfo(&ann), S_OK);
    Execute("CREATE TRIGGER full AFTER INSERT ON PATIENT BEGIN "
            "INSERT INTO PATIENT_EVENTS (InternalPatientID, Event) VALUES (NEW.InternalPatientID, 1); "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    const std::string before = Dump();
    const std::string bytesBefore = FileBytes();
    std::uint32_t pendingBefore = 0;
    ASSERT_EQ(created.patient->GetPendingChanges(&pendingBefore), S_OK);

    EXPECT_EQ(created.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(FileBytes() == bytesBefore) << "the database file changed";
    std::uint32_t pending = 0;
    EXPECT_EQ(created.patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending, pendingBefore);
    EXPECT_EQ(IdOf(created.personal.Get()), 0u);
    std::int32_t isNew = 0;
    EXPECT_EQ(created.personal->IsNewPatient(&isNew), S_OK);
    EXPECT_EQ(isNew, 1);

    AllowInserts();
    ASSERT_EQ(created.patient->Save(), S_OK);
    const std::uint32_t id = IdOf(created.personal.Get());
    EXPECT_NE(id, 0u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT_EVENTS"), "15"); // the new patient's defaults, not the trigger's row
}

TEST_F(PatientRecordThroughComTest, AnExistingPatientsFailedSaveLeavesTheFileAndTheObject)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Record renamed({"P1", "Ann", "Renamed", "", "", "", "", "", "", "", ""}, 25000);
    ASSERT_EQ(edited.personal->PutPatientInfo(&renamed), S_OK);
    Execute("CREATE TRIGGER full AFTER UPDATE ON PATIENT BEGIN "
            "INSERT INTO PATIENT_EVENTS (InternalPatientID, Event) VALUES (NEW.InternalPatientID, 1); "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    const std::string before = Dump();
    const std::string bytesBefore = FileBytes();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(FileBytes() == bytesBefore) << "the database file changed";
    std::uint32_t pending = 0;
    EXPECT_EQ(edited.patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending, 0x1u);
    EXPECT_EQ(IdOf(edited.personal.Get()), id);

    AllowInserts();
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Scalar("SELECT LastName FROM PATIENT WHERE InternalPatientID=" + std::to_string(id)), "Renamed");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT_EVENTS"), "15"); // the stored defaults, not the trigger's row
}

// Each table a new patient's first save writes default rows into: a second
// new patient gets rows of its own, never copies of the first one's.
TEST_F(PatientRecordThroughComTest, EveryNewPatientGetsDefaultRowsOfItsOwn)
{
    const std::uint32_t first = StoredPatientId();
    const std::uint32_t second = StoredPatientId("Second");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(first, second);
    for (const char* table : {"WORKDAYS", "TIME_BLOCKS", "REGIMEN", "TARGETS", "PATIENT_EVENTS", "PATIENT_INSULINS",
                              "METER_OPTIONS", "METER_LANGUAGE", "METER_TIP_MESSAGES", "PUMP", "BASAL_PROFILE"}) {
        const std::string rows = "SELECT COUNT(*) FROM " + std::string(table) + " WHERE InternalPatientID=";
        EXPECT_EQ(Scalar(rows + std::to_string(second)), Scalar(rows + std::to_string(first))) << table;
        EXPECT_NE(Scalar(rows + std::to_string(second)), "0") << table;
    }
    auto reopened = NewPatient<IMetaPatient>();
    EXPECT_EQ(reopened->Open(second), S_OK);
}

// Dates no calendar holds are refused like any other invalid field.
TEST_F(PatientRecordThroughComTest, ADateOfBirthOutsideTheCalendarIsRefused)
{
    Opened created = Open(0);
    for (DATE born : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300,
                      2958466.0}) {
        Record odd({"", "Ann", "Odd", "", "", "", "", "", "", "", ""}, born);
        EXPECT_EQ(created.personal->PutPatientInfo(&odd), E_MPT_INVALID_DATA) << born;
    }
    std::uint32_t pending = 0;
    EXPECT_EQ(created.patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending & 0x1u, 0u);
    EXPECT_EQ(created.patient->Save(), E_MPT_NO_PATIENT);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "0");
}

TEST_F(PatientRecordThroughComTest, SavingTwiceStoresOnePatient)
{
    Opened created = Open(0);
    const std::uint32_t id = SaveNew(created, FullTexts());
    ASSERT_NE(id, 0u);
    EXPECT_EQ(created.patient->Save(), S_OK);
    EXPECT_EQ(IdOf(created.personal.Get()), id);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "1");
}

// An id without a row is not found: the object keeps no id and writes
// nothing, however large the id.
TEST_F(PatientRecordThroughComTest, OpeningAnIdWithoutRowIsNotFound)
{
    auto patient = NewPatient<IMetaPatient>();
    EXPECT_EQ(patient->Open(0xFFFFFFFFu), E_MPT_RECORD_NOT_FOUND);
    ComPtr<IPatient> personal;
    ASSERT_EQ(patient.As(personal), S_OK);
    EXPECT_EQ(IdOf(personal.Get()), 0u);
    EXPECT_EQ(patient->Save(), E_MPT_NO_PATIENT);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "0");
}

TEST_F(PatientRecordThroughComTest, OpeningAfterTheDatabaseClosedIsAnError)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    ASSERT_EQ(installation.CloseBroker(), S_OK);
    auto patient = NewPatient<IMetaPatient>();
    EXPECT_EQ(patient->Open(id), E_MPT_DATABASE_ERR);
    EXPECT_NE(ErrorLog().find("Error in CPatient::Initialize()."), std::string::npos) << ErrorLog();
}

// Two objects holding the same patient: the later save would write over
// what the earlier one stored without having seen it, so it is refused as a
// conflict and the earlier one's record stays.
TEST_F(PatientRecordThroughComTest, TwoObjectsSavingTheSamePatientTheLaterIsRefused)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened first = Open(id), second = Open(id);
    Record byFirst({"", "Ann", "First", "", "", "", "", "", "", "", ""}, 0);
    Record bySecond({"", "Ann", "Second", "", "", "", "", "", "", "", ""}, 0);
    ASSERT_EQ(first.personal->PutPatientInfo(&byFirst), S_OK);
    ASSERT_EQ(second.personal->PutPatientInfo(&bySecond), S_OK);
    EXPECT_EQ(first.patient->Save(), S_OK);
    EXPECT_EQ(second.patient->Save(), platform::db::kErrUpdateConflict);
    EXPECT_EQ(Scalar("SELECT LastName FROM PATIENT WHERE InternalPatientID=" + std::to_string(id)), "First");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "1");
}

} // namespace
