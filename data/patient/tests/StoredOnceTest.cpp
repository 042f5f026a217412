// What the clinic is told is what is stored, and a patient is stored once:
// a step whose change is in the file although the sync of the folder after
// the commit failed is told done (the failed sync logged), and a save that
// failed at any file call and is tried again stores her once.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/FileCallFaults.h"
#include "testing/OtherDatabaseProgram.h"
#include "testing/PatientInstallation.h"
#include "testing/TempDir.h"

using namespace VELMETAPATIENTLib;
using beacon::testing::CallFault;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::sys::FileOperation;

namespace stored_once {

constexpr int kReadings = 30;
constexpr double kBorn = 30000.0;

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

class StoredOnce : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        beacon::testing::UseFaultableDatabaseFiles();
        PatientServerFixture::SetUp();
        if (HasFatalFailure()) return;
        StartSystemStore();
        if (HasFatalFailure()) return;
        list = Create<IAllPatients>(CLSID_CoAllPatients);
        ASSERT_TRUE(list);
        folder = platform::sys::DirectoryOf(installation.DatabasePath());
    }

    // Puts her name, birth date and city in a patient object.
    static HRESULT PutHer(IMetaPatient* patient, const std::string& lastName, const char* city = "")
    {
        ComPtr<IPatient> personal;
        if (patient->QueryInterface(IPatient::Iid, reinterpret_cast<void**>(personal.ReleaseAndGetAddressOf())) != S_OK)
            return E_NOINTERFACE;
        Bstr first("Ann"), last(lastName.c_str()), town(city);
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        info.pszCity = town.Get();
        info.dtDateOfBirth = kBorn;
        return personal->PutPatientInfo(&info);
    }

    // A new patient object holding her, not saved yet.
    ComPtr<IMetaPatient> Unsaved(const std::string& lastName)
    {
        auto patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(patient->OpenNew(), S_OK);
        EXPECT_EQ(PutHer(patient.Get(), lastName), S_OK);
        return patient;
    }

    // A patient object on her, stored without readings.
    ComPtr<IMetaPatient> Stored(const std::string& lastName)
    {
        ComPtr<IMetaPatient> patient = Unsaved(lastName);
        EXPECT_EQ(patient->Save(), S_OK);
        return patient;
    }

    // Her readings from a file, put in the import's staging.
    static HRESULT PutReadings(IMetaPatient* patient)
    {
        ComPtr<IImportData> import;
        HRESULT hr = patient->QueryInterface(IImportData::Iid, reinterpret_cast<void**>(import.ReleaseAndGetAddressOf()));
        for (int k = 0; SUCCEEDED(hr) && k < kReadings; ++k) {
            _S_DIARY_DATA r{};
            r.dtDateTime = 46000.0 + k / 4.0;
            r.bGValue = 100 + k;
            r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
            hr = import->PutImportBGMeas(&r);
        }
        return hr;
    }
    static HRESULT Merge(IMetaPatient* patient)
    {
        ComPtr<IImportData> import;
        const HRESULT hr =
            patient->QueryInterface(IImportData::Iid, reinterpret_cast<void**>(import.ReleaseAndGetAddressOf()));
        return FAILED(hr) ? hr : import->MergeImportedData(MERGE_UNKNOWN);
    }

    // An import as the program makes it: a new patient is saved inside the
    // import's transaction and her data merged after; a stored one's data are
    // merged first and saved inside it. The result of the first failing call.
    static HRESULT Import(IMetaPatient* patient, bool fresh)
    {
        ComPtr<IImportTransaction> act;
        HRESULT hr = patient->QueryInterface(IImportTransaction::Iid,
                                             reinterpret_cast<void**>(act.ReleaseAndGetAddressOf()));
        if (SUCCEEDED(hr)) hr = PutReadings(patient);
        if (SUCCEEDED(hr) && !fresh) hr = Merge(patient);
        if (SUCCEEDED(hr)) hr = act->BeginImport();
        if (FAILED(hr)) return hr;
        if (fresh) {
            hr = patient->Save();
            if (SUCCEEDED(hr)) hr = Merge(patient);
        }
        if (SUCCEEDED(hr)) hr = patient->Save();
        const HRESULT ended = act->EndImport(Bstr("digest").Get(), SUCCEEDED(hr) ? 1 : 0);
        return FAILED(hr) ? hr : ended;
    }

    // A query's first value as a fresh open of the file by another program
    // reads it (that open puts back whatever a hot journal holds).
    std::string Found(const std::string& sql)
    {
        beacon::testing::OtherDatabaseProgram reader(installation.DatabasePath());
        return reader("value " + sql);
    }
    // How many of her the file holds, and how many readings of hers ("1 30").
    std::string Her(const std::string& lastName)
    {
        return Found("SELECT (SELECT count(*) FROM PATIENT WHERE LastName = '" + lastName +
                     "') || ' ' || (SELECT count(*) FROM DIARY_DATA JOIN PATIENT USING (InternalPatientID) "
                     "WHERE LastName = '" +
                     lastName + "')");
    }
    static std::string Holds(int patients, int readings)
    {
        return "value " + std::to_string(patients) + " " + std::to_string(readings);
    }

    ComPtr<IAllPatients> list;
    std::string folder;
};

