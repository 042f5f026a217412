// The patient list: counting, listing in stored order, reading one patient,
// matching identities, and deleting a patient with all of his or her rows.
#include "PatientDatabase.h"

#include <limits>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "data/common/MptErrors.h"
#include "platform/sys/OleDate.h"

namespace {

using namespace VELMETAPATIENTLib;
using namespace MetaPatient;
using namespace MetaPatient::testing;
using platform::sys::MakeDate;
using VELORVIADATALib::E_ODT_DATABASE_ERR;
using VELORVIADATALib::E_ODT_INVALID_ARG;
using VELORVIADATALib::E_ODT_RECORD_NOT_FOUND;

// Not 0, because an identity with a date of 0 leaves the date out of the comparison.
const DATE c_born = MakeDate(1970, 1, 2);

// A list handed out by the patient list, freed when it goes.
struct PatientList {
    _S_PATIENT_INFO* items = nullptr;
    // Starts at -1 so that a test can tell a 0 written by the call from a count never written; the
    // destructor's loop then frees nothing.
    std::int16_t count = -1;
    ~PatientList()
    {
        // The texts go before the array that holds their pointers, as CoTaskMemFree releases only
        // the block itself.
        for (std::int16_t i = 0; i < count; ++i) FreeTexts(items[i]);
        CoTaskMemFree(items);
    }
    std::vector<std::string> LastNames() const
    {
        std::vector<std::string> names;
        for (std::int16_t i = 0; i < count; ++i) names.push_back(platform::com::BstrToUtf8(items[i].pszLastName));
        return names;
    }
};

// Adds to the fresh database helpers that find the per-patient tables in the schema. The delete
// tests thereby cover a table added to the schema later without naming it.
class PatientListTest : public PatientDatabase {
protected:
    // Every table with a column InternalPatientID, as the database itself tells.
    std::vector<std::string> PerPatientTables()
    {
        std::vector<std::string> tables;
        std::shared_ptr<platform::db::Recordset> set;
        // The join gives one row for each column of each table, so a table is listed once if it
        // has the key column.
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c "
                                       "WHERE m.type='table' AND c.name='InternalPatientID' ORDER BY m.name",
                                       true, false, CCommonDatabase::kServerSide);
        for (; !set->eof(); set->moveNext()) tables.push_back(set->value(0).toText());
        CCommonDatabase::CloseRecordset(set);
        return tables;
    }
    // Rows of patient `id` in every per-patient table, PATIENT included.
    std::int64_t RowsOf(std::uint32_t id)
    {
        std::int64_t rows = 0;
        // PATIENT has the key column as well, so a patient with rows everywhere counts at least
        // one row for each table.
        for (const std::string& table : PerPatientTables())
            rows += Scalar("SELECT COUNT(*) FROM " + table + " WHERE InternalPatientID=" + std::to_string(id));
        return rows;
    }
    // One row of `id` in every per-patient table besides PATIENT.
    void AddRowsEverywhere(std::uint32_t id)
    {
        for (const std::string& table : PerPatientTables())
            if (table != "PATIENT")
                Execute("INSERT INTO " + table + " (InternalPatientID) VALUES (" + std::to_string(id) + ")");
    }

    // Both list calls answer `result` and hand out nothing.
    void ExpectNothingListed(HRESULT result)
    {
        // Set to -1 so that the 0 expected below proves that the call wrote its output, also when
        // it failed.
        std::int16_t count = -1;
        EXPECT_EQ(patients.GetNumPatients(&count), result);
        EXPECT_EQ(count, 0);
        PatientList list;
        EXPECT_EQ(patients.GetAllPatientsInfo(&list.items, &list.count), result);
        EXPECT_EQ(list.items, nullptr);
        EXPECT_EQ(list.count, 0);
    }

    CPatients patients;
};

TEST_F(PatientListTest, NoPatientsIsAnEmptyList) { ExpectNothingListed(S_OK); }

