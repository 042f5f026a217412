// The personal data area: a new patient's values, field limits, texts that
// must come back as they went in, the duplicate-identity rule, the identity
// test and the save's insert and update.
#include "PatientDatabase.h"

#include "data/common/MptErrors.h"
#include "platform/sys/OleDate.h"

namespace {

using namespace VELMETAPATIENTLib;
using namespace MetaPatient;
using namespace MetaPatient::testing;
using platform::sys::MakeDate;

// DATE is an OLE automation date, a double that counts days, so c_born + 1 in the tests below
// means 18 May 1961.
const DATE c_born = MakeDate(1961, 5, 17);

// Counts pieces, not bytes: 40 times "é" is 40 characters but 80 bytes of UTF-8. With n = 0 the
// result is empty.
std::string Repeat(const std::string& piece, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// A record that passes validation: both required names are present, the middle initial is empty
// and the remaining fields stay at their defaults. Tests copy it and change one field, so that a
// refusal can be traced to that field.
PatientTexts Ann() { return PatientTexts{"P-1", "Ann", "O'Neil", "", c_born}; }

// Adds to the database fixture a way to read an area's record back as plain strings, so that whole
// records can be compared at once.
class PersonalDataTest : public PatientDatabase {
protected:
    // The record the area holds now.
    PatientTexts Held(const CPatient& patient)
    {
        // Zeroed first, so the text pointers are null rather than random if GetPatientInfo fails.
        // The check below is an EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        _S_PATIENT_INFO info{};
        EXPECT_EQ(patient.GetPatientInfo(&info), S_OK);
        // Makes a separate UTF-8 copy of each text, so t stays valid once the BSTRs are freed
        // below.
        auto text = [](BSTR b) { return platform::com::BstrToUtf8(b); };
        PatientTexts t{text(info.pszPatientID),     text(info.pszFirstName),  text(info.pszLastName),
                       text(info.pszMiddleInitial), info.dtDateOfBirth,       text(info.pszAddrLine1),
                       text(info.pszAddrLine2),     text(info.pszCity),       text(info.pszStateOrProv),
                       text(info.pszCountry),       text(info.pszPostalCode), text(info.pszPhone)};
        // GetPatientInfo hands its texts over to the caller, so they are freed here, after t has
        // been filled from them.
        FreeTexts(info);
        return t;
    }
};

// Compares the texts and the birth date, but not orvyPatientID, which PatientTexts does not carry;
// tests that care about the id check it separately. A new field in PatientTexts must be added here
// too, or the round-trip tests will not notice when it is lost. The tests use it inside
// EXPECT_TRUE, so a failure does not tell which field differs.
bool operator==(const PatientTexts& a, const PatientTexts& b)
{
    return a.patientId == b.patientId && a.firstName == b.firstName && a.lastName == b.lastName &&
           a.middleInitial == b.middleInitial && a.dateOfBirth == b.dateOfBirth && a.addrLine1 == b.addrLine1 &&
           a.addrLine2 == b.addrLine2 && a.city == b.city && a.stateOrProv == b.stateOrProv && a.country == b.country &&
           a.postalCode == b.postalCode && a.phone == b.phone;
}

TEST_F(PersonalDataTest, ANewPatientHasEmptyTextsAndNoId)
{
    CPatient patient;
    ASSERT_EQ(patient.Initialize(0), S_OK);
    std::int32_t isNew = 0;
    EXPECT_EQ(patient.IsNewPatient(&isNew), S_OK);
    EXPECT_EQ(isNew, 1);
    // The pointers start out null, so a non-null text below proves that GetPatientInfo supplied an
    // empty string. The length check alone would not show this, because SysStringLen also returns
    // 0 for a null BSTR.
    _S_PATIENT_INFO info{};
    ASSERT_EQ(patient.GetPatientInfo(&info), S_OK);
    EXPECT_EQ(info.orvyPatientID, 0u);
    // Zero stands for "no birth date", the same value the duplicate and identity tests pass for a
    // missing date.
    EXPECT_EQ(info.dtDateOfBirth, 0.0);
    for (const PatientTextField& f : c_patientTexts) {
        EXPECT_NE(info.*f.text, nullptr);
        EXPECT_EQ(SysStringLen(info.*f.text), 0u);
    }
    FreeTexts(info);
}

// The limits and required flags here must agree with what Validate enforces in the next test: a
// limit changed in one place has to change in both tables. First and last name are the two
// required texts.
TEST_F(PersonalDataTest, CriteriaGiveEachFieldItsOwnLimit)
{
    CPatient patient;
    _S_PATIENT_INFO_CRITERIA c{};
    ASSERT_EQ(patient.GetValidationCriteria(&c), S_OK);
    EXPECT_EQ(c.intOrvyPatientID.bApplicable, 0);
    struct Case {
        _S_TEXT_DESCR descr;
        std::uint16_t maxLen;
        std::int32_t required;
    } cases[] = {{c.txtPatientID, 20, 0}, {c.txtFirstName, 40, 1},  {c.txtLastName, 40, 1}, {c.txtMiddleInitial, 1, 0},
                 {c.txtAddrLine1, 40, 0}, {c.txtAddrLine2, 40, 0},  {c.txtCity, 40, 0},     {c.txtStateOrProv, 40, 0},
                 {c.txtCountry, 40, 0},   {c.txtPostalCode, 10, 0}, {c.txtPhone, 25, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(k.descr.bApplicable, 1);
        EXPECT_EQ(k.descr.nMaxLen, k.maxLen);
        EXPECT_EQ(k.descr.bRequired, k.required);
    }
    EXPECT_EQ(c.dateDateOfBirth.bApplicable, 1);
    EXPECT_EQ(c.dateDateOfBirth.bHasDate, 1);
    EXPECT_EQ(c.dateDateOfBirth.bHasTime, 0);
}

// Each text at its limit is taken; one character more is refused on that
// field alone, and the area keeps what it held.
TEST_F(PersonalDataTest, EveryTextAtAndPastItsLimit)
{
    // Pairs each text with its own validation flag through member pointers, so one loop can fill a
    // field and then look at exactly the flag that belongs to it.
    struct Case {
        std::string PatientTexts::*field;
        _E_VALIDATION _S_PATIENT_INFO_VALIDATION::*valid;
        std::size_t limit;
    } cases[] = {
        {&PatientTexts::patientId, &_S_PATIENT_INFO_VALIDATION::pszPatientID, 20},
        {&PatientTexts::firstName, &_S_PATIENT_INFO_VALIDATION::pszFirstName, 40},
        {&PatientTexts::lastName, &_S_PATIENT_INFO_VALIDATION::pszLastName, 40},
        {&PatientTexts::middleInitial, &_S_PATIENT_INFO_VALIDATION::pszMiddleInitial, 1},
        {&PatientTexts::addrLine1, &_S_PATIENT_INFO_VALIDATION::pszAddrLine1, 40},
        {&PatientTexts::addrLine2, &_S_PATIENT_INFO_VALIDATION::pszAddrLine2, 40},
        {&PatientTexts::city, &_S_PATIENT_INFO_VALIDATION::pszCity, 40},
        {&PatientTexts::stateOrProv, &_S_PATIENT_INFO_VALIDATION::pszStateOrProv, 40},
        {&PatientTexts::country, &_S_PATIENT_INFO_VALIDATION::pszCountry, 40},
        {&PatientTexts::postalCode, &_S_PATIENT_INFO_VALIDATION::pszPostalCode, 10},
        {&PatientTexts::phone, &_S_PATIENT_INFO_VALIDATION::pszPhone, 25},
    };
    // Characters, not bytes: a two-byte and a four-byte character count one each.
    for (const std::string piece : {"x", "é", "𝄞"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.limit) + " of " + piece);
            // A new area for each case, so nothing accepted for the previous field or piece can
            // influence this one.
            CPatient patient;
            ASSERT_EQ(patient.Initialize(0), S_OK);
            PatientTexts atLimit = Ann();
            // The last piece lies outside the Basic Multilingual Plane and takes two UTF-16 units
            // in a BSTR. As a middle initial, with limit 1, it is two units long and must still be
            // accepted as one character.
            atLimit.*c.field = Repeat(piece, c.limit);
            PatientRecord good(atLimit);
            ASSERT_EQ(patient.PutPatientInfo(&good), S_OK);

            PatientTexts past = atLimit;
            // One piece over the limit: for the postal code that is 11 characters, which with "é"
            // makes 22 bytes.
            past.*c.field = Repeat(piece, c.limit + 1);
            past.dateOfBirth = c_born + 1; // and another change that must not be taken either
            PatientRecord bad(past);
            _S_PATIENT_INFO_VALIDATION valid{};
            EXPECT_EQ(patient.Validate(&bad, &valid), E_MPT_INVALID_DATA);
            EXPECT_EQ(valid.*c.valid, DATA_TEXT_EXCEEDS_MAX_LEN);
            EXPECT_EQ(patient.PutPatientInfo(&bad), E_MPT_INVALID_DATA);
            // Comparing with atLimit covers the birth date as well: had the refused Put taken over
            // the valid fields, the date would now be one day later.
            EXPECT_TRUE(Held(patient) == atLimit);
        }
    }
}

// Puts several faults into one record and expects each to be flagged, so Validate must not stop at
// the first one.
TEST_F(PersonalDataTest, EveryFieldIsCheckedNotOnlyTheFirstFailing)
{
    CPatient patient;
    ASSERT_EQ(patient.Initialize(0), S_OK);
    // Both required names are empty, "AB" is one character over the initial's limit of 1, and the
    // date is the day before the earliest one accepted.
    PatientTexts t{"", "", "", "AB", MakeDate(1799, 12, 31)};
    t.addrLine2 = Repeat("a", 41);
    PatientRecord record(t);
    _S_PATIENT_INFO_VALIDATION valid{};
    EXPECT_EQ(patient.Validate(&record, &valid), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid.pszFirstName, DATA_REQUIRED_DATA_MISSING);
    EXPECT_EQ(valid.pszLastName, DATA_REQUIRED_DATA_MISSING);
    EXPECT_EQ(valid.pszMiddleInitial, DATA_TEXT_EXCEEDS_MAX_LEN);
    EXPECT_EQ(valid.dtDateOfBirth, DATA_INVALID_DATE);
    // The first address line is empty and valid while the second is too long, which shows that the
    // two are judged separately.
    EXPECT_EQ(valid.pszAddrLine1, DATA_VALID);
    EXPECT_EQ(valid.pszAddrLine2, DATA_TEXT_EXCEEDS_MAX_LEN);
    EXPECT_EQ(valid.pszPatientID, DATA_VALID);

    // The other side of the date boundary: 1 January 1800 itself is accepted. Its DATE value is
    // negative, since OLE dates count from 30 December 1899, so a check for dates below zero would
    // wrongly refuse it.
    PatientTexts earliest = Ann();
    earliest.dateOfBirth = MakeDate(1800, 1, 1);
    PatientRecord ok(earliest);
    EXPECT_EQ(patient.Validate(&ok, &valid), S_OK);
}

// An accepted record is put first, so the final comparison shows that a refused Put leaves the
// earlier data whole instead of clearing or partly replacing it.
TEST_F(PersonalDataTest, AnEmptyLastNameIsRefusedAndTheOldDataStays)
{
    CPatient patient;
    ASSERT_EQ(patient.Initialize(0), S_OK);
    PatientRecord ann(Ann());
    ASSERT_EQ(patient.PutPatientInfo(&ann), S_OK);
    PatientTexts noLast = Ann();
    noLast.lastName = "";
    PatientRecord bad(noLast);
    _S_PATIENT_INFO_VALIDATION valid{};
    EXPECT_EQ(patient.Validate(&bad, &valid), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid.pszLastName, DATA_REQUIRED_DATA_MISSING);
    EXPECT_EQ(patient.PutPatientInfo(&bad), E_MPT_INVALID_DATA);
    EXPECT_TRUE(Held(patient) == Ann());
}

// Texts with quotes, wildcard characters and letters of several scripts are
// stored and read back exactly.
TEST_F(PersonalDataTest, TextsComeBackAsTheyWentIn)
{
    // The rows pile up in one database during the loop, so each case needs an identity of its own
    // or AddPatient would refuse it as a duplicate. The percent sign and underscore are LIKE
    // wildcards, and the doubled quote in "O''Neil" must not come back as a single one.
    const PatientTexts cases[] = {
        {"100%_sure", "D'Ar'cy", "O''Neil", "'", c_born, "50% off", "a_b", "Zoë", "Québec", "España", "H0H_0H0",
         "+1 (555) 0100"},
        {"Ω-7", "Ελένη", "Παπαδοπούλου", "Π", c_born, "ул. Ленина 5", "", "Москва", "", "Россия", "101000", ""},
        {"", "太郎", "山田", "", c_born, "東京都千代田区", "", "東京", "", "日本", "100-0001", "03-1234-5678"},
        {"", "محمد", "العلي", "", 0, "", "", "", "", "", "", ""},
        {"", "Dvořák", "Šťastný", "Ž", c_born, "", "", "Brno", "", "Česko", "", ""},
    };
    for (const PatientTexts& t : cases) {
        SCOPED_TRACE(t.firstName);
        const std::uint32_t id = AddPatient(t);
        ASSERT_NE(id, 0u);
        // Loading into a second object makes the comparison go through the stored row and not
        // through the memory of the object that saved it.
        CPatient loaded;
        ASSERT_EQ(loaded.Initialize(id), S_OK);
        EXPECT_TRUE(Held(loaded) == t);
        Identity ident(t.firstName.c_str(), t.lastName.c_str(), t.middleInitial.c_str(), t.dateOfBirth);
        std::int32_t match = 0;
        // IsThisYou refuses an identity without a birth date with E_MPT_INVALID_ARG, so the case
        // with date 0 is left out of the match check.
        if (t.dateOfBirth != 0) {
            EXPECT_EQ(loaded.IsThisYou(&ident, &match), S_OK);
            EXPECT_EQ(match, 1);
        }
    }
}

// Follows one area through both kinds of save. The first Save inserts and returns the new id; once
// SetPatientId has handed that id over, the second Save updates the same row.
TEST_F(PersonalDataTest, SaveInsertsOnceThenUpdatesTheSameRow)
{
    CPatient patient;
    ASSERT_EQ(patient.Initialize(0), S_OK);
    PatientRecord ann(Ann());
    ASSERT_EQ(patient.PutPatientInfo(&ann), S_OK);
    std::uint32_t id = 0;
    ASSERT_EQ(patient.Save(&id), S_OK);
    EXPECT_NE(id, 0u);
    std::int32_t isNew = 0;
    patient.IsNewPatient(&isNew);
    EXPECT_EQ(isNew, 1); // until the save's commit hands the id over
    patient.SetPatientId(id);
    patient.IsNewPatient(&isNew);
    EXPECT_EQ(isNew, 0);

    PatientTexts moved = Ann();
    moved.city = "Cork";
    PatientRecord changed(moved);
    changed.Get().orvyPatientID = 999; // never taken from the caller
    ASSERT_EQ(patient.PutPatientInfo(&changed), S_OK);
    // Starts at 0, so equality with id shows that an update reports the row's id too. The row
    // count of 1 rules out a second insert.
    std::uint32_t again = 0;
    ASSERT_EQ(patient.Save(&again), S_OK);
    EXPECT_EQ(again, id);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), 1);

    CPatient loaded;
    ASSERT_EQ(loaded.Initialize(id), S_OK);
    EXPECT_TRUE(Held(loaded) == moved);
    // Held does not return the id, so it is read separately: the row's own id must appear here,
    // not the 999 the caller put in.
    _S_PATIENT_INFO info{};
    loaded.GetPatientInfo(&info);
    EXPECT_EQ(info.orvyPatientID, id);
    FreeTexts(info);
}