// The sync of the database's folder fails at every call: the commit's,
// which makes the rollback journal's removal last, and the one tried again
// after it. The step's change is in the file all the same: it is told
// done, the failed sync is logged, and saving the same object again, twice,
// with a change, stores nothing twice.
enum class Step { NewPatientSaved, NewPatientImported, Merged, Deleted };

struct Case {
    const char* name;
    Step step;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FolderSyncFailsAtTheCommit : public StoredOnce, public ::testing::WithParamInterface<Case> {};

TEST_P(FolderSyncFailsAtTheCommit, TheStepIsToldDoneAndStoredOnce)
{
    const Case& c = GetParam();
    ComPtr<IMetaPatient> patient = c.step == Step::NewPatientSaved || c.step == Step::NewPatientImported
                                       ? Unsaved("Dora")
                                       : Stored("Dora");
    const std::string stored = Scalar("SELECT InternalPatientID FROM PATIENT WHERE LastName = 'Dora'");
    const std::uint32_t id = stored.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(stored));
    ASSERT_EQ(id != 0, c.step == Step::Merged || c.step == Step::Deleted);
    bool struck = false;
    HRESULT hr = E_FAIL;
    {
        platform::sys::ScopedFileFault fault(
            [&](FileOperation operation, const std::string& from, const std::string&) -> DWORD {
                if (operation != FileOperation::SyncFolder || from != folder) return ERROR_SUCCESS;
                struck = true;
                return ERROR_GEN_FAILURE;
            });
        switch (c.step) {
        case Step::NewPatientSaved: hr = patient->Save(); break;
        case Step::NewPatientImported: hr = Import(patient.Get(), true); break;
        case Step::Merged: hr = Import(patient.Get(), false); break;
        case Step::Deleted: hr = list->DeletePatient(id); break;
        }
    }
    ASSERT_TRUE(struck) << "the commit did not sync its folder";
    EXPECT_EQ(Hex(hr), Hex(S_OK));
    EXPECT_NE(ErrorLog().find("The change is stored, but the sync of its folder failed"), std::string::npos)
        << ErrorLog();
    const bool imported = c.step == Step::NewPatientImported || c.step == Step::Merged;
    const std::string her = c.step == Step::Deleted ? Holds(0, 0) : Holds(1, imported ? kReadings : 0);
    EXPECT_EQ(Her("Dora"), her);
    EXPECT_NE(StoredPatientId("Later"), 0u) << "the next save";
    EXPECT_EQ(Her("Later"), Holds(1, 0));
    if (c.step == Step::Deleted) return;

    // Two saves in a row after it: her city changed, then nothing.
    EXPECT_EQ(Hex(PutHer(patient.Get(), "Dora", "Cork")), Hex(S_OK));
    EXPECT_EQ(Hex(patient->Save()), Hex(S_OK));
    EXPECT_EQ(Hex(patient->Save()), Hex(S_OK));
    EXPECT_EQ(Her("Dora"), her);
    EXPECT_EQ(Found("SELECT City FROM PATIENT WHERE LastName = 'Dora'"), "value Cork");
}

const Case cases[] = {
    {"NewPatientSaved", Step::NewPatientSaved},
    {"NewPatientImported", Step::NewPatientImported},
    {"Merged", Step::Merged},
    {"Deleted", Step::Deleted},
};