TEST_F(PatientListTest, TheListComesInStoredOrder)
{
    // The names are in neither rising nor falling order, so a list sorted by name would not pass
    // for one in stored order.
    for (const char* last : {"Zimmer", "Adams", "Müller", "Brown"}) ASSERT_NE(AddPatient("Kim", last), 0u);
    std::int16_t count = 0;
    EXPECT_EQ(patients.GetNumPatients(&count), S_OK);
    EXPECT_EQ(count, 4);
    PatientList list;
    ASSERT_EQ(patients.GetAllPatientsInfo(&list.items, &list.count), S_OK);
    EXPECT_EQ(list.LastNames(), (std::vector<std::string>{"Zimmer", "Adams", "Müller", "Brown"}));
    // The database gives rising keys, so rising ids confirm that stored order here is the order of
    // adding.
    for (std::int16_t i = 1; i < list.count; ++i)
        EXPECT_GT(list.items[i].orvyPatientID, list.items[i - 1].orvyPatientID);
}

TEST_F(PatientListTest, ACountPastSixteenBitsIsAnErrorNeverWrapped)
{
    // This is 32768, the first count that does not fit; cut to 16 bits it would come out as
    // -32768.
    const int many = std::numeric_limits<std::int16_t>::max() + 1;
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(many) +
            ") INSERT INTO PATIENT (FirstName, LastName) SELECT 'F' || i, 'L' FROM n");
    ExpectNothingListed(E_ODT_DATABASE_ERR);
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("Unable to access PATIENT table in CPatients::GetNumPatients()"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to retrieve all records in CPatients::GetAllPatientsInfo()"), std::string::npos);

    // In a fresh database the keys run from 1, so this removes the last row and leaves 32767, the
    // largest count that is still answered.
    Execute("DELETE FROM PATIENT WHERE InternalPatientID = " + std::to_string(many));
    std::int16_t count = -1;
    EXPECT_EQ(patients.GetNumPatients(&count), S_OK);
    EXPECT_EQ(count, std::numeric_limits<std::int16_t>::max());
}

// A stored row that no patient record can hold: the column and the SQL value put there.
struct UnreadableRow {
    // The name becomes part of the test's name, so it may hold only letters and digits; column and
    // value go into the SQL text as they are, so a value brings its own quotes.
    const char* name;
    const char* column;
    const char* value;
};

class PatientListUnreadableRowTest : public PatientListTest, public ::testing::WithParamInterface<UnreadableRow> {};