// No row has id 77. Initialize reports this, yet the area must end up empty and new, not half
// loaded or tied to the missing id.
TEST_F(PersonalDataTest, OpeningAPatientWithoutRowLeavesANewPatient)
{
    CPatient patient;
    EXPECT_EQ(patient.Initialize(77), E_MPT_RECORD_NOT_FOUND);
    std::int32_t isNew = 0;
    patient.IsNewPatient(&isNew);
    EXPECT_EQ(isNew, 1);
    EXPECT_TRUE(Held(patient) == PatientTexts{});
}

TEST_F(PersonalDataTest, TheSameIdentityTwiceIsADuplicate)
{
    ASSERT_NE(AddPatient("Ann", "Lee", "", c_born), 0u);
    // One unsaved area serves all the cases. Records it accepts stay in memory, so each case is
    // still compared with the single stored Ann Lee.
    CPatient second;
    ASSERT_EQ(second.Initialize(0), S_OK);
    struct Case {
        PatientTexts texts;
        HRESULT result;
    } cases[] = {
        {{"", "Ann", "Lee", "", c_born}, E_MPT_DUPLICATE_PATIENT},
        {{"", "ANN", "lee", "", c_born}, E_MPT_DUPLICATE_PATIENT}, // names compare without case
        {{"", "Ann", "Lee", "", 0}, E_MPT_DUPLICATE_PATIENT},      // no date: any date matches
        {{"", "Ann", "Lee", "", c_born + 1}, S_OK},
        {{"", "Ann", "Leigh", "", c_born}, S_OK},
        {{"", "Ann", "Lee", "Q", c_born}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.firstName + " " + c.texts.lastName + " " + c.texts.middleInitial);
        PatientRecord record(c.texts);
        _S_PATIENT_INFO_VALIDATION valid{};
        // Set to a wrong value beforehand, so that DATA_VALID afterwards proves Validate wrote the
        // flag and did not just leave it alone.
        valid.pszCity = DATA_INVALID_VALUE;
        EXPECT_EQ(second.Validate(&record, &valid), c.result);
        EXPECT_EQ(valid.pszCity, DATA_VALID); // every field shows valid, even for a duplicate
        EXPECT_EQ(second.PutPatientInfo(&record), c.result);
    }
}