INSTANTIATE_TEST_SUITE_P(Steps, FolderSyncFailsAtTheCommit, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The share drops as the engine lets its lock on the database file down
// right after a commit: the first lock call on the file after the rollback
// journal's removal (the commit point) fails once, with each errno a
// share answers. The change is in the file: the step is told done, the
// failed call logged, and made again (or saved again with a change) it
// stores nothing twice. The same call failing before the commit point
// (the exclusive lock the commit takes to write the file) tells the step
// failed with nothing stored, and made again it stores her once. For every
// kind of step that writes a patient: a new patient's save, an edit, a
// download merged and saved, an import as a new patient and into a stored
// one, and a delete.
enum class Writing { NewPatientSaved, Edited, Downloaded, NewPatientImported, Merged, Deleted };

struct LockFault {
    const char* name;
    Writing step;
    int error;
    bool afterTheCommitPoint;
};

void PrintTo(const LockFault& c, std::ostream* os) { *os << c.name; }

class LockFailsAtTheCommit : public StoredOnce, public ::testing::WithParamInterface<LockFault> {
protected:
    // The step on her, as the program makes it: whether it was told done.
    HRESULT Make(IMetaPatient* patient, std::uint32_t id)
    {
        switch (GetParam().step) {
        case Writing::NewPatientSaved: return patient->Save();
        case Writing::Edited: {
            const HRESULT hr = PutHer(patient, "Dora", "Cork");
            return FAILED(hr) ? hr : patient->Save();
        }
        case Writing::Downloaded: return patient_bench::MergeAndSave(patient, download) ? S_OK : E_FAIL;
        case Writing::NewPatientImported: return Import(patient, true);
        case Writing::Merged: return Import(patient, false);
        case Writing::Deleted: return list->DeletePatient(id);
        }
        return E_FAIL;
    }

    // What the file holds of her once the step is made.
    std::string Made() const
    {
        switch (GetParam().step) {
        case Writing::Deleted: return Holds(0, 0);
        case Writing::Downloaded: return Holds(1, kDownloaded);
        case Writing::NewPatientImported:
        case Writing::Merged: return Holds(1, kReadings);
        case Writing::NewPatientSaved:
        case Writing::Edited: return Holds(1, 0);
        }
        return {};
    }

    static constexpr int kDownloaded = 48;
    std::vector<_S_DIARY_DATA> download = [] {
        std::vector<_S_DIARY_DATA> readings = patient_bench::Download(true);
        readings.resize(kDownloaded);
        return readings;
    }();
};

TEST_P(LockFailsAtTheCommit, TheStepIsToldAsStoredAndMadeAgainStoresNothingTwice)
{
    using beacon::testing::DatabaseCall;
    const LockFault& c = GetParam();
    const bool fresh = c.step == Writing::NewPatientSaved || c.step == Writing::NewPatientImported;
    ComPtr<IMetaPatient> patient = fresh ? Unsaved("Dora") : Stored("Dora");
    const std::string stored = Scalar("SELECT InternalPatientID FROM PATIENT WHERE LastName = 'Dora'");
    const std::uint32_t id = stored.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(stored));
    if (c.step == Writing::Downloaded) { // as a download opens her
        patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
    }
    const std::string before = Her("Dora");
    // As the engine names them.
    const std::string database = std::filesystem::canonical(installation.DatabasePath()).string();
    const std::string journal = database + "-journal";
    bool removed = false;
    bool struck = false;
    HRESULT hr = E_FAIL;
    {
        const beacon::testing::ScopedDatabaseCallFault fault([&](DatabaseCall call, const std::string& file,
                                                                 int level) {
            if (call == DatabaseCall::Delete && file == journal) removed = true;
            if (struck || file != database) return 0;
            const bool lockCall = call == DatabaseCall::Lock || call == DatabaseCall::Unlock;
            if (c.afterTheCommitPoint ? !(removed && lockCall)
                                      : !(call == DatabaseCall::Lock && level == 4 /* SQLITE_LOCK_EXCLUSIVE */))
                return 0;
            struck = true;
            return c.error;
        });
        hr = Make(patient.Get(), id);
    }
    ASSERT_TRUE(struck) << "the call was never made";
    const std::string made = Made();
    if (c.afterTheCommitPoint) {
        EXPECT_EQ(Hex(hr), Hex(S_OK));
        EXPECT_EQ(Her("Dora"), made);
        EXPECT_NE(ErrorLog().find("The change is stored, but a call on the database's files after its commit failed"),
                  std::string::npos)
            << ErrorLog();
    } else {
        EXPECT_NE(Hex(hr), Hex(S_OK));
        EXPECT_EQ(Her("Dora"), before) << "told failed";
        // Made again, as a clinic does after a failure: an import from its
        // file anew.
        if (c.step == Writing::NewPatientImported) patient = Unsaved("Dora");
        if (c.step == Writing::Downloaded || c.step == Writing::Merged) {
            patient = NewPatient<IMetaPatient>();
            ASSERT_EQ(patient->Open(id), S_OK);
        }
        EXPECT_EQ(Hex(Make(patient.Get(), id)), Hex(S_OK)) << "made again";
        EXPECT_EQ(Her("Dora"), made) << "made again";
    }
    EXPECT_NE(StoredPatientId("Later"), 0u) << "the next save";
    if (c.step == Writing::Deleted) {
        EXPECT_EQ(Her("Dora"), Holds(0, 0));
        return;
    }
    // Saved again after it, as a clinic saving once more would: nothing twice.
    EXPECT_EQ(Hex(patient->Save()), Hex(S_OK));
    EXPECT_EQ(Hex(PutHer(patient.Get(), "Dora", "Cork")), Hex(S_OK));
    EXPECT_EQ(Hex(patient->Save()), Hex(S_OK));
    EXPECT_EQ(Her("Dora"), made);
    EXPECT_EQ(Found("SELECT City FROM PATIENT WHERE LastName = 'Dora'"), "value Cork");
}

