// The patient object's own methods: the module language, the change words,
// opening, starting and saving a patient, and the start-up initialisation.
#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "testing/FreshProcess.h"
#include "testing/OtherDatabaseProgram.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

class CoMetaPatientTest : public MetaPatient::testing::PatientServerFixture {};

// Every profile area of a new patient, the personal data excepted.
constexpr std::uint32_t kNewPatientBits = 0x3BFE;

TEST_F(CoMetaPatientTest, SameLocaleAgainIsAcceptedAnotherIsRefusedForTheWholeModule)
{
    auto first = NewPatient<ILocale>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->SetLocale(1033), S_OK);
    EXPECT_EQ(first->SetLocale(1033), S_OK);
    EXPECT_EQ(first->SetLocale(1036), E_MPT_LOCALE_MISMATCH);
    // The number itself is pinned because clients compare the raw code; renumbering the error
    // would break them unnoticed.
    EXPECT_EQ(static_cast<std::uint32_t>(E_MPT_LOCALE_MISMATCH), 0xCFCF000Au);
    // One process, one language: a second object is held to it too.
    auto second = NewPatient<ILocale>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->SetLocale(1036), E_MPT_LOCALE_MISMATCH);
    EXPECT_EQ(second->SetLocale(1033), S_OK);
}

// German is the first language of a process of its own.
TEST_F(CoMetaPatientTest, LocaleWithoutBundleStaysSet)
{
    // The language can be set only once per process, and other tests here set 1033. In the same
    // process 1031 could be refused as a mismatch, depending on the order of the tests.
    beacon::testing::InFreshProcess([this] {
        auto object = NewPatient<ILocale>();
        ASSERT_TRUE(object);
        EXPECT_EQ(object->SetLocale(1031), S_OK); // no German bundle is built: the English texts serve
        EXPECT_EQ(object->SetLocale(1031), S_OK);
        EXPECT_EQ(object->SetLocale(1033), E_MPT_LOCALE_MISMATCH);
    });
}

// The object keeps two change words. Reading the latest one clears it, so the second read gives 0,
// while the pending one can be read repeatedly and is cleared by a successful save.
TEST_F(CoMetaPatientTest, LatestChangesAreHandedOutOncePendingOnesUntilSaved)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    ASSERT_EQ(patient->OpenNew(), S_OK);
    std::uint32_t changes = 0;
    EXPECT_EQ(patient->GetLatestChanges(&changes), S_OK);
    EXPECT_EQ(changes, kNewPatientBits);
    EXPECT_EQ(patient->GetLatestChanges(&changes), S_OK);
    EXPECT_EQ(changes, 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(patient->GetPendingChanges(&changes), S_OK);
        EXPECT_EQ(changes, kNewPatientBits);
    }
}

TEST_F(CoMetaPatientTest, ChangeWordsNeedAPointer)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    EXPECT_EQ(patient->GetLatestChanges(nullptr), E_POINTER);
    EXPECT_EQ(patient->GetPendingChanges(nullptr), E_POINTER);
}

TEST_F(CoMetaPatientTest, NewPatientWithoutPersonalDataIsNotSaved)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    ASSERT_EQ(patient->OpenNew(), S_OK);
    // OpenNew gives the object data but no patient id, and without personal data the save is
    // refused.
    EXPECT_EQ(patient->Save(), E_MPT_NO_PATIENT);
    EXPECT_EQ(static_cast<std::uint32_t>(E_MPT_NO_PATIENT), 0xCFCF0001u);
    std::uint32_t pending = 0;
    EXPECT_EQ(patient->GetPendingChanges(&pending), S_OK);
    // The refused save must not clear the word, or the changes would no longer count as unsaved.
    EXPECT_EQ(pending, kNewPatientBits);
}

TEST_F(CoMetaPatientTest, EmptyObjectHasNoPatientToSave)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    // Neither Open nor OpenNew was called; the answer is the same as for a new patient without
    // personal data.
    EXPECT_EQ(patient->Save(), E_MPT_NO_PATIENT);
}

TEST_F(CoMetaPatientTest, OpenedPatientSavesInOneTransactionAndClearsTheWords)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    const std::uint32_t stored = StoredPatientId();
    ASSERT_NE(stored, 0u);
    ASSERT_EQ(patient->Open(stored), S_OK);
    // Starts at 1 so that the 0 expected next must have been written by the call.
    std::uint32_t changes = 1;
    EXPECT_EQ(patient->GetPendingChanges(&changes), S_OK);
    EXPECT_EQ(changes, 0u); // opening changes nothing
    EXPECT_EQ(patient->Save(), S_OK);
    // A second save would fail to begin its transaction if the first had left one open.
    EXPECT_EQ(patient->Save(), S_OK); // no transaction left open
}