// The initial is part of the identity and is compared without case: "A" and "B" are two patients,
// while "b" clashes with "B". AddPatient returns 0 for the refused one, so two rows remain.
TEST_F(PersonalDataTest, DifferentMiddleInitialsAreDifferentPatients)
{
    ASSERT_NE(AddPatient("Ann", "Lee", "A", c_born), 0u);
    EXPECT_NE(AddPatient("Ann", "Lee", "B", c_born), 0u);
    EXPECT_EQ(AddPatient("Ann", "Lee", "b", c_born), 0u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), 2);
}

// The duplicate check has to skip the patient's own row, or no stored patient could be edited
// without changing the name or birth date.
TEST_F(PersonalDataTest, ASavedPatientIsNoDuplicateOfItself)
{
    const std::uint32_t lee = AddPatient("Ann", "Lee", "", c_born);
    const std::uint32_t leeA = AddPatient("Ann", "Lee", "A", c_born);
    ASSERT_NE(lee, 0u);
    ASSERT_NE(leeA, 0u);

    CPatient patient;
    ASSERT_EQ(patient.Initialize(lee), S_OK);
    PatientTexts edited{"", "Ann", "Lee", "", c_born};
    edited.phone = "555";
    PatientRecord same(edited);
    EXPECT_EQ(patient.PutPatientInfo(&same), S_OK);

    // The other Ann Lee carries an initial this one lacks: no clash.
    CPatient withInitial;
    ASSERT_EQ(withInitial.Initialize(leeA), S_OK);
    PatientRecord self(PatientTexts{"", "Ann", "Lee", "A", c_born});
    EXPECT_EQ(withInitial.PutPatientInfo(&self), S_OK);
    // Dropping the initial makes it the same as the first one.
    PatientRecord dropped(PatientTexts{"", "Ann", "Lee", "", c_born});
    EXPECT_EQ(withInitial.PutPatientInfo(&dropped), E_MPT_DUPLICATE_PATIENT);
}