const LockFault lockFaults[] = {
    {"NewPatientSavedEio", Writing::NewPatientSaved, EIO, true},
    {"NewPatientSavedEstale", Writing::NewPatientSaved, ESTALE, true},
    {"NewPatientSavedEnotconn", Writing::NewPatientSaved, ENOTCONN, true},
    {"NewPatientSavedEnolck", Writing::NewPatientSaved, ENOLCK, true},
    {"NewPatientSavedEacces", Writing::NewPatientSaved, EACCES, true},
    {"EditedEio", Writing::Edited, EIO, true},
    {"EditedEstale", Writing::Edited, ESTALE, true},
    {"DownloadedEio", Writing::Downloaded, EIO, true},
    {"DownloadedEstale", Writing::Downloaded, ESTALE, true},
    {"NewPatientImportedEio", Writing::NewPatientImported, EIO, true},
    {"NewPatientImportedEstale", Writing::NewPatientImported, ESTALE, true},
    {"MergedEio", Writing::Merged, EIO, true},
    {"MergedEnolck", Writing::Merged, ENOLCK, true},
    {"DeletedEio", Writing::Deleted, EIO, true},
    {"DeletedEstale", Writing::Deleted, ESTALE, true},
    {"NewPatientSavedBeforeTheCommitPointEio", Writing::NewPatientSaved, EIO, false},
    {"EditedBeforeTheCommitPointEstale", Writing::Edited, ESTALE, false},
    {"DownloadedBeforeTheCommitPointEio", Writing::Downloaded, EIO, false},
    {"NewPatientImportedBeforeTheCommitPointEio", Writing::NewPatientImported, EIO, false},
    {"MergedBeforeTheCommitPointEstale", Writing::Merged, ESTALE, false},
    {"DeletedBeforeTheCommitPointEio", Writing::Deleted, EIO, false},
};

INSTANTIATE_TEST_SUITE_P(Steps, LockFailsAtTheCommit, ::testing::ValuesIn(lockFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Another patient of her name and birth date (told apart by a middle
// initial), stored by another program while her save is made: her save
// with the failed sync stores her once beside the other, and her next saves
// change her row and never the other's.
TEST_F(StoredOnce, ANamesakeStoredMeanwhileIsNeverTakenForHer)
{
    ComPtr<IMetaPatient> patient = Unsaved("Dora");
    Execute("INSERT INTO PATIENT (FirstName, MiddleInitial, LastName, DateOfBirth, City) VALUES ('Ann', 'B', 'Dora', " +
            std::to_string(kBorn) + ", 'Elsewhere')");
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from,
                                                 const std::string&) -> DWORD {
            return operation == FileOperation::SyncFolder && from == folder ? ERROR_GEN_FAILURE : ERROR_SUCCESS;
        });
        EXPECT_EQ(Hex(patient->Save()), Hex(S_OK));
    }
    EXPECT_EQ(Hex(PutHer(patient.Get(), "Dora", "Cork")), Hex(S_OK));
    EXPECT_EQ(Hex(patient->Save()), Hex(S_OK));
    EXPECT_EQ(Found("SELECT group_concat(City, ',') FROM (SELECT City FROM PATIENT WHERE LastName = 'Dora' "
                    "ORDER BY InternalPatientID)"),
              "value Elsewhere,Cork");
}

// A save that fails at a file call, its first, then its second, and so on
// to its end (the commit and the sync of its folder), is tried again once
// the fault has gone: what it was told each time is what the file holds,
// and she is stored once, with her readings once. She is deleted after
// each run and the file compacted, so that every run makes the same calls.
struct Retry {
    const char* name;
    bool newPatient; // else her readings, merged into her stored record
    CallFault fault;
};

void PrintTo(const Retry& c, std::ostream* os) { *os << c.name; }

class SaveTriedAgain : public StoredOnce, public ::testing::WithParamInterface<Retry> {};

