// The gateway's patient operations on generator databases, with the rows
// read back through SQLite.
#include <cstring>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Calls the gateway's patient operations and checks their effect with direct SQL on the table
// files, so that matching errors in the gateway's reading and writing cannot cancel out. Patient
// objects are filled in memory first and reach the tables only through InsertPatient or
// StorePatient. Text is Windows-1252 in the records and UTF-8 in the tables. S_FALSE stands for a
// refusal or for nothing found, while several look-ups answer S_OK and give their finding in an
// output argument.
class PatientTablesTest : public LegacyServerFixture {
protected:
    // A new patient object for identifier `id` with every record held.
    ComPtr<IPatient> NewPatient(LONG id, tagPATIENTDATA1** first)
    {
        auto patient = Create<IPatient>("LorantPro.Patient");
        patient->SetID(id, gateway.Get());
        // Hands the caller a pointer into the object's own record, so later edits through it are
        // part of what gets inserted. It is good only while the returned patient lives.
        patient->GetPatientData1(first);
        std::strcpy((*first)->m_szPID, "NEW1");
        std::strcpy((*first)->m_szLastName, "Gr\xFC" "n");
        std::strcpy((*first)->m_szDOB, "19700101");
        tagPATIENTDATA2* address = nullptr;
        patient->GetPatientData2(&address);
        std::strcpy(address->m_szCity, "K\xF6ln");
        // Nothing is filled in from here on; asking is enough to make the object hold the record
        // with its defaults.
        tagPATIENTDATA3* device = nullptr;
        patient->GetPatientData3(&device);
        tagPATIENTDATA4* insurance = nullptr;
        patient->GetPatientData4(&insurance);
        tagPATIENTDATA6* target = nullptr;
        patient->GetPatientData6(&target);
        return patient;
    }
    std::string Count(const std::string& table, const std::string& where, bool shared = false)
    {
        // The count comes back as text, so callers compare it with strings such as "0". `shared`
        // chooses the shared table's file, needed for MEALCLAS and PUMP.
        return Value(TableFile(table, shared), "SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
};

TEST_F(PatientTablesTest, LimitsConvertToMmolAndBack)
{
    tagPATIENTDATA1 data{};
    ASSERT_EQ(gateway->GetPatientData1(1, &data, 0), S_OK);
    EXPECT_FLOAT_EQ(data.m_fLow, 90.1f);
    ASSERT_EQ(gateway->GetPatientData1(1, &data, mmol), S_OK);
    // 90.1 in the table reads as 5.0 in mmol, a ratio of 18.02.
    EXPECT_NEAR(data.m_fLow, 5.0f, 1e-5);

    tagPATIENTDATA1* first = nullptr;
    auto patient = NewPatient(50, &first);
    first->m_fLow = 5.0f;
    IPatient* p = patient.Get();
    ASSERT_EQ(gateway->InsertPatient(&p, mmol), S_OK);
    // Multiplying back in single precision ends one float step above 90.1f, which is about
    // 90.099998, so the stored figure shows as 90.100006.
    EXPECT_EQ(Value(TableFile("PATIENT"), "SELECT Low FROM PATIENT WHERE ID = 50"), "90.100006");
}

TEST_F(PatientTablesTest, BlankColumnsKeepTheCallersValues)
{
    tagPATIENTDATA1 data{};
    // Filled in beforehand because the row's columns are blank: a read that cleared the fields or
    // wrote defaults would lose these dates.
    std::strcpy(data.m_szTransplantation, "19990101");
    std::strcpy(data.m_szDOD, "20000101");
    ASSERT_EQ(gateway->GetPatientData1(1, &data, 0), S_OK);
    EXPECT_STREQ(data.m_szTransplantation, "19990101");
    EXPECT_STREQ(data.m_szDOD, "20000101");
    EXPECT_STREQ(data.m_szLastName, "M\xFCller"); // Windows-1252 in the record
    tagPATIENTDATA3 device{};
    // Starts at 9 so that the 0 below must have been written; unlike the dates above, this field
    // does not keep the caller's value.
    device.m_sParameter2 = 9;
    ASSERT_EQ(gateway->GetPatientData3(1, &device), S_OK);
    EXPECT_EQ(device.m_sParameter2, 0); // blank meter parameters read as 0
    EXPECT_EQ(device.m_lDID1, 1001);
    tagPATIENTDATA6 target{};
    EXPECT_EQ(gateway->GetPatientData6(99, &target), S_FALSE);
}

TEST_F(PatientTablesTest, EveryWindows1252CharacterRoundTrips)
{
    tagPATIENTDATA1* first = nullptr;
    auto patient = NewPatient(51, &first);
    std::string all;
    // Gives 224 characters from 0x20 on, then the 31 control characters, 255 in all. Zero is left
    // out because it ends a C string.
    for (int c = 0x20; c <= 0xFF; ++c) all += static_cast<char>(c);
    for (int c = 0x01; c < 0x20; ++c) all += static_cast<char>(c);
    // The first 128 characters, 0x20 to 0x9F, go in without an end mark, so the field has to be
    // longer than that and already zero behind them.
    std::memcpy(first->m_szIndigestible, all.data(), 128);
    std::memcpy(first->m_szAllergy, all.data() + 128, all.size() - 128);
    // The remaining 127 characters fill positions 0 to 126, and the end goes to position 127.
    first->m_szAllergy[all.size() - 128] = 0;
    IPatient* p = patient.Get();
    ASSERT_EQ(gateway->InsertPatient(&p, 0), S_OK);
    tagPATIENTDATA1 back{};
    ASSERT_EQ(gateway->GetPatientData1(51, &back, 0), S_OK);
    EXPECT_EQ(std::string(back.m_szIndigestible) + back.m_szAllergy, all);
    EXPECT_EQ(Value(TableFile("PATIENT"), "SELECT LastName FROM PATIENT WHERE ID = 51"), "Grün"); // UTF-8 in the table
}

TEST_F(PatientTablesTest, LongTableTextIsCutOnACharacterBoundary)
{
    // The name has 42 characters but 45 bytes in UTF-8, where the three umlauts take two bytes
    // each. Byte 40 is only the first half of "ü"; the expected result keeps that letter whole as
    // character 40 and drops the other two.
    Exec(TableFile("PATIENT"), "UPDATE PATIENT SET FirstName = '" + std::string(39, 'a') + "üöä' WHERE ID = 3");
    tagPATIENTDATA1 data{};
    ASSERT_EQ(gateway->GetPatientData1(3, &data, 0), S_OK);
    EXPECT_EQ(std::string(data.m_szFirstName), std::string(39, 'a') + "\xFC");
}

// A null text or group 0 sets no condition. The identifiers are compared in sequence, so where
// several patients are found the sorting asked for by `order` is checked as well.
struct ListCase {
    const char* pid;
    const char* lastName;
    LONG group;
    INT order;
    std::vector<LONG> ids;
};

TEST_F(PatientTablesTest, ListsFindBeginningsWithoutRegardToCase)
{
    // Puts a real percent sign into an identifier, so that "a%" has something to find when taken
    // literally.
    Exec(TableFile("PATIENT"), "UPDATE PATIENT SET PID = 'A%1' WHERE ID = 3");
    // The last names "%" and "_" are the telling cases: as SQL wildcards they would find every
    // name, as plain characters they find none.
    const ListCase cases[] = {
        {nullptr, nullptr, 0, 1, {1, 2, 3}},
        {nullptr, "m\xFC", 0, 0, {1}},          // "mü" finds "Müller"
        {nullptr, "M\xDC", 0, 0, {1}},          // "MÜ" too
        {nullptr, "o'b", 0, 0, {2}},
        {nullptr, "%", 0, 0, {}},               // a percent sign is a percent sign
        {"a%", nullptr, 0, 0, {3}},
        {" p000", nullptr, 0, 2, {1, 2}},       // leading blanks do not count
        {nullptr, nullptr, 2, 0, {}},
        {nullptr, "_", 0, 0, {}},
    };
    for (const ListCase& c : cases) {
        tagPATIENTDATALIST* list = nullptr;
        LONG count = -1;
        ASSERT_EQ(gateway->GetPatientList(&list, &count, const_cast<char*>(c.pid), const_cast<char*>(c.lastName), c.group,
                                          c.order),
                  S_OK);
        std::vector<LONG> ids;
        for (LONG i = 0; i < count; ++i) ids.push_back(list[i].m_lID);
        EXPECT_EQ(ids, c.ids) << (c.pid ? c.pid : "-") << " / " << (c.lastName ? c.lastName : "-");
        // The gateway allocates the list with the COM task allocator and the caller frees it.
        // Where nothing was found the pointer is still null, which CoTaskMemFree accepts.
        CoTaskMemFree(list);
    }
    tagPATIENTDATALIST* list = nullptr;
    LONG count = 0;
    ASSERT_EQ(gateway->GetPatientList(&list, &count, nullptr, nullptr, 0, 0), S_OK);
    EXPECT_STREQ(list[0].m_szLastName, "M\xFCller");
    EXPECT_EQ(std::string(list[0].m_szDOB).size(), 8u);
    CoTaskMemFree(list);
}

TEST_F(PatientTablesTest, EmptyPatientTableListsNothing)
{
    Exec(TableFile("PATIENT"), "DELETE FROM PATIENT");
    // A made-up address shows that the pointer is left untouched when there are no patients.
    // Callers must go by the count and start with a null pointer if they free the list regardless.
    tagPATIENTDATALIST* list = reinterpret_cast<tagPATIENTDATALIST*>(0x1);
    LONG count = -1;
    EXPECT_EQ(gateway->GetPatientList(&list, &count, nullptr, nullptr, 0, 1), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, reinterpret_cast<tagPATIENTDATALIST*>(0x1));
}

TEST_F(PatientTablesTest, LookUpsAndExistenceChecks)
{
    LONG answer = -1, id = -1, num = -1;
    // Arguments are the device, the meter slot and the patient. Patient 1 has 1001 in slot 1, so
    // it counts as a duplicate when asked for slot 2 but not for slot 1 itself.
    EXPECT_EQ(gateway->DIDExistsForSamePatient(1001, 2, 1, &answer), S_OK);
    EXPECT_EQ(answer, 1); // DID1 is one of meter 2's other slots
    EXPECT_EQ(gateway->DIDExistsForSamePatient(1001, 1, 1, &answer), S_OK);
    EXPECT_EQ(answer, 0);
    // Device 1001 belongs to patient 1, who is somebody else when seen from patient 2.
    EXPECT_EQ(gateway->DIDExistsForDifferentPatient(1001, 2, &answer), S_OK);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(gateway->PIDExistsForDifferentPatient(const_cast<char*>("P0001"), 1, &answer), S_OK);
    EXPECT_EQ(answer, 0);
    tagPATIENTDATA1 data{};
    gateway->GetPatientData1(2, &data, 0);
    // Asked on behalf of identifier 9, so patient 2 counts as another person. Case is ignored, for
    // the accented letter too.
    EXPECT_EQ(gateway->PatientWithSameNameExists(9, const_cast<char*>("O'BRIEN"), const_cast<char*>("SE\xC1N"),
                                                 data.m_szDOB, &answer),
              S_OK);
    EXPECT_EQ(answer, 1);
    // A null date of birth leaves the date out of the comparison.
    EXPECT_EQ(gateway->GetPatientIDForName(const_cast<char*>("O'Brien"), const_cast<char*>("Se\xE1n"), nullptr, &id, &num),
              S_OK);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(gateway->GetPatientIDForName(const_cast<char*>("O'BRIEN"), const_cast<char*>("Se\xE1n"), data.m_szDOB, &id,
                                           &num),
              S_OK);
    // Unlike the existence check above, this look-up respects case: "O'BRIEN" finds nobody even
    // with the right date of birth. The result is still S_OK, so callers have to look at the
    // number found.
    EXPECT_EQ(num, 0);
    id = -1;
    EXPECT_EQ(gateway->GetPatientIDForDID(const_cast<char*>("1003"), &id), S_OK);
    EXPECT_EQ(id, 3);
    id = -1;
    EXPECT_EQ(gateway->GetPatientIDForDID(const_cast<char*>("4711"), &id), S_FALSE);
    // The whole text has to be a number; beginning with 1003 is not enough to find patient 3, and
    // the identifier stays untouched.
    EXPECT_EQ(gateway->GetPatientIDForDID(const_cast<char*>("1003 OR 1=1"), &id), S_FALSE);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(gateway->GetPatientIDForPID(const_cast<char*>("P0002"), &id), S_OK);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(gateway->PatientExists(3, &answer), S_OK);
    EXPECT_EQ(answer, 1);
}

TEST_F(PatientTablesTest, DeletingByGroupAndDateRange)
{
    // Patient 1: 24 logbook rows on 1999-01-01, the rest on 1999-01-02; a note on 1999-01-05.
    ASSERT_EQ(gateway->DeletePatient(1, 2, const_cast<char*>("19990101"), const_cast<char*>("19990101")), S_OK);
    // Both bounds name the same day and its 24 rows are gone, so the range includes its two ends.
    EXPECT_EQ(Count("LOGBOOK", "ID = 1"), std::to_string(description.logbookRowsPerPatient - 24));
    EXPECT_EQ(Count("NOTE", "ID = 1"), "1");
    EXPECT_EQ(Count("VISIT", "ID = 1"), "1");
    EXPECT_EQ(Count("PATIENT", "ID = 1"), "1");

    // Empty bounds leave the range open: every dated row of the patient goes.
    ASSERT_EQ(gateway->DeletePatient(2, 0, const_cast<char*>(""), nullptr), S_OK);
    // Group 0 takes in every table listed here, the patient's own row included.
    for (const char* table : {"PATIENT", "ADDRESS", "DEVICE", "INSURANC", "TARGET", "EREF", "LOGBOOK", "NOTE", "VISIT",
                              "MEASURE", "THERAPY", "THERPLAN", "MEDICATN", "EDUCATN", "QOL", "COMPLIC"})
        EXPECT_EQ(Count(table, "ID = 2"), "0") << table;
    EXPECT_EQ(Count("MEALCLAS", "ID = 2", true), "0");
    EXPECT_EQ(Count("PUMP", "ID = 2", true), "0");
    // Rows of these two tables are looked up by entry number, not by patient, and have to go
    // together with the entries they belong to.
    EXPECT_EQ(Count("MEDIDATA", "EID = 2002"), "0");
    EXPECT_EQ(Count("COMPDATA", "EID = 1002"), "0");
    EXPECT_EQ(Count("LOGBOOK", "ID = 3"), std::to_string(description.logbookRowsPerPatient));

    // A bound that is no date refuses the whole call; it is not treated as an open end.
    EXPECT_EQ(gateway->DeletePatient(3, 16, const_cast<char*>("abc"), nullptr), S_FALSE);
    EXPECT_EQ(Count("MEASURE", "ID = 3"), "1");
}

TEST_F(PatientTablesTest, NumberedReferencesInSequence)
{
    // The columns are ID, DID, MID, ENR and EID. Number 3 is left out on purpose to make a gap.
    Exec(TableFile("EREF"), "DELETE FROM EREF; INSERT INTO EREF VALUES (1, 5, 6, 1, 11), (1, 5, 6, 2, 12), (1, 5, 6, 4, 14)");
    tagEREFENTRY slots[8];
    INT count = 8;
    ASSERT_EQ(gateway->GetERef(1, 5, 6, slots, &count), S_OK);
    EXPECT_EQ(count, 8);
    // Reading stops at the gap: 14, stored under number 4, is not reported. The slots after it are
    // still numbered, with 0 as their reference.
    const std::pair<int, int> expected[] = {{1, 11}, {2, 12}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(slots[i].m_sENR, expected[i].first);
        EXPECT_EQ(slots[i].m_lEID, expected[i].second);
    }
    count = 2;
    EXPECT_EQ(gateway->GetERef(1, 5, 6, slots, &count), S_FALSE);
    // The count goes in as the number of slots and comes back as the number of rows, 3 here with
    // the one behind the gap included, so two slots are too few.
    EXPECT_EQ(count, 3);

    tagEREFENTRY put[] = {{1, 21}, {2, 22}};
    ASSERT_EQ(gateway->PutERef(1, 5, 6, put, 2), S_OK);
    // Numbers 1 and 2 have new values and the old row 4 is gone: PutERef replaces the whole set
    // and does not merge.
    EXPECT_EQ(Rows(TableFile("EREF"), "SELECT ENR, EID FROM EREF WHERE ID = 1 AND DID = 5 AND MID = 6 ORDER BY ENR"),
              (std::vector<std::vector<std::string>>{{"1", "21"}, {"2", "22"}}));
}

TEST_F(PatientTablesTest, InsertFailingAtTheDeviceLeavesNoRow)
{
    // The refusal lasts as long as this object, so it must stay in scope until after the insert.
    const auto refuse = RefuseRows("DEVICE", "ID = 60");
    tagPATIENTDATA1* first = nullptr;
    auto patient = NewPatient(60, &first);
    IPatient* p = patient.Get();
    EXPECT_EQ(gateway->InsertPatient(&p, 0), S_FALSE);
    // Only DEVICE refuses its row, so zero here and for ADDRESS means that the insert takes effect
    // as a whole or not at all.
    EXPECT_EQ(Count("PATIENT", "ID = 60"), "0");
    EXPECT_EQ(Count("ADDRESS", "ID = 60"), "0");
}

TEST_F(PatientTablesTest, StoringUpdatesOrInsertsBlocksButNeverAPatient)
{
    tagPATIENTDATA1* first = nullptr;
    // This patient is filled in memory but never inserted, so StorePatient finds no row to update
    // and must not write the address either.
    auto stranger = NewPatient(70, &first);
    IPatient* p = stranger.Get();
    EXPECT_EQ(gateway->StorePatient(&p, 0), S_FALSE);
    EXPECT_EQ(Count("ADDRESS", "ID = 70"), "0");

    // Makes a single StorePatient call do both: update the existing PATIENT and ADDRESS rows and
    // insert the missing TARGET row.
    Exec(TableFile("TARGET"), "DELETE FROM TARGET WHERE ID = 1");
    auto patient = Create<IPatient>("LorantPro.Patient");
    patient->SetID(1, gateway.Get());
    tagPATIENTDATA1* data1 = nullptr;
    patient->GetPatientData1(&data1);
    std::strcpy(data1->m_szFirstName, "J\xFCrgen Karl");
    tagPATIENTDATA2* address = nullptr;
    patient->GetPatientData2(&address);
    std::strcpy(address->m_szCity, "M\xFCnchen");
    tagPATIENTDATA6* target = nullptr;
    patient->GetPatientData6(&target);
    target->m_fWeight = 80.5f;
    p = patient.Get();
    ASSERT_EQ(gateway->StorePatient(&p, 0), S_OK);
    EXPECT_EQ(Value(TableFile("PATIENT"), "SELECT FirstName FROM PATIENT WHERE ID = 1"), "Jürgen Karl");
    EXPECT_EQ(Value(TableFile("ADDRESS"), "SELECT City FROM ADDRESS WHERE ID = 1"), "München");
    EXPECT_EQ(Value(TableFile("TARGET"), "SELECT Weight FROM TARGET WHERE ID = 1"), "80.5");
}

} // namespace
} // namespace legacy::testing