// Unlike the duplicate rule, this test respects case. An empty initial in the question is ignored,
// so it matches the stored "Q", whereas "R" does not. First name, last name and birth date must
// all be given.
TEST_F(PersonalDataTest, IsThisYouComparesExactly)
{
    const std::uint32_t id = AddPatient("Ann", "Lee", "Q", c_born);
    CPatient patient;
    ASSERT_EQ(patient.Initialize(id), S_OK);
    struct Case {
        Identity ident;
        HRESULT result;
        std::int32_t match;
    } cases[] = {
        {{"Ann", "Lee", "", c_born}, S_OK, 1},
        {{"Ann", "Lee", "Q", c_born}, S_OK, 1},
        {{"Ann", "Lee", "R", c_born}, S_OK, 0},
        {{"Ann", "LEE", "", c_born}, S_OK, 0}, // case counts here
        {{"Ann", "Lee", "", c_born + 1}, S_OK, 0},
        {{"", "Lee", "", c_born}, E_MPT_INVALID_ARG, -1},
        {{"Ann", "", "", c_born}, E_MPT_INVALID_ARG, -1},
        {{"Ann", "Lee", "", 0}, E_MPT_INVALID_ARG, -1},
    };
    for (const Case& c : cases) {
        // Set to -1, which is neither answer, so the refused cases can show that match was left
        // untouched.
        std::int32_t match = -1;
        EXPECT_EQ(patient.IsThisYou(&c.ident, &match), c.result);
        EXPECT_EQ(match, c.match);
    }
}