TEST_P(SaveTriedAgain, AfterAFailureAtEachCallSheIsStoredOnce)
{
    const Retry& c = GetParam();
    const std::string her = Holds(1, c.newPatient ? 0 : kReadings);
    bool struck = true;
    bool toldDoneThoughStruck = false; // the sync of the folder after the commit was met
    for (int nth = 1; struck; ++nth) {
        ASSERT_LT(nth, 300) << "the save never ended";
        SCOPED_TRACE("failing call " + std::to_string(nth));
        ComPtr<IMetaPatient> patient = c.newPatient ? Unsaved("Dora") : Stored("Dora");
        if (!c.newPatient) {
            ASSERT_EQ(Hex(PutReadings(patient.Get())), Hex(S_OK));
            ASSERT_EQ(Hex(Merge(patient.Get())), Hex(S_OK));
        }
        HRESULT hr = E_FAIL;
        struck = beacon::testing::RunWithCallFault(folder, nth, c.fault, [&] { hr = patient->Save(); });
        toldDoneThoughStruck = toldDoneThoughStruck || (struck && SUCCEEDED(hr));
        if (FAILED(hr)) {
            EXPECT_EQ(Her("Dora"), Holds(c.newPatient ? 0 : 1, 0)) << "told failed " << Hex(hr);
            EXPECT_EQ(Hex(patient->Save()), Hex(S_OK)) << "tried again";
        }
        EXPECT_EQ(Hex(patient->Save()), Hex(S_OK)) << "saved once more";
        EXPECT_EQ(Her("Dora"), her) << Hex(hr);

        patient = nullptr;
        for (std::string id; !(id = Scalar("SELECT InternalPatientID FROM PATIENT WHERE LastName = 'Dora'")).empty();)
            ASSERT_EQ(Hex(list->DeletePatient(static_cast<std::uint32_t>(std::stoul(id)))), Hex(S_OK));
        Execute("VACUUM");
    }
    EXPECT_TRUE(toldDoneThoughStruck) << "no run met the sync of the folder after the commit";
}

const Retry retries[] = {
    {"NewPatientWithAnIoError", true, CallFault::IoError},
    {"NewPatientOnAFullDisk", true, CallFault::DiskFull},
    {"ReadingsWithAnIoError", false, CallFault::IoError},
    {"ReadingsOnAFullDisk", false, CallFault::DiskFull},
};

INSTANTIATE_TEST_SUITE_P(Faults, SaveTriedAgain, ::testing::ValuesIn(retries),
                         [](const auto& info) { return std::string(info.param.name); });

// The sync of the folder fails at the commit of a new patient's save or
// import, and the power goes at the next file call (or just after the
// step): what the step was told done is there on the next open, and what
// it was told failed is not.
struct Cut {
    const char* name;
    bool imported;
};

void PrintTo(const Cut& c, std::ostream* os) { *os << c.name; }

class FailedSyncThenPowerCut : public StoredOnce, public ::testing::WithParamInterface<Cut> {};

TEST_P(FailedSyncThenPowerCut, WhatWasToldDoneIsThereOnTheNextOpen)
{
    const Cut& c = GetParam();
    const beacon::testing::TempDir outside; // where the step's process leaves what it was told
    const std::string toldMark = outside.File("told");
    bool cut = true;
    for (int nth = 1; cut; ++nth) {
        ASSERT_LT(nth, 20) << "the step never ended";
        SCOPED_TRACE("failing folder sync " + std::to_string(nth));
        const std::string name = "P" + std::to_string(nth);
        ComPtr<IMetaPatient> patient = Unsaved(name);
        cut = beacon::testing::RunWithCallFault(folder, nth, CallFault::IoErrorThenPowerCut, [&] {
            const HRESULT hr = c.imported ? Import(patient.Get(), true) : patient->Save();
            std::ofstream(toldMark) << (SUCCEEDED(hr) ? "done" : "failed");
        });
        const std::string told = beacon::testing::ReadFile(toldMark);
        std::filesystem::remove(toldMark);
        const std::string stored = Her(name);
        const std::string whole = Holds(1, c.imported ? kReadings : 0);
        if (told == "done")
            EXPECT_EQ(stored, whole);
        else if (told == "failed")
            EXPECT_EQ(stored, Holds(0, 0));
        else // cut before it was told
            EXPECT_TRUE(stored == Holds(0, 0) || stored == whole) << stored;
        EXPECT_EQ(Scalar("PRAGMA integrity_check"), "ok");
    }
}

const Cut cuts[] = {{"NewPatientSaved", false}, {"NewPatientImported", true}};

INSTANTIATE_TEST_SUITE_P(PowerCuts, FailedSyncThenPowerCut, ::testing::ValuesIn(cuts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace stored_once