TEST_F(CoMetaPatientTest, OpeningAnotherPatientKeepsTheChangeWords)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    ASSERT_EQ(patient->OpenNew(), S_OK);
    const std::uint32_t stored = StoredPatientId();
    ASSERT_NE(stored, 0u);
    // The change words belong to the object and not to the patient. The bits set by OpenNew
    // outlive this call and from here on stand for the stored patient.
    ASSERT_EQ(patient->Open(stored), S_OK);
    std::uint32_t pending = 0;
    EXPECT_EQ(patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending, kNewPatientBits);
    // The open patient's id now makes it savable.
    EXPECT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending, 0u);
}

TEST_F(CoMetaPatientTest, TransactionThatCannotStartKeepsTheChanges)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    ASSERT_EQ(patient->OpenNew(), S_OK);
    const std::uint32_t stored = StoredPatientId();
    ASSERT_NE(stored, 0u);
    // Gives the object a patient id. Without one, Save would answer E_MPT_NO_PATIENT and never
    // reach the transaction this test is about.
    ASSERT_EQ(patient->Open(stored), S_OK);
    ASSERT_EQ(installation.CloseBroker(), S_OK); // the database is gone
    EXPECT_EQ(patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_NE(ErrorLog().find("Unable to begin a database transaction."), std::string::npos) << ErrorLog();
    std::uint32_t pending = 0;
    EXPECT_EQ(patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending, kNewPatientBits);
}

// Another program holding the database's write lock keeps a patient from
// being opened: after a bounded wait the opening fails as any database
// failure does, with its line in the error log, and succeeds once the lock
// is let go.
TEST_F(CoMetaPatientTest, OpeningWhileAnotherProgramHoldsTheDatabaseFailsAsADatabaseFailure)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    const std::uint32_t stored = StoredPatientId();
    ASSERT_NE(stored, 0u);
    beacon::testing::OtherDatabaseProgram other(installation.DatabasePath());
    // A lock held by another connection, which this process cannot release. It stays until the
    // ROLLBACK below.
    ASSERT_EQ(other("sql BEGIN EXCLUSIVE"), "ok");
    EXPECT_EQ(patient->Open(stored), E_MPT_DATABASE_ERR);
    EXPECT_NE(ErrorLog().find("E_MPT_DATABASE_ERR"), std::string::npos) << ErrorLog();
    ASSERT_EQ(other("sql ROLLBACK"), "ok");
    // The same object is used again, so a failed opening must leave it fit for another try.
    EXPECT_EQ(patient->Open(stored), S_OK);
}

TEST_F(CoMetaPatientTest, FailedForwardedCallSetsNoBit)
{
    ComPtr<IMetaPatient> patient = NewPatient<IMetaPatient>();
    ASSERT_TRUE(patient);
    const std::uint32_t stored = StoredPatientId();
    ASSERT_NE(stored, 0u);
    ASSERT_EQ(patient->Open(stored), S_OK);
    ComPtr<ITimeBlocks> timeBlocks;
    // A second interface of the same object: calls through timeBlocks are recorded in the change
    // words read through patient.
    ASSERT_EQ(patient.As(timeBlocks), S_OK);
    _S_TIME_BLOCK blocks[7]{};
    // Seven blocks are refused by their count. The change bit may be set only after the forwarded
    // call has succeeded, so both words must stay 0.
    EXPECT_EQ(timeBlocks->PutTimeBlocks(blocks, 7), E_MPT_INVALID_ARG); // never fewer than eight
    std::uint32_t changes = 1;
    EXPECT_EQ(patient->GetLatestChanges(&changes), S_OK);
    EXPECT_EQ(changes, 0u);
    EXPECT_EQ(patient->GetPendingChanges(&changes), S_OK);
    EXPECT_EQ(changes, 0u);
}

TEST_F(CoMetaPatientTest, WrongKeyFailsWithTheClientSideConnectionsError)
{
    auto init = NewPatient<IMetaPatientInit>();
    ASSERT_TRUE(init);
    // One off the fixture's key is enough for the database to refuse it. The first failed
    // connection does not end the attempt: the server-side and the client-side one each leave a
    // line in the log, code and text parted by a tab.
    EXPECT_EQ(init->Initialize(key + 1), E_ADO_COULD_NOT_CONNECT);
    EXPECT_EQ(static_cast<std::uint32_t>(E_ADO_COULD_NOT_CONNECT), 0xCFEA0001u);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("E_ADO_COULD_NOT_CONNECT\tUnable to create server-side connection to database."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("E_ADO_COULD_NOT_CONNECT\tUnable to create client-side connection to database."),
              std::string::npos)
        << log;
}

TEST_F(CoMetaPatientTest, PatientListIsCreatedOnceTheKeyIsSet)
{
    ComPtr<IAllPatients> patients;
    // Nothing in this body sets the key; the fixture has done so before the test runs.
    EXPECT_EQ(patients.CreateInstance(CLSID_CoAllPatients), S_OK);
}

} // namespace