// A save refused by the database (a trigger standing in for a full disk)
// changes no row, and the area stays as it was.
TEST_F(PersonalDataTest, AFailedSaveLeavesTheDatabaseUnchanged)
{
    // Must be stored before the triggers exist, since they refuse each later insert and update on
    // PATIENT.
    const std::uint32_t stored = AddPatient(Ann());
    // RAISE(ABORT) makes SQLite fail the statement and undo its changes, which gives a repeatable
    // write error.
    Execute("CREATE TRIGGER refuseInsert BEFORE INSERT ON PATIENT BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    Execute("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON PATIENT BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    CPatient fresh;
    ASSERT_EQ(fresh.Initialize(0), S_OK);
    PatientRecord bob(PatientTexts{"", "Bob", "Ray"});
    ASSERT_EQ(fresh.PutPatientInfo(&bob), S_OK);
    std::uint32_t id = 5;
    EXPECT_EQ(fresh.Save(&id), E_MPT_DATABASE_ERR);
    std::int32_t isNew = 0;
    fresh.IsNewPatient(&isNew);
    EXPECT_EQ(isNew, 1);

    CPatient loaded;
    ASSERT_EQ(loaded.Initialize(stored), S_OK);
    PatientTexts moved = Ann();
    moved.city = "Cork";
    PatientRecord changed(moved);
    // Put changes the area in memory and succeeds despite the trigger; the refusal comes with
    // Save, which writes the row.
    ASSERT_EQ(loaded.PutPatientInfo(&changed), S_OK);
    EXPECT_EQ(loaded.Save(&id), E_MPT_DATABASE_ERR);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), 1);
    CPatient reread;
    ASSERT_EQ(reread.Initialize(stored), S_OK);
    EXPECT_TRUE(Held(reread) == Ann());
    // The log must name both the error code and the method that failed. It is printed when a check
    // fails, to show what was written instead.
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("E_MPT_DATABASE_ERR\tADO error 0x"), std::string::npos) << log;
    EXPECT_NE(log.find(", Error in CPatient::Save().\n"), std::string::npos) << log;
}

// An insert inside the save's transaction that is rolled back leaves no row.
TEST_F(PersonalDataTest, ARolledBackInsertLeavesNoRow)
{
    CPatient patient;
    ASSERT_EQ(patient.Initialize(0), S_OK);
    PatientRecord ann(Ann());
    ASSERT_EQ(patient.PutPatientInfo(&ann), S_OK);
    long level = 0;
    // Save runs inside a transaction opened here, so its insert must not be committed by Save
    // itself; otherwise the rollback could not remove the row.
    ASSERT_EQ(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level), S_OK);
    std::uint32_t id = 0;
    ASSERT_EQ(patient.Save(&id), S_OK);
    ASSERT_EQ(CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), 0);
    // Save returned an id, but SetPatientId was not called, so the area still counts as new after
    // the rollback.
    std::int32_t isNew = 0;
    patient.IsNewPatient(&isNew);
    EXPECT_EQ(isNew, 1);
}

} // namespace