TEST_P(PatientListUnreadableRowTest, TheListShowsTheOtherRowsAndTheLogNamesTheKey)
{
    const UnreadableRow& bad = GetParam();
    ASSERT_NE(AddPatient("Ann", "Adams", "", c_born), 0u);
    // The damaged row lies between two good ones, so the test fails if reading stops at it or if
    // the row after it is lost.
    const std::uint32_t damaged = AddPatient("Bob", "Brown", "", c_born);
    ASSERT_NE(AddPatient("Cleo", "Clark", "", c_born), 0u);
    // Written by SQL because a patient record holds its date as a number and could not carry such
    // a value.
    Execute(std::string("UPDATE PATIENT SET ") + bad.column + " = " + bad.value +
            " WHERE InternalPatientID = " + std::to_string(damaged));

    PatientList list;
    ASSERT_EQ(patients.GetAllPatientsInfo(&list.items, &list.count), S_OK);
    EXPECT_EQ(list.LastNames(), (std::vector<std::string>{"Adams", "Clark"}));
    // The count still counts every stored row: the difference is what the list left out.
    std::int16_t count = 0;
    EXPECT_EQ(patients.GetNumPatients(&count), S_OK);
    EXPECT_EQ(count, 3);
    const std::string log = install.ErrorLog();
    // The message ends with the key, which lets the damaged row be found in the table.
    EXPECT_NE(log.find("1 patient row(s) could not be read and are left out of the patient list in "
                       "CPatients::GetAllPatientsInfo(), InternalPatientID: " +
                       std::to_string(damaged)),
              std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(Rows, PatientListUnreadableRowTest,
                         ::testing::Values(UnreadableRow{"DateOfBirthAsText", "DateOfBirth", "'2 Jan 1970'"},
                                           UnreadableRow{"DateOfBirthAsBytes", "DateOfBirth", "X'00FF10'"},
                                           UnreadableRow{"DateOfBirthAsWords", "DateOfBirth", "'yesterday'"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatientListTest, FindPatientMatchExactPartialAndNone)
{
    const std::uint32_t annLee = AddPatient("Ann", "Lee", "", c_born);
    // Born a day after Ann Lee, so that the date alone can tell the two Lees apart.
    const std::uint32_t bobLee = AddPatient("Bob", "Lee", "Q", c_born + 1);
    const std::uint32_t oneil = AddPatient("Ann", "O'Neil", "", c_born);
    const std::uint32_t percent = AddPatient("100%", "a_b", "", 0);
    const std::uint32_t greek = AddPatient("Ελένη", "Παπαδοπούλου", "", c_born);
    // Name parts left out are not compared: Lee alone finds Ann and Bob, Lee with c_born only Ann,
    // Lee with Q only Bob, and an identity with no part given finds all five. Quotes count as
    // plain characters, so O''Neil does not find O'Neil. The Greek case shows that ignoring case
    // reaches beyond ASCII letters.
    struct Case {
        Identity ident;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {{"", "Lee"}, {annLee, bobLee}},
        {{"", "Lee", "", c_born}, {annLee}},
        {{"", "Lee", "Q"}, {bobLee}},
        {{"", "lee", "q"}, {bobLee}}, // the database's comparison ignores case
        {{"Ann", ""}, {annLee, oneil}},
        {{"Ann", "O'Neil", "", c_born}, {oneil}},
        {{"", "O'Neil'"}, {}},
        {{"", "O''Neil"}, {}},
        {{"100%", "a_b"}, {percent}},
        {{"1%", ""}, {}}, // no pattern matching
        {{"", "a%"}, {}},
        {{"", "a_c"}, {}},
        {{"ελένη", "ΠΑΠΑΔΟΠΟΎΛΟΥ"}, {greek}},
        {{"Zed", "Lee"}, {}},
        {{"", "", "", 0}, {annLee, bobLee, oneil, percent, greek}},
    };
    // Taken by reference, since an Identity points into itself and cannot be copied.
    for (const Case& c : cases) {
        PatientList list;
        ASSERT_EQ(patients.FindPatientMatch(&c.ident, &list.items, &list.count), S_OK);
        std::vector<std::uint32_t> ids;
        for (std::int16_t i = 0; i < list.count; ++i) ids.push_back(list.items[i].orvyPatientID);
        // Comparing the vectors checks the order of the matches as well as which patients they
        // are.
        EXPECT_EQ(ids, c.ids);
        if (c.ids.empty()) {
            EXPECT_EQ(list.items, nullptr);
        }
    }
}

TEST_F(PatientListTest, AnImportedNameCannotChangeTheStatement)
{
    AddPatient("Ann", "Lee");
    // Placed between quotes in the SQL text, the first name would make the condition true and the
    // last name would end the statement and start a DELETE. A count of 0 and a table still holding
    // its row show that both were compared as plain text.
    Identity hostile("x' OR '1'='1", "'; DELETE FROM PATIENT; --");
    PatientList list;
    EXPECT_EQ(patients.FindPatientMatch(&hostile, &list.items, &list.count), S_OK);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), 1);
}

TEST_F(PatientListTest, GetPatientInfoReadsOneAndLeavesAMissingOneAlone)
{
    const std::uint32_t id = AddPatient(PatientTexts{"P7", "Ann", "Lee", "Q", c_born, "1 Main St"});
    // The braces leave every text null, which matters because GetPatientInfo frees the old texts
    // of the record before it fills in new ones.
    _S_PATIENT_INFO info{};
    info.orvyPatientID = id;
    ASSERT_EQ(patients.GetPatientInfo(&info), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(info.pszPatientID), "P7");
    EXPECT_EQ(platform::com::BstrToUtf8(info.pszAddrLine1), "1 Main St");
    EXPECT_EQ(info.dtDateOfBirth, c_born);
    ASSERT_EQ(patients.DeletePatient(id), S_OK);
    // A missing row also answers S_OK, so a caller cannot learn from the result that the patient
    // is gone.
    EXPECT_EQ(patients.GetPatientInfo(&info), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(info.pszPatientID), "P7"); // unchanged
    // The second call left the texts of the first in place, so they are still owned here and are
    // freed once.
    FreeTexts(info);
}

TEST_F(PatientListTest, DeleteRemovesThePatientFromEveryTable)
{
    const std::uint32_t gone = AddPatient("Ann", "Lee");
    const std::uint32_t kept = AddPatient("Bob", "Lee");
    AddRowsEverywhere(gone);
    AddRowsEverywhere(kept);
    // Counted before the delete, so that a delete reaching too far shows as a smaller number
    // afterwards.
    const std::int64_t keptRows = RowsOf(kept);
    // Guards the loop below, which would pass without checking anything if the schema query found
    // no tables.
    ASSERT_GE(PerPatientTables().size(), 18u);

    ASSERT_EQ(patients.DeletePatient(gone), S_OK);
    for (const std::string& table : PerPatientTables())
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + table + " WHERE InternalPatientID=" + std::to_string(gone)), 0)
            << table;
    EXPECT_EQ(RowsOf(kept), keptRows);
    // A repeated delete finds no PATIENT row and says so, while 0 is refused as an argument
    // because it names no stored patient.
    EXPECT_EQ(patients.DeletePatient(gone), E_ODT_RECORD_NOT_FOUND);
    EXPECT_EQ(patients.DeletePatient(0), E_ODT_INVALID_ARG);
}

// A failure half-way through (the last per-patient table refuses, as a full
// disk would) leaves every row where it was.
TEST_F(PatientListTest, ADeleteFailingHalfWayChangesNothing)
{
    const std::uint32_t id = AddPatient("Ann", "Lee");
    // The trigger below fires for each row deleted, so WORKDAYS needs a row of this patient for
    // the delete to fail there.
    AddRowsEverywhere(id);
    const std::int64_t before = RowsOf(id);
    // In SQLite, RAISE(ABORT) undoes only the statement that failed. Rows already deleted from
    // other tables come back only if DeletePatient rolls its transaction back, which is what the
    // row count afterwards checks.
    Execute("CREATE TRIGGER refuse BEFORE DELETE ON WORKDAYS BEGIN SELECT RAISE(ABORT, 'database or disk is full'); "
            "END");
    EXPECT_EQ(patients.DeletePatient(id), E_ODT_DATABASE_ERR);
    EXPECT_EQ(RowsOf(id), before);
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("E_ODT_DATABASE_ERR\tADO error 0x"), std::string::npos) << log;
    EXPECT_NE(log.find(", Error deleting record in CPatients::DeletePatient()"), std::string::npos) << log;

    // With the trigger gone the same call succeeds, which shows that the failed delete left the
    // connection fit for further work.
    Execute("DROP TRIGGER refuse");
    EXPECT_EQ(patients.DeletePatient(id), S_OK);
    EXPECT_EQ(RowsOf(id), 0);
}

// With the PATIENT table gone every method answers its database error and
// writes one error-log line naming what failed; the personal data answers
// with the patient store's code, the list with the system data store's.
TEST_F(PatientListTest, DatabaseFailuresAreLoggedWithEachMethodsText)
{
    CPatient patient;
    // Initialized while the table still exists, so that the later failure comes from Save and not
    // from loading.
    ASSERT_EQ(patient.Initialize(0), S_OK);
    Execute("DROP TABLE PATIENT");
    Identity ident("Ann", "Lee");
    PatientList list;
    std::int16_t count = 0;
    _S_PATIENT_INFO info{};
    info.orvyPatientID = 1;
    PatientRecord record(PatientTexts{"", "Ann", "Lee"});
    _S_PATIENT_INFO_VALIDATION valid{};
    std::uint32_t id = 0;
    CPatient opened;
    // The calls run while the array is being filled, in the order written, because a braced list
    // is evaluated from left to right. Validate answers with the list's code, not the patient
    // store's, since the failure arises in its duplicate check.
    struct Case {
        HRESULT result, expected;
        const char* line;
    } cases[] = {
        {patients.GetNumPatients(&count), E_ODT_DATABASE_ERR,
         "E_ODT_DATABASE_ERR\tADO error 0x80004005, Unable to access PATIENT table in CPatients::GetNumPatients()\n"},
        {patients.GetAllPatientsInfo(&list.items, &list.count), E_ODT_DATABASE_ERR,
         "E_ODT_DATABASE_ERR\tADO error 0x80004005, Unable to retrieve all records in "
         "CPatients::GetAllPatientsInfo()\n"},
        {patients.GetPatientInfo(&info), E_ODT_DATABASE_ERR,
         "E_ODT_DATABASE_ERR\tADO error 0x80004005, Unable to retrieve record in CPatients::GetPatientInfo()\n"},
        {patients.FindPatientMatch(&ident, &list.items, &list.count), E_ODT_DATABASE_ERR,
         "E_ODT_DATABASE_ERR\tADO error 0x80004005, Error retrieving patient records in "
         "CPatients::FindPatientMatch()\n"},
        {patients.DeletePatient(1), E_ODT_DATABASE_ERR,
         "E_ODT_DATABASE_ERR\tADO error 0x80004005, Error deleting record in CPatients::DeletePatient()\n"},
        {patient.Validate(&record, &valid), E_ODT_DATABASE_ERR, "CPatients::FindPatientMatch()\n"},
        {patient.Save(&id), E_MPT_DATABASE_ERR,
         "E_MPT_DATABASE_ERR\tADO error 0x80004005, Error in CPatient::Save().\n"},
        {opened.Initialize(1), E_MPT_DATABASE_ERR,
         "E_MPT_DATABASE_ERR\tADO error 0x80004005, Error in CPatient::Initialize().\n"},
    };
    // Read once, after all the calls above have run, so it holds the lines of every case.
    const std::string log = install.ErrorLog();
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.line;
        EXPECT_NE(log.find(c.line), std::string::npos) << c.line << log;
    }
    // Two failed calls were given this list, and neither may leave an array behind.
    EXPECT_EQ(list.items, nullptr);
    std::int32_t isNew = 0;
    opened.IsNewPatient(&isNew);
    EXPECT_EQ(isNew, 1); // a patient that could not be read is never written over its row
}

TEST_F(PatientListTest, MissingOutputsAreRefused)
{
    // Each call below gets one null pointer and is otherwise complete, so E_POINTER can only come
    // from that one argument.
    Identity ident("Ann", "Lee");
    // Its null array and count of -1 leave the destructor nothing to free if the refused calls do
    // not touch them.
    PatientList list;
    EXPECT_EQ(patients.FindPatientMatch(nullptr, &list.items, &list.count), E_POINTER);
    EXPECT_EQ(patients.FindPatientMatch(&ident, nullptr, &list.count), E_POINTER);
    EXPECT_EQ(patients.FindPatientMatch(&ident, &list.items, nullptr), E_POINTER);
    EXPECT_EQ(patients.GetAllPatientsInfo(nullptr, &list.count), E_POINTER);
    EXPECT_EQ(patients.GetNumPatients(nullptr), E_POINTER);
    EXPECT_EQ(patients.GetPatientInfo(nullptr), E_POINTER);
}

} // namespace
