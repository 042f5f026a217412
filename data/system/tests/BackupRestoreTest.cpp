// Backup and restore of the database through the backup object, with the
// main program's part played by the test: its key variable, its system
// data object and its re-initialise callback. Data written after a backup
// is gone after restoring it and back after a revert; a restore that fails
// at any step leaves the database that was in use in place and open.
#include "OrviaServerFixture.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "data/common/DatabaseSchema.h"
#include "platform/com/Bstr.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "platform/sys/StepNote.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/DroppedHandles.h"
#include "testing/FileCallFaults.h"
#include "testing/FreshProcess.h"
#include "testing/NoteCallFaults.h"
#include "testing/OtherDatabaseProgram.h"
#include "testing/OtherWorkstation.h"
#include "testing/PulledStick.h"
#include "testing/ScopedEnv.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;
using platform::sys::FileOperation;
using Names = std::vector<std::string>;

namespace {

Names NamesInFile(const std::string& path);

class BackupRestoreTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        mainStore = InitializedStore();
        current = this;
        NewRestoreObject();
        database = installation.DatabasePath();
        kept = platform::sys::DirectoryOf(database) + "/tempdb.mdb";
    }
    void TearDown() override
    {
        restore = nullptr;
        if (key != 0) installation.Broker()->Close(key);
        current = nullptr;
    }

    // The program's backup and restore object, made anew (the one before ends).
    void NewRestoreObject()
    {
        restore = nullptr;
        restore = Create<IRestore>(CLSID_CoBackupRestore);
        VELDBACCESSLib::_S_DB_RESTORE_APP_INFO info{&key, &Reinitialize};
        ASSERT_EQ(restore.As<VELDBACCESSLib::IBkupRstorInit>()->Initialize(&info), S_OK);
    }

    // The main program's callback: re-initialises its system data object
    // with the key now in its variable. `failures` makes the next calls fail.
    static HRESULT Reinitialize()
    {
        ++current->reinitialized;
        if (current->failures > 0) {
            --current->failures;
            return E_FAIL;
        }
        return current->mainStore->Initialize(current->key);
    }

    HRESULT Backup(const std::string& target)
    {
        Bstr path(target);
        return restore.As<IBackup>()->BackupDatabase(path.Get());
    }
    HRESULT Restore(const std::string& source)
    {
        Bstr path(source);
        return restore->RestoreDatabase(path.Get());
    }

    static void Add(const ComPtr<IPhysicians>& physicians, const std::string& last)
    {
        Bstr first("Ann"), lastName(last);
        _S_PHYSICIAN_INFO record{};
        record.pszFirstName = first.Get();
        record.pszLastName = lastName.Get();
        EXPECT_EQ(physicians->AddNewPhysician(&record), S_OK) << last;
    }
    // The last names of the stored physicians, in order.
    static Names NamesIn(const ComPtr<IPhysicians>& physicians)
    {
        _S_PHYSICIAN_INFO* all = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(physicians->GetAllPhysicians(&all, &count), S_OK);
        Names names;
        for (std::int16_t i = 0; i < count; ++i) {
            names.push_back(BstrToUtf8(all[i].pszLastName));
            for (BSTR text : {all[i].pszTitle, all[i].pszFirstName, all[i].pszLastName, all[i].pszAddrLine1,
                              all[i].pszAddrLine2, all[i].pszCity, all[i].pszStateOrProv, all[i].pszPostalCode,
                              all[i].pszPhone, all[i].pszEmergPhone, all[i].pszFax, all[i].pszEmail})
                SysFreeString(text);
        }
        CoTaskMemFree(all);
        return names;
    }
    Names StoredNames() { return NamesIn(mainStore.As<IPhysicians>()); }

    // A backup holding "Backed up", then a database holding only "Current".
    std::string BackupThenChange()
    {
        auto physicians = mainStore.As<IPhysicians>();
        Add(physicians, "Backed up");
        const std::string backup = files.File("Beacon.bak");
        EXPECT_EQ(Backup(backup), S_OK);
        physicians->DeletePhysician(1);
        Add(physicians, "Current");
        return backup;
    }

    // The engine's verdict on the whole file.
    static std::string Integrity(const std::string& path)
    {
        sqlite3* db = nullptr;
        std::string verdict;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(
                db, "PRAGMA integrity_check",
                [](void* out, int, char** values, char**) {
                    *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                    return 0;
                },
                &verdict, nullptr);
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_close(db);
        return verdict;
    }

    // The files beside the database other than it, its lock (with the record
    // of its holder while this process holds the database, open or kept
    // closed by a step that replaces it) and the database kept aside.
    Names LeftBeside()
    {
        Names left;
        for (const auto& entry : std::filesystem::directory_iterator(platform::sys::DirectoryOf(database))) {
            const std::string name = entry.path().filename().string();
            if (name != "Beacon.db" && name != "Beacon.lock" && name != "tempdb.mdb" &&
                !(name == "Beacon.lock.holder" && HeldHere(entry.path())))
                left.push_back(name);
        }
        return left;
    }
    // Whether the holder record at `path` names this process.
    static bool HeldHere(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("\nprocess=" + std::to_string(::getpid()) + "\n") != std::string::npos;
    }

    // Only the database file and its lock remain beside each other.
    void ExpectNothingLeftBeside()
    {
        EXPECT_FALSE(platform::sys::FileExists(kept));
        EXPECT_FALSE(platform::sys::FileExists(database + ".restore"));
        EXPECT_FALSE(platform::sys::FileExists(database + ".replacing"));
    }

    static inline BackupRestoreTest* current = nullptr;
    ComPtr<IOrvDataInit> mainStore;
    ComPtr<IRestore> restore;
    beacon::testing::TempDir files;
    std::string database, kept;
    int reinitialized = 0;
    int failures = 0;
};

TEST_F(BackupRestoreTest, RestoreGivesBackTheBackedUpDataAndRevertTheLaterData)
{
    // Objects of other modules, made before the restore and never re-initialised themselves.
    auto other = Create<IPhysicians>(CLSID_CoOrviaData);
    auto units = Create<IUnits>(CLSID_CoMeasurement);
    ASSERT_EQ(units.As<ILocale>()->SetLocale(1033), S_OK);
    _S_MEAS_CATEGORY_UNIT mmol[] = {{PARAM_BG, UNIT_MMOL}}, mgdl[] = {{PARAM_BG, UNIT_MGDL}};
    ASSERT_EQ(units->PutDisplayUnits(mmol, 1), S_OK);
    Add(other, "Before");
    const std::string backup = files.File("Beacon.bak");
    ASSERT_EQ(Backup(backup), S_OK);
    Add(other, "After");
    ASSERT_EQ(units->PutDisplayUnits(mgdl, 1), S_OK);

    const DWORD keyBefore = key;
    ASSERT_EQ(Restore(backup), S_OK);
    EXPECT_NE(key, 0u);
    EXPECT_NE(key, keyBefore);
    EXPECT_EQ(reinitialized, 1);
    EXPECT_EQ(NamesIn(other), Names{"Before"});
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    ASSERT_EQ(units->GetDisplayUnit(PARAM_BG, &unit), S_OK);
    EXPECT_EQ(unit, UNIT_MMOL); // read again from the restored database
    EXPECT_TRUE(platform::sys::FileExists(kept));
    EXPECT_TRUE(platform::sys::FileExists(backup)); // the backup itself is only read

    // The restored database is the one in use.
    Add(other, "Later");
    EXPECT_EQ(StoredNames(), (Names{"Before", "Later"}));

    ASSERT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_EQ(reinitialized, 2);
    EXPECT_EQ(NamesIn(other), (Names{"After", "Before"}));
    ASSERT_EQ(units->GetDisplayUnit(PARAM_BG, &unit), S_OK);
    EXPECT_EQ(unit, UNIT_MGDL);
    ExpectNothingLeftBeside();
}

// A backup restores whatever its mode (marked read-only, as on read-only
// media, or any other): the database put in place gets the mode a new
// database gets, and the program writes it.
TEST_F(BackupRestoreTest, ARestoredDatabaseGetsTheModeOfANewDatabase)
{
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    };
    platform::db::createDatabase(files.File("new.db"));
    const mode_t fresh = modeOf(files.File("new.db"));
    const std::string backup = BackupThenChange();
    for (mode_t mode : {0444, 0400, 0600, 0755}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(backup.c_str(), mode), 0);
        ASSERT_EQ(Restore(backup), S_OK);
        EXPECT_EQ(modeOf(database), fresh);
        EXPECT_EQ(modeOf(backup), mode); // the backup itself is only read
        EXPECT_EQ(StoredNames(), Names{"Backed up"});
        Add(mainStore.As<IPhysicians>(), "Written");
        EXPECT_EQ(StoredNames(), (Names{"Backed up", "Written"}));
    }
}

// A data folder on a file system that keeps no modes (a FAT stick) refuses
// the change of the copy's mode (ENOSYS, or EPERM): a copy that can be
// written restores all the same, and the program writes it; one marked
// read-only (its backup was) stays so, and the restore is refused before
// the database is touched.
TEST_F(BackupRestoreTest, ARestoreWhereTheFileSystemKeepsNoModesLandsWhenTheCopyCanBeWritten)
{
    const std::string backup = BackupThenChange();
    struct Case {
        int refusal;
        mode_t backupMode;
        HRESULT told;
    };
    for (const Case& c : {Case{ENOSYS, 0644, S_OK}, Case{EPERM, 0644, S_OK}, Case{EPERM, 0444, E_ODT_ACCESS_DENIED}}) {
        SCOPED_TRACE(c.refusal);
        ASSERT_EQ(::chmod(backup.c_str(), c.backupMode), 0);
        {
            platform::sys::ScopedFileFault noModes([&](FileOperation operation, const std::string&, const std::string&) {
                return operation == FileOperation::SetMode ? platform::sys::Win32ErrorFromErrno(c.refusal)
                                                           : ERROR_SUCCESS;
            });
            ASSERT_EQ(Restore(backup), c.told) << ErrorLog();
            if (SUCCEEDED(c.told)) {
                EXPECT_EQ(StoredNames(), Names{"Backed up"});
                Add(mainStore.As<IPhysicians>(), "Written");
                EXPECT_EQ(StoredNames(), (Names{"Backed up", "Written"}));
            } else {
                EXPECT_EQ(StoredNames(), Names{"Current"});
            }
        }
        ASSERT_EQ(restore->RevertDatabase(), S_OK);
        EXPECT_EQ(StoredNames(), Names{"Current"});
        ExpectNothingLeftBeside();
    }
}

// A restore and its revert by one user under a umask that lets nobody else
// in: the database put in place takes the mode and the group of the one it
// replaces, so another user of the computer who could open that one opens
// it, for writing where its mode lets the group write; a database of that
// user's own stays its own.
TEST_F(BackupRestoreTest, ARestoreUnderAStrictUmaskLeavesTheDatabaseToWhoeverCouldOpenIt)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    constexpr uid_t otherUser = 65534;
    constexpr gid_t sharedGroup = 65534;
    // The other user may pass through every folder above the database.
    std::vector<std::pair<std::string, mode_t>> opened;
    for (std::string folder = platform::sys::DirectoryOf(database); folder != "/";
         folder = platform::sys::DirectoryOf(folder)) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) {
            opened.emplace_back(folder, st.st_mode & 07777);
            ::chmod(folder.c_str(), (st.st_mode & 07777) | S_IXOTH);
        }
    }
    // Whether the other user, of the shared group, opens the database with `flags`.
    const auto opensAsTheOther = [&](int flags) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(sharedGroup) != 0 || ::setuid(otherUser) != 0) ::_exit(2);
            ::_exit(::open(database.c_str(), flags | O_CLOEXEC) >= 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << status;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const std::string backup = BackupThenChange();
    const struct {
        uid_t owner;
        mode_t mode;
    } cases[] = {{0, 0660}, {0, 0666}, {0, 0640}, {otherUser, 0600}};
    for (const auto& [owner, mode] : cases) {
        SCOPED_TRACE(std::to_string(owner) + " " + std::to_string(mode));
        ASSERT_EQ(::chown(database.c_str(), owner, sharedGroup), 0);
        ASSERT_EQ(::chmod(database.c_str(), mode), 0);
        for (const bool revert : {false, true}) {
            SCOPED_TRACE(revert ? "reverted" : "restored");
            const mode_t umask = ::umask(077);
            const HRESULT done = revert ? restore->RevertDatabase() : Restore(backup);
            ::umask(umask);
            ASSERT_EQ(done, S_OK) << ErrorLog();
            EXPECT_EQ(StoredNames(), revert ? Names{"Current"} : Names{"Backed up"});
            struct stat st {};
            ASSERT_EQ(::stat(database.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            EXPECT_EQ(st.st_uid, owner);
            EXPECT_EQ(st.st_gid, sharedGroup);
            EXPECT_TRUE(opensAsTheOther(O_RDONLY));
            EXPECT_EQ(opensAsTheOther(O_RDWR), owner == otherUser || (mode & S_IWGRP) != 0);
        }
    }
    for (const auto& [folder, mode] : opened) ::chmod(folder.c_str(), mode);
}

TEST_F(BackupRestoreTest, ABackupOfTheFirstSchemaVersionIsBroughtUpToDate)
{
    // A backup made by the first release: its names compared without case in ASCII only.
    const std::string backup = files.File("First.bak");
    platform::db::createDatabase(backup);
    {
        auto old = platform::db::Connection::create();
        old->open(backup);
        DatabaseSchema::upgrade(*old, DatabaseSchema::scripts().first(1));
        old->execute("INSERT INTO PHYSICIAN (Title, FirstName, LastName) VALUES ('', 'Ann', 'Müller')");
    }
    ASSERT_EQ(Restore(backup), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Müller"});

    Bstr first("ANN"), last("MÜLLER");
    _S_PHYSICIAN_INFO record{};
    record.pszFirstName = first.Get();
    record.pszLastName = last.Get();
    EXPECT_EQ(mainStore.As<IPhysicians>()->AddNewPhysician(&record), E_ODT_PHYSICIAN_EXISTS);
    EXPECT_EQ(StoredNames(), Names{"Müller"});

    // The backup itself is only read.
    auto source = platform::db::Connection::create();
    source->open(backup);
    EXPECT_EQ(DatabaseSchema::version(*source), 1);
}

// The copy being checked takes a name of its own: files of the user's
// beside the database with the names it and its check would take stay.
TEST_F(BackupRestoreTest, FilesNamedLikeTheCopiesOfARestoreStay)
{
    const std::string backup = BackupThenChange();
    const std::string staged = database + ".restore", reference = staged + ".reference";
    ASSERT_EQ(platform::sys::WriteFileAtomically(staged, "my notes"), ERROR_SUCCESS);
    ASSERT_EQ(platform::sys::WriteFileAtomically(reference, "my list"), ERROR_SUCCESS);
    ASSERT_EQ(Restore(backup), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Backed up"});
    EXPECT_EQ(beacon::testing::ReadFile(staged), "my notes");
    EXPECT_EQ(beacon::testing::ReadFile(reference), "my list");
    EXPECT_FALSE(platform::sys::FileExists(staged + "-1"));
}

// A backup kept with a write-ahead log is restored as a database in one
// file, like every database this program makes: no log files beside it that
// a later restore would leave behind when it moves the database aside.
TEST_F(BackupRestoreTest, ABackupWithAWriteAheadLogIsRestoredAsOneFile)
{
    const std::string backup = BackupThenChange();
    {
        auto copy = platform::db::Connection::create();
        copy->open(backup);
        copy->execute("PRAGMA journal_mode = WAL");
    }
    ASSERT_EQ(Restore(backup), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Backed up"});
    EXPECT_FALSE(platform::sys::FileExists(database + "-wal"));
    EXPECT_FALSE(platform::sys::FileExists(database + "-shm"));
    // The file format's read and write versions: 1 for a rollback journal.
    const std::string data = beacon::testing::ReadFile(database);
    ASSERT_GT(data.size(), 20u);
    EXPECT_EQ(data.substr(18, 2), std::string("\x01\x01"));
}

TEST_F(BackupRestoreTest, TheDatabaseKeptAsideGoesWithTheObject)
{
    ASSERT_EQ(Restore(BackupThenChange()), S_OK);
    EXPECT_TRUE(platform::sys::FileExists(kept));
    restore = nullptr;
    ExpectNothingLeftBeside();
    EXPECT_EQ(StoredNames(), Names{"Backed up"});
}

// The database kept aside by a completed restore whose program ended
// without ending the restore object (cut in the next save): the next start
// removes it, as the object's end would have, and says so; a file of that
// name that no completed restore noted (the clinic's, or one an unfinished
// restore kept) stays at every start.
struct KeptAtStartCase {
    const char* name;
    bool cutAfterRestore; // else the clinic's file of that name
    bool gone;
};

class KeptAtStart : public BackupRestoreTest, public ::testing::WithParamInterface<KeptAtStartCase> {};

TEST_P(KeptAtStart, GoesOnlyWhenACompletedRestoreNotedIt)
{
    const KeptAtStartCase& c = GetParam();
    const std::string backup = BackupThenChange();
    installation.Broker()->Close(key);
    key = 0;
    if (c.cutAfterRestore) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (installation.Broker()->Open(&key) != S_OK || mainStore->Initialize(key) != S_OK) ::_exit(3);
            ::_exit(Restore(backup) == S_OK ? 0 : 4); // then cut: the object never ends
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_TRUE(platform::sys::FileExists(kept));
    } else {
        std::ofstream(kept) << "the clinic's";
    }
    const std::string before = beacon::testing::ReadFile(kept);
    const std::size_t logFrom = ErrorLog().size();
    // The next start: the broker opens the database, then the program hands
    // the backup object its part.
    ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
    ASSERT_EQ(mainStore->Initialize(key), S_OK);
    NewRestoreObject();
    EXPECT_EQ(platform::sys::FileExists(kept), !c.gone);
    if (c.gone) {
        EXPECT_NE(ErrorLog().find(kept + " kept aside by a completed restore whose program ended is removed", logFrom),
                  std::string::npos)
            << ErrorLog().substr(logFrom);
        EXPECT_EQ(StoredNames(), Names{"Backed up"});
    } else {
        EXPECT_EQ(beacon::testing::ReadFile(kept), before);
    }
    // And at the start after.
    NewRestoreObject();
    EXPECT_EQ(platform::sys::FileExists(kept), !c.gone);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptAtStart,
                         ::testing::Values(KeptAtStartCase{"ACompletedRestoreCutInTheNextSave", true, true},
                                           KeptAtStartCase{"AFileOfThatNameNoRestoreNoted", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of the clinic's under a name a backup's copy or its journal once
// took beside the target, or named as this user's backups name theirs
// (no cut backup made it): it stays byte for byte, and the backup lands.
TEST_F(BackupRestoreTest, AFileOfTheClinicsNamedAsABackupsCopyStaysAndTheBackupLands)
{
    Add(mainStore.As<IPhysicians>(), "Kept");
    for (const char* name : {"Beacon.bak.partial", "Beacon.bak.partial-journal",
                             ".backup-0123456789abcdef0123456789abcdef.tmp", ".backup-0123456789abcdef.tmp"}) {
        SCOPED_TRACE(name);
        const std::string target = files.WriteFile("Beacon.bak", "an older backup");
        const std::string clinics = files.WriteFile(name, "the clinic's");
        EXPECT_EQ(Backup(target), S_OK);
        EXPECT_EQ(beacon::testing::ReadFile(clinics), "the clinic's");
        EXPECT_EQ(NamesInFile(target), Names{"Kept"});
        Names both{name, "Beacon.bak"};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(beacon::testing::FolderNames(files.Path()), both);
        std::filesystem::remove(clinics);
    }
}

TEST_F(BackupRestoreTest, BackupReplacesAnOlderFileWithACopyOfTheDatabaseInUse)
{
    auto physicians = mainStore.As<IPhysicians>();
    Add(physicians, "O'Neil");
    const std::string target = files.WriteFile("Beacon.bak", "an older backup");
    ASSERT_EQ(Backup(target), S_OK);
    auto copy = platform::db::Connection::create();
    copy->open(target);
    auto rows = platform::db::Recordset::create();
    rows->open("SELECT LastName FROM PHYSICIAN", copy, platform::db::CursorType::Static,
               platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value(0).toText(), "O'Neil");
    // The database stays in use meanwhile.
    Add(physicians, "Lee");
    EXPECT_EQ(StoredNames(), (Names{"Lee", "O'Neil"}));
}

struct BackupFailure {
    const char* name;
    DWORD injected;     // the copy fails with this; 0: nothing injected
    const char* target; // in the test's folder; null: the database itself
    HRESULT result;
    const char* logLine;
    bool atTheNewFile = false; // injected where the copy's file is made instead
};

void PrintTo(const BackupFailure& c, std::ostream* os) { *os << c.name; }

class BackupFailures : public BackupRestoreTest, public ::testing::WithParamInterface<BackupFailure> {};

TEST_P(BackupFailures, AreLoggedAndLeaveEverythingAsItWas)
{
    const BackupFailure& c = GetParam();
    Add(mainStore.As<IPhysicians>(), "Kept");
    files.WriteFile("Beacon.bak", "an older backup");
    const std::string target = c.target ? files.File(c.target) : database;
    std::optional<platform::sys::ScopedFileFault> fault;
    if (c.injected)
        fault.emplace([&](FileOperation operation, const std::string& from, const std::string&) {
            if (c.atTheNewFile)
                return operation == FileOperation::Write &&
                               from.rfind(platform::sys::DirectoryOf(target) + "/.backup-", 0) == 0
                           ? c.injected
                           : ERROR_SUCCESS;
            return operation == FileOperation::Copy ? c.injected : ERROR_SUCCESS;
        });
    EXPECT_EQ(Backup(target), c.result);
    EXPECT_NE(ErrorLog().find(c.logLine), std::string::npos) << ErrorLog();
    EXPECT_EQ(beacon::testing::ReadFile(files.File("Beacon.bak")), "an older backup");
    fault.reset();
    EXPECT_EQ(StoredNames(), Names{"Kept"});
}

const char* const c_backupLine = " - (Win32 error value returned from CopyFile() function)\t"
                                 "Error in copying file in CDatabaseBackup::Backup()";

const BackupFailure c_backupFailures[] = {
    {"DiskFull", ERROR_DISK_FULL, "Beacon.bak", E_ODT_DISK_FULL, "Error = 112"},
    {"AccessDenied", ERROR_ACCESS_DENIED, "Beacon.bak", E_ODT_ACCESS_DENIED, "Error = 5"},
    {"DeviceNotReady", ERROR_NOT_READY, "Beacon.bak", E_ODT_FILE_ERR, "Error = 21"},
    {"MissingFolder", 0, "no-such-folder/Beacon.bak", E_ODT_FILE_ERR, "Error = 2"},
    {"TheDatabaseItself", 0, nullptr, E_ODT_FILE_ERR, "Error = 32"},
    // A stick with its lock on: the file system refuses the new file (EROFS).
    {"WriteProtectedMedium", ERROR_WRITE_PROTECT, "Beacon.bak", E_ODT_FILE_ERR, "Error = 19", true},
};

INSTANTIATE_TEST_SUITE_P(Backup, BackupFailures, ::testing::ValuesIn(c_backupFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The files the broker holds open and the files the database engine keeps
// beside the database (journal, write-ahead log and its index, which exist
// only now and then), under other spellings: a backup onto any of them is
// refused like one onto the database, nothing is made, and the lock stays held.
TEST_F(BackupRestoreTest, BackupOntoAFileOfTheDatabaseUnderAnySpellingIsRefused)
{
    namespace fs = std::filesystem;
    Add(mainStore.As<IPhysicians>(), "Kept");
    const std::string lock = installation.LockPath();
    const std::string data = platform::sys::DirectoryOf(database);
    fs::create_symlink(lock, files.File("lock-link"));
    fs::create_symlink(database, files.File("db-link"));
    fs::create_symlink(data, files.File("data-link"));
    fs::create_symlink(database + "-journal", files.File("journal-link"));
    fs::create_hard_link(lock, data + "/hard.lock");
    fs::create_hard_link(database, data + "/hard.db");
    const std::string lockBytes = beacon::testing::ReadFile(lock);
    const std::string targets[] = {
        lock,
        files.File("lock-link"),
        data + "/../Data/Beacon.lock",
        data + "/hard.lock",
        files.File("data-link/Beacon.lock"),
        files.File("db-link"),
        data + "/../Data/Beacon.db",
        data + "/hard.db",
        database + "-journal",
        database + "-wal",
        database + "-shm",
        data + "/BEACON.DB-Journal",
        data + "/./../Data/Beacon.db-wal",
        files.File("data-link/beacon.db-SHM"),
        files.File("journal-link"),
    };
    for (const std::string& target : targets) {
        const bool existed = fs::exists(target);
        EXPECT_EQ(Backup(target), E_ODT_FILE_ERR) << target;
        EXPECT_EQ(fs::exists(target), existed) << target;
        // Another open of the lock is still refused: the broker's lock is on the file of that name.
        auto intruder = platform::db::Connection::create();
        intruder->setMode(platform::db::ConnectMode::ShareExclusive);
        EXPECT_THROW(intruder->open(lock), platform::db::DbError) << target;
        EXPECT_EQ(beacon::testing::ReadFile(lock), lockBytes) << target;
        for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
            EXPECT_NE(entry.path().filename().string().rfind(".backup-", 0), 0u) << entry.path();
    }
    EXPECT_NE(ErrorLog().find(std::string("\tError = 32") + " - (Win32 error value returned from CopyFile() function)"),
              std::string::npos);
    EXPECT_EQ(StoredNames(), Names{"Kept"});
    EXPECT_EQ(NamesIn(Create<IPhysicians>(CLSID_CoOrviaData)), Names{"Kept"});
}

// The log line of a failure says which step and which error.
TEST_F(BackupRestoreTest, BackupLogLineNamesTheCopy)
{
    platform::sys::ScopedFileFault fault(
        [](FileOperation, const std::string&, const std::string&) { return ERROR_DISK_FULL; });
    EXPECT_EQ(Backup(files.File("Beacon.bak")), E_ODT_DISK_FULL);
    EXPECT_NE(ErrorLog().find(std::string("\tError = 112") + c_backupLine + "\n"), std::string::npos) << ErrorLog();
}

enum class Source {
    Backup,
    Trigger,
    Missing,
    Text,
    Damaged,
    Foreign,
    ShortTable,     // a table rebuilt with its first three columns only
    ColumnType,     // a column of another declared type
    MissingIndex,   // an index dropped
    IndexCollation, // an index over the same column compared otherwise
    NoInfoRow,      // DATABASE_INFO without its row
};

struct RestoreFailure {
    const char* name;
    Source source;
    FileOperation operation; // the operation made to fail ...
    const char* fromEnding;  // ... when its source path ends so; null: none
    DWORD error;
    int callbackFailures; // calls of the program's callback that fail
    HRESULT result;
    const char* logLine; // null: no line of this module
    bool reopened;       // the database was closed and opened again
};

void PrintTo(const RestoreFailure& c, std::ostream* os) { *os << c.name; }

class RestoreFailures : public BackupRestoreTest, public ::testing::WithParamInterface<RestoreFailure> {
protected:
    // A copy of the backup changed by `script`.
    std::string Spoiled(const std::string& backup, const std::string& script)
    {
        const std::string path = files.File("spoiled.bak");
        EXPECT_EQ(platform::sys::CopyFile(backup, path, false), ERROR_SUCCESS);
        auto copy = platform::db::Connection::create();
        copy->open(path);
        copy->executeScript(script);
        copy->close();
        return path;
    }
    std::string SourceFile(Source source, const std::string& backup)
    {
        switch (source) {
        case Source::Backup: return backup;
        case Source::Missing: return files.File("no-such.bak");
        case Source::Text: return files.WriteFile("notes.bak", "These are my notes, not a database.\n");
        case Source::Damaged: {
            // The schema at the start of the file is whole, the last pages (tables) are not.
            std::string data = beacon::testing::ReadFile(backup);
            for (std::size_t i = data.size() - 3 * 4096; i < data.size(); ++i) data[i] = static_cast<char>(0xA5);
            return files.WriteFile("damaged.bak", data);
        }
        case Source::ShortTable:
            return Spoiled(backup, "DROP TABLE CUSTOM_UNIT; CREATE TABLE CUSTOM_UNIT (CustomUnitRecordID INTEGER "
                                   "PRIMARY KEY AUTOINCREMENT, MeasCategoryId SMALLINT, CustomUnitId SMALLINT);");
        case Source::ColumnType:
            return Spoiled(backup, "DROP TABLE CUSTOM_UNIT; CREATE TABLE CUSTOM_UNIT (CustomUnitRecordID INTEGER "
                                   "PRIMARY KEY AUTOINCREMENT, MeasCategoryId SMALLINT, CustomUnitId SMALLINT, "
                                   "UnitName VARCHAR(20) COLLATE NOCASE, UnitAbbr VARCHAR(4) COLLATE NOCASE, "
                                   "GramsPerUnit TEXT);");
        case Source::MissingIndex: return Spoiled(backup, "DROP INDEX PUMP_Patient;");
        case Source::IndexCollation:
            return Spoiled(backup, "DROP INDEX PUMP_Patient; "
                                   "CREATE INDEX PUMP_Patient ON PUMP (InternalPatientID COLLATE NOCASE);");
        case Source::NoInfoRow: return Spoiled(backup, "DELETE FROM DATABASE_INFO;");
        case Source::Trigger:
            return Spoiled(backup, "CREATE TRIGGER PHYSICIAN_Wipe AFTER INSERT ON PHYSICIAN "
                                   "BEGIN DELETE FROM PHYSICIAN; END;");
        case Source::Foreign: {
            const std::string path = files.File("other.db");
            platform::db::createDatabase(path);
            auto other = platform::db::Connection::create();
            other->open(path);
            other->execute("CREATE TABLE RECIPES (Name TEXT)");
            return path;
        }
        }
        return {};
    }
};

TEST_P(RestoreFailures, LeaveTheDatabaseInUseInPlaceAndOpen)
{
    const RestoreFailure& c = GetParam();
    const std::string source = SourceFile(c.source, BackupThenChange());
    const DWORD keyBefore = key;
    failures = c.callbackFailures;
    std::optional<platform::sys::ScopedFileFault> fault;
    if (c.fromEnding)
        fault.emplace([&](FileOperation operation, const std::string& from, const std::string&) {
            const std::string ending = c.fromEnding;
            const bool match = operation == c.operation && from.size() >= ending.size() &&
                               from.compare(from.size() - ending.size(), ending.size(), ending) == 0;
            return match ? c.error : ERROR_SUCCESS;
        });

    EXPECT_EQ(Restore(source), c.result);
    fault.reset();
    if (c.logLine) {
        EXPECT_NE(ErrorLog().find(c.logLine), std::string::npos) << ErrorLog();
    }
    EXPECT_NE(key, 0u);
    EXPECT_EQ(key != keyBefore, c.reopened);
    EXPECT_EQ(reinitialized, c.reopened ? c.callbackFailures + 1 : 0);
    EXPECT_EQ(StoredNames(), Names{"Current"});
    EXPECT_EQ(NamesIn(Create<IPhysicians>(CLSID_CoOrviaData)), Names{"Current"});
    ExpectNothingLeftBeside();

    // The program's recovery: nothing to put back, the database stays in use.
    EXPECT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Current"});
}

const RestoreFailure c_restoreFailures[] = {
    {"MissingFile", Source::Missing, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "\tError = 2 - (Win32 error value returned from CopyFile() function)\t"
     "Error in copying file in CDatabaseRestore::Restore()\n",
     false},
    {"NotADatabase", Source::Text, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "\tE_ODT_FILE_ERR\tError in checking the file to restore in CDatabaseRestore::Restore(): the file is no "
     "database of this program",
     false},
    {"DamagedDatabase", Source::Damaged, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "\tE_ODT_FILE_ERR\tError in checking the file to restore in CDatabaseRestore::Restore(): the file is damaged",
     false},
    {"AnotherProgramsDatabase", Source::Foreign, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "the file holds no tables of this program", false},
    {"TableWithoutSomeColumns", Source::ShortTable, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "Error in checking the file to restore in CDatabaseRestore::Restore(): column 4 of the table CUSTOM_UNIT is "
     "missing (UnitName VARCHAR(20) 0 NULL 0)",
     false},
    {"ColumnOfAnotherType", Source::ColumnType, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "column 6 of the table CUSTOM_UNIT is (GramsPerUnit TEXT 0 NULL 0) where this program has (GramsPerUnit DOUBLE "
     "0 NULL 0)",
     false},
    {"IndexMissing", Source::MissingIndex, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "the table PUMP lacks its index (PUMP_Patient 0 0 InternalPatientID BINARY 0)", false},
    {"IndexComparingOtherwise", Source::IndexCollation, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "the table PUMP lacks its index (PUMP_Patient 0 0 InternalPatientID BINARY 0)", false},
    {"NoDatabaseInfoRow", Source::NoInfoRow, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "the table DATABASE_INFO holds no row", false},
    {"TriggerThatDeletesRows", Source::Trigger, FileOperation::Copy, nullptr, 0, 0, E_ODT_FILE_ERR,
     "the file has a trigger this program does not make (PHYSICIAN_Wipe on PHYSICIAN)", false},
    {"DiskFullOnTheCopy", Source::Backup, FileOperation::Copy, "", ERROR_DISK_FULL, 0, E_ODT_DISK_FULL,
     "\tError = 112 - (Win32 error value returned from CopyFile() function)\t"
     "Error in copying file in CDatabaseRestore::Restore()\n",
     false},
    {"RenamingTheDatabaseRefused", Source::Backup, FileOperation::Move, "/Beacon.db", ERROR_ACCESS_DENIED, 0,
     E_ODT_ACCESS_DENIED,
     "\tError = 5 - (Win32 error value returned from MoveFile() function)\t"
     "Error in renaming current database file in CDatabaseRestore::Restore()\n",
     true},
    {"CopyCannotTakeItsPlace", Source::Backup, FileOperation::Move, ".restore", ERROR_SHARING_VIOLATION, 0,
     E_ODT_FILE_ERR,
     "\tError = 32 - (Win32 error value returned from MoveFile() function)\t"
     "Error in copying file in CDatabaseRestore::Restore()\n",
     true},
    {"StoresCannotTakeItUp", Source::Backup, FileOperation::Copy, nullptr, 0, 1, E_FAIL, nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Restore, RestoreFailures, ::testing::ValuesIn(c_restoreFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupRestoreTest, WhenEvenPuttingBackFailsRevertBringsThePreviousDatabaseBack)
{
    const std::string backup = BackupThenChange();
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from, const std::string&) {
            const bool intoPlace = operation == FileOperation::Move && from != database;
            return intoPlace ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
        });
        EXPECT_EQ(Restore(backup), E_ODT_FILE_ERR);
    }
    EXPECT_NE(ErrorLog().find("Error in restoring initial database file in CDatabaseRestore::Restore()"),
              std::string::npos);
    // Closed, with the previous database kept aside.
    EXPECT_EQ(key, 0u);
    EXPECT_TRUE(platform::sys::FileExists(kept));
    ASSERT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(StoredNames(), Names{"Current"});
    ExpectNothingLeftBeside();
}

// Reopening after a failed step can fail too: that is logged, never dropped,
// and the program's own recovery (revert) still brings the database back.
TEST_F(BackupRestoreTest, AFailedReopenAfterAFailedRestoreIsLogged)
{
    const std::string backup = BackupThenChange();
    failures = 2; // the restored database and the one put back are both refused by the stores
    EXPECT_EQ(Restore(backup), E_FAIL);
    EXPECT_EQ(reinitialized, 2);
    EXPECT_NE(ErrorLog().find("\t0x80004005\tError in reopening database file in CDatabaseRestore::Restore()\n"),
              std::string::npos)
        << ErrorLog();
    ASSERT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Current"});
    ExpectNothingLeftBeside();
}

TEST_F(BackupRestoreTest, AFailedReopenAfterAFailedRevertIsLogged)
{
    ASSERT_EQ(Restore(BackupThenChange()), S_OK);
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from, const std::string&) {
            return operation == FileOperation::Move && from == kept ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
        });
        failures = 1;
        EXPECT_EQ(restore->RevertDatabase(), E_ODT_ACCESS_DENIED);
    }
    EXPECT_NE(ErrorLog().find("\t0x80004005\tError in reopening database file in CDatabaseRestore::Revert()\n"),
              std::string::npos)
        << ErrorLog();
    ASSERT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Current"});
}

TEST_F(BackupRestoreTest, ADatabaseKeptAsideByAnUnfinishedRestoreOutlivesTheObject)
{
    const std::string backup = BackupThenChange();
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from, const std::string&) {
            return operation == FileOperation::Move && from != database ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
        });
        EXPECT_EQ(Restore(backup), E_ODT_FILE_ERR);
    }
    restore = nullptr;
    ASSERT_TRUE(platform::sys::FileExists(kept));
    auto previous = platform::db::Connection::create();
    previous->open(kept);
    auto rows = platform::db::Recordset::create();
    rows->open("SELECT LastName FROM PHYSICIAN", previous, platform::db::CursorType::Static,
               platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value(0).toText(), "Current");
}

TEST_F(BackupRestoreTest, AFailedRevertKeepsTheRestoredDatabaseInUse)
{
    ASSERT_EQ(Restore(BackupThenChange()), S_OK);
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from, const std::string&) {
            return operation == FileOperation::Move && from == kept ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
        });
        EXPECT_EQ(restore->RevertDatabase(), E_ODT_ACCESS_DENIED);
    }
    EXPECT_NE(ErrorLog().find("\tError = 5 - (Win32 error value returned from MoveFile() function)\t"
                              "Error in restoring initial database file in CDatabaseRestore::Revert()\n"),
              std::string::npos)
        << ErrorLog();
    EXPECT_NE(key, 0u);
    EXPECT_EQ(StoredNames(), Names{"Backed up"});
    ASSERT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Current"});
    ExpectNothingLeftBeside();
}

// A revert after a restore told done, whose marker or folder is not made
// last: what it tells is the database in use, a save after it is told done,
// and the next start opens that database with the save in it, and removes
// the database kept from before. One that cannot know where the marker
// stands says so and leaves the database closed, until a revert completes.
enum class RevertFault {
    MarkerFlushFailsOnce,        // the flush of the marker's stage byte (an I/O error)
    MarkerFlushAndEveryCallAfter, // from that flush on (a full disk)
    FolderSyncAfterTheMove,      // the sync of the folder the kept database moved back into
    ReopenReadFailsOnce,         // the first read of the database put back (a share that did not answer once)
    ReopenReadFailsTwice,        // its first two reads (a share that reconnects)
    ReopenReadFailsThrice,       // its first three reads
};

// How many reads of the database put back fail.
int ReopenReadsFailing(RevertFault fault)
{
    switch (fault) {
    case RevertFault::ReopenReadFailsOnce: return 1;
    case RevertFault::ReopenReadFailsTwice: return 2;
    case RevertFault::ReopenReadFailsThrice: return 3;
    case RevertFault::MarkerFlushFailsOnce:
    case RevertFault::MarkerFlushAndEveryCallAfter:
    case RevertFault::FolderSyncAfterTheMove: return 0;
    }
    return 0;
}

struct RevertFaultCase {
    const char* name;
    RevertFault fault;
    HRESULT told;
    const char* inUse; // null: left closed
};

void PrintTo(const RevertFaultCase& c, std::ostream* os) { *os << c.name; }

class RevertFaults : public BackupRestoreTest, public ::testing::WithParamInterface<RevertFaultCase> {};

TEST_P(RevertFaults, TellTheDatabaseTheNextStartOpens)
{
    const RevertFaultCase& c = GetParam();
    ASSERT_EQ(Restore(BackupThenChange()), S_OK);
    const std::string marker = database + ".replacing";
    int markerWrites = 0, folderSyncs = 0, readsFailed = 0;
    bool failing = false, movedBack = false;
    const int readsFailing = ReopenReadsFailing(c.fault);
    if (readsFailing > 0) beacon::testing::UseFaultableDatabaseFiles();
    {
        const beacon::testing::ScopedDatabaseRead read([&](const std::string& path) {
            if (!movedBack || readsFailed == readsFailing || path != database) return false;
            ++readsFailed;
            return true;
        });
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from,
                                                 const std::string&) -> DWORD {
            movedBack = movedBack || (operation == FileOperation::Move && from == kept);
            // The marker's write asks twice: before the byte and before its flush.
            const bool markerFlush = operation == FileOperation::Write && from == marker && ++markerWrites == 2;
            switch (c.fault) {
            case RevertFault::MarkerFlushFailsOnce: return markerFlush ? ERROR_GEN_FAILURE : ERROR_SUCCESS;
            case RevertFault::MarkerFlushAndEveryCallAfter:
                failing = failing || markerFlush;
                return failing ? ERROR_DISK_FULL : ERROR_SUCCESS;
            case RevertFault::FolderSyncAfterTheMove:
                return operation == FileOperation::SyncFolder && ++folderSyncs == 1 ? ERROR_GEN_FAILURE
                                                                                     : ERROR_SUCCESS;
            case RevertFault::ReopenReadFailsOnce:
            case RevertFault::ReopenReadFailsTwice:
            case RevertFault::ReopenReadFailsThrice: return ERROR_SUCCESS;
            }
            return ERROR_SUCCESS;
        });
        EXPECT_EQ(restore->RevertDatabase(), c.told) << ErrorLog();
        EXPECT_EQ(readsFailed, readsFailing);
    }
    Names inUse;
    if (c.inUse) {
        ASSERT_NE(key, 0u);
        EXPECT_EQ(StoredNames(), Names{c.inUse});
        Add(mainStore.As<IPhysicians>(), "Saved");
        inUse = {c.inUse, "Saved"};
    } else {
        EXPECT_EQ(key, 0u);
        EXPECT_NE(ErrorLog().find("back is not known; the database stays closed"), std::string::npos) << ErrorLog();
        // Once the disk has room again, a revert completes it.
        ASSERT_EQ(restore->RevertDatabase(), S_OK);
        EXPECT_EQ(StoredNames(), Names{"Current"});
        Add(mainStore.As<IPhysicians>(), "Saved");
        inUse = {"Current", "Saved"};
    }
    // The program ends and starts again.
    restore = nullptr;
    if (key != 0) installation.Broker()->Close(key);
    key = 0;
    ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
    ASSERT_EQ(mainStore->Initialize(key), S_OK);
    EXPECT_EQ(StoredNames(), inUse);
    EXPECT_EQ(LeftBeside(), Names{});
    // The database kept from before, no revert's any more, goes at that start.
    NewRestoreObject();
    EXPECT_FALSE(platform::sys::FileExists(kept));
}

const RevertFaultCase c_revertFaults[] = {
    {"MarkerFlushFailsOnce", RevertFault::MarkerFlushFailsOnce, E_ODT_FILE_ERR, "Backed up"},
    {"MarkerFlushAndEveryCallAfterFail", RevertFault::MarkerFlushAndEveryCallAfter, E_ODT_DISK_FULL, nullptr},
    {"FolderSyncAfterTheMoveFails", RevertFault::FolderSyncAfterTheMove, S_OK, "Current"},
    {"ReopenReadFailsOnce", RevertFault::ReopenReadFailsOnce, S_OK, "Current"},
    {"ReopenReadFailsTwice", RevertFault::ReopenReadFailsTwice, S_OK, "Current"},
    {"ReopenReadFailsThrice", RevertFault::ReopenReadFailsThrice, S_OK, "Current"},
};

INSTANTIATE_TEST_SUITE_P(Reverts, RevertFaults, ::testing::ValuesIn(c_revertFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupRestoreTest, RevertWithoutARestoreOpensWhatIsClosed)
{
    Add(mainStore.As<IPhysicians>(), "Current");
    const DWORD keyBefore = key;
    EXPECT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_EQ(key, keyBefore);
    EXPECT_EQ(reinitialized, 1);

    ASSERT_EQ(installation.Broker()->Close(key), S_OK);
    key = 0;
    EXPECT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(reinitialized, 2);
    EXPECT_EQ(StoredNames(), Names{"Current"});
}

TEST_F(BackupRestoreTest, WithoutTheProgramsKeyAndCallbackNothingIsTouched)
{
    const std::string backup = BackupThenChange();
    EXPECT_EQ(restore.As<VELDBACCESSLib::IBkupRstorInit>()->Initialize(nullptr), E_POINTER);
    VELDBACCESSLib::_S_DB_RESTORE_APP_INFO none{nullptr, nullptr};
    ASSERT_EQ(restore.As<VELDBACCESSLib::IBkupRstorInit>()->Initialize(&none), S_OK);
    EXPECT_EQ(Restore(backup), E_UNEXPECTED);
    EXPECT_EQ(restore->RevertDatabase(), E_UNEXPECTED);
    EXPECT_EQ(StoredNames(), Names{"Current"});
    ExpectNothingLeftBeside();
}

TEST_F(BackupRestoreTest, WithoutTheDatabasesPathFromTheBrokerNothingIsTouched)
{
    const std::string backup = BackupThenChange();
    installation.DeleteDatabaseValue("Path");
    const DWORD keyBefore = key;
    const struct {
        const char* name;
        HRESULT result;
    } cases[] = {
        {"backup", Backup(files.File("another.bak"))},
        {"restore", Restore(backup)},
        {"revert", restore->RevertDatabase()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, E_ADO_COULD_NOT_CONNECT) << c.name;
    EXPECT_NE(ErrorLog().find("E_ADO_COULD_NOT_CONNECT\tUnable to get database path from Registry.\n"),
              std::string::npos);
    EXPECT_FALSE(platform::sys::FileExists(files.File("another.bak")));
    EXPECT_EQ(key, keyBefore);
    EXPECT_EQ(reinitialized, 0);
    EXPECT_EQ(StoredNames(), Names{"Current"});
    ExpectNothingLeftBeside();
}

TEST_F(BackupRestoreTest, FileDialogTextsNeedTheObjectsLanguage)
{
    using Method = std::function<HRESULT(BSTR*, BSTR*)>;
    const Method methods[] = {
        [&](BSTR* e, BSTR* d) { return restore.As<IBackup>()->GetBackupFilterFileInfo(e, d); },
        [&](BSTR* e, BSTR* d) { return restore->GetRestoreFilterFileInfo(e, d); },
    };
    for (const Method& method : methods) {
        Bstr extension, description;
        EXPECT_EQ(method(nullptr, description.GetAddress()), E_POINTER);
        EXPECT_EQ(method(extension.GetAddress(), nullptr), E_POINTER);
        EXPECT_EQ(method(extension.GetAddress(), description.GetAddress()), E_UNEXPECTED);
        EXPECT_EQ(extension.Get(), nullptr);
        EXPECT_EQ(description.Get(), nullptr);
    }
    ASSERT_EQ(restore.As<ILocale>()->SetLocale(1033), S_OK);
    for (const Method& method : methods) {
        Bstr extension, description;
        ASSERT_EQ(method(extension.GetAddress(), description.GetAddress()), S_OK);
        EXPECT_EQ(extension.ToUtf8(), "bak");
        EXPECT_EQ(description.ToUtf8(), "Beacon Backup Files");
    }
}

// Another program on the database (a process of its own: the engine's locks
// are per process) while the database is backed up, restored or reverted.
// Each either lands whole, so that the program and a fresh reader outside
// it find exactly the rows it should give, or is refused as a move of a
// file in use and leaves the database as it was and usable.
enum class Hold {
    Read,          // a read transaction held open
    WriteLock,     // BEGIN IMMEDIATE with a change not committed
    WriteAheadLog, // switched to a write-ahead log, a physician added there, kept open
    HotJournal,    // a writer killed part way through writing its change into the file
};

enum class Step { Backup, Restore, Revert };

struct HeldCase {
    const char* name;
    Hold hold;
    Step step;
    bool lands;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

// The last names in a database file as a fresh handle of its own reads them.
Names NamesInFile(const std::string& path)
{
    sqlite3* db = nullptr;
    Names names;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(
            db, "SELECT LastName FROM PHYSICIAN ORDER BY LastName COLLATE BINARY",
            [](void* out, int, char** values, char**) {
                static_cast<Names*>(out)->push_back(values[0] ? values[0] : "");
                return 0;
            },
            &names, nullptr) != SQLITE_OK)
        names = {std::string("error: ") + sqlite3_errmsg(db)};
    sqlite3_close(db);
    return names;
}

class HeldDatabase : public BackupRestoreTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    // Another program takes hold of the database in the way given; what it
    // has committed is then in `committed`.
    void TakeHold(Hold hold, Names& committed)
    {
        switch (hold) {
        case Hold::Read:
        case Hold::WriteLock:
        case Hold::WriteAheadLog:
            other.emplace(database);
            ASSERT_EQ((*other)(hold == Hold::Read ? "sql BEGIN; SELECT count(*) FROM PHYSICIAN;"
                               : hold == Hold::WriteLock
                                   ? "sql BEGIN IMMEDIATE; UPDATE PHYSICIAN SET LastName = 'Uncommitted';"
                                   : "sql PRAGMA journal_mode = WAL; INSERT INTO PHYSICIAN (Title, "
                                     "FirstName, LastName) VALUES ('', 'Bo', 'Other');"),
                      "ok");
            if (hold != Hold::WriteAheadLog) break;
            ASSERT_TRUE(platform::sys::FileExists(database + "-wal"));
            committed.push_back("Other");
            std::sort(committed.begin(), committed.end());
            break;
        case Hold::HotJournal: {
            // A small cache: the change is written into the file before it commits.
            beacon::testing::OtherDatabaseProgram writer(database);
            ASSERT_EQ(writer("sql PRAGMA cache_size = 10; BEGIN; UPDATE PHYSICIAN SET LastName = 'Torn'; "
                             "CREATE TABLE filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                             "FROM n WHERE i < 300) SELECT zeroblob(2000) AS b FROM n;"),
                      "ok");
            writer("die");
            ASSERT_TRUE(platform::sys::FileExists(database + "-journal"));
            ASSERT_NE(beacon::testing::ReadFile(database).find("Torn"), std::string::npos);
            break;
        }
        }
    }
    // The other program lets go: what it had not committed is rolled back.
    void LetGo(Hold hold)
    {
        if (other && (hold == Hold::Read || hold == Hold::WriteLock)) {
            EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
        }
        other.reset();
    }
    std::string Companions()
    {
        std::string found;
        for (const auto& companion : platform::db::companionFiles(database))
            if (platform::sys::FileExists(companion.string())) found += companion.filename().string() + " ";
        return found;
    }

    std::optional<beacon::testing::OtherDatabaseProgram> other;
};

TEST_P(HeldDatabase, LandsWholeOrIsRefusedAndChangesNothing)
{
    const HeldCase& c = GetParam();
    const std::string backup = BackupThenChange(); // the backup holds "Backed up", the database "Current"
    if (c.step == Step::Revert) {
        ASSERT_EQ(Restore(backup), S_OK);
    }
    Names committed = StoredNames();
    TakeHold(c.hold, committed);
    const std::string target = files.File("Another.bak");

    HRESULT result = E_UNEXPECTED;
    switch (c.step) {
    case Step::Backup: result = Backup(target); break;
    case Step::Restore: result = Restore(backup); break;
    case Step::Revert: result = restore->RevertDatabase(); break;
    }
    Names expected = committed;
    if (c.lands) {
        ASSERT_EQ(result, S_OK);
        if (c.step == Step::Restore) expected = Names{"Backed up"};
        if (c.step == Step::Revert) expected = Names{"Current"};
        if (c.step == Step::Backup) {
            EXPECT_EQ(NamesInFile(target), committed);
        }
    } else {
        EXPECT_EQ(result, E_ODT_FILE_ERR);
        EXPECT_NE(
            ErrorLog().find(std::string("\tError = 32 - (Win32 error value returned from MoveFile() function)\t") +
                            (c.step == Step::Restore
                                 ? "Error in renaming current database file in CDatabaseRestore::Restore()"
                                 : "Error in restoring initial database file in CDatabaseRestore::Revert()")),
            std::string::npos)
            << ErrorLog();
    }
    EXPECT_NE(key, 0u);
    EXPECT_EQ(StoredNames(), expected);
    EXPECT_EQ(NamesInFile(database), expected);
    LetGo(c.hold);
    EXPECT_EQ(NamesInFile(database), expected);

    // The database in use takes the next save, and a fresh reader finds it.
    Add(mainStore.As<IPhysicians>(), "Later");
    expected.push_back("Later");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(StoredNames(), expected);
    EXPECT_EQ(NamesInFile(database), expected);
    // A database moved into place stands alone (a refused step leaves the other program's log as it was).
    if (c.lands && c.step != Step::Backup) {
        EXPECT_EQ(Companions(), "");
    }
    EXPECT_FALSE(platform::sys::FileExists(database + ".restore"));
    // The marker stays only while it names a database kept for a revert.
    EXPECT_EQ(platform::sys::FileExists(database + ".replacing"), platform::sys::FileExists(kept));
}

const HeldCase c_heldCases[] = {
    {"BackupBesideARead", Hold::Read, Step::Backup, true},
    {"BackupBesideAWriteLock", Hold::WriteLock, Step::Backup, true},
    {"BackupOfAWriteAheadLog", Hold::WriteAheadLog, Step::Backup, true},
    {"BackupAfterAKilledWriter", Hold::HotJournal, Step::Backup, true},
    {"RestoreWhileARead", Hold::Read, Step::Restore, false},
    {"RestoreWhileAWriteLock", Hold::WriteLock, Step::Restore, false},
    {"RestoreWhileAWriteAheadLog", Hold::WriteAheadLog, Step::Restore, false},
    {"RestoreAfterAKilledWriter", Hold::HotJournal, Step::Restore, true},
    {"RevertWhileARead", Hold::Read, Step::Revert, false},
    {"RevertWhileAWriteLock", Hold::WriteLock, Step::Revert, false},
    {"RevertWhileAWriteAheadLog", Hold::WriteAheadLog, Step::Revert, false},
    {"RevertAfterAKilledWriter", Hold::HotJournal, Step::Revert, true},
};

INSTANTIATE_TEST_SUITE_P(Held, HeldDatabase, ::testing::ValuesIn(c_heldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A restore refused while another program keeps the database in a
// write-ahead log lands once that program has ended: the program and a
// fresh reader find the backup's rows alone, and the log is gone with it.
TEST_F(BackupRestoreTest, ARestoreRefusedWhileAnotherProgramHoldsTheDatabaseLandsAfterIt)
{
    auto physicians = mainStore.As<IPhysicians>();
    Add(physicians, "BackedUp");
    const std::string backup = files.File("Beacon.bak");
    ASSERT_EQ(Backup(backup), S_OK);
    Add(physicians, "Added");
    {
        beacon::testing::OtherDatabaseProgram other(database);
        ASSERT_EQ(other("sql PRAGMA journal_mode = WAL; UPDATE PHYSICIAN SET LastName = 'Updated' "
                        "WHERE rowid = (SELECT max(rowid) FROM PHYSICIAN);"),
                  "ok");
        EXPECT_EQ(Restore(backup), E_ODT_FILE_ERR);
        EXPECT_EQ(StoredNames(), (Names{"BackedUp", "Updated"}));
        Add(physicians, "Written");
        EXPECT_EQ(other("sql SELECT 1"), "ok");
    }
    EXPECT_EQ(NamesInFile(database), (Names{"BackedUp", "Updated", "Written"}));
    ASSERT_EQ(Restore(backup), S_OK);
    EXPECT_EQ(StoredNames(), Names{"BackedUp"});
    EXPECT_EQ(NamesInFile(database), Names{"BackedUp"});
    EXPECT_FALSE(platform::sys::FileExists(database + "-wal"));
    ASSERT_EQ(restore->RevertDatabase(), S_OK);
    EXPECT_EQ(StoredNames(), (Names{"BackedUp", "Updated", "Written"}));
}

// The file moves of a restore and of its revert fail in turn. What the
// caller is told matches what a fresh reader finds in the database file:
// the step's rows after a success, the rows in use before after a failure,
// and where even putting the previous database back failed, the program is
// told the database is closed and its recovery (revert) brings those rows
// back. No rows are lost, and the next save lands.
struct MoveFault {
    const char* name;
    Step step;
    unsigned failing; // bit n: the n-th move (from 1) fails
    DWORD error;
    int callbackFailures;
    HRESULT told;
};

void PrintTo(const MoveFault& c, std::ostream* os) { *os << c.name; }

class MoveFaults : public BackupRestoreTest, public ::testing::WithParamInterface<MoveFault> {};

TEST_P(MoveFaults, WhatTheCallerIsToldIsWhatAFreshReaderFinds)
{
    const MoveFault& c = GetParam();
    const std::string backup = BackupThenChange();
    if (c.step == Step::Revert) {
        ASSERT_EQ(Restore(backup), S_OK);
    }
    const Names before = StoredNames(), after = c.step == Step::Restore ? Names{"Backed up"} : Names{"Current"};
    int moves = 0;
    failures = c.callbackFailures;
    HRESULT told = E_UNEXPECTED;
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string&, const std::string&) {
            if (operation != FileOperation::Move) return ERROR_SUCCESS;
            return (c.failing >> ++moves) & 1u ? c.error : ERROR_SUCCESS;
        });
        told = c.step == Step::Restore ? Restore(backup) : restore->RevertDatabase();
    }
    EXPECT_EQ(told, c.told);
    if (key == 0) {
        // Told that the database is closed: the program's recovery puts the previous one back.
        EXPECT_TRUE(FAILED(told));
        EXPECT_TRUE(platform::sys::FileExists(kept));
        ASSERT_EQ(restore->RevertDatabase(), S_OK);
    }
    Names expected = SUCCEEDED(told) ? after : before;
    EXPECT_EQ(StoredNames(), expected);
    EXPECT_EQ(NamesInFile(database), expected);
    Add(mainStore.As<IPhysicians>(), "Later");
    expected.push_back("Later");
    EXPECT_EQ(NamesInFile(database), expected);
    // The other rows are still at hand: kept aside after a restore, gone with a revert.
    if (c.step == Step::Restore && SUCCEEDED(told)) {
        EXPECT_EQ(NamesInFile(kept), Names{"Current"});
    }
    if (c.step == Step::Revert && FAILED(told)) {
        EXPECT_EQ(NamesInFile(kept), Names{"Current"});
    }
}

const MoveFault c_moveFaults[] = {
    {"RestoreKeepingTheDatabaseAside", Step::Restore, 1u << 1, ERROR_ACCESS_DENIED, 0, E_ODT_ACCESS_DENIED},
    {"RestoreMovingTheCopyIntoPlace", Step::Restore, 1u << 2, ERROR_DISK_FULL, 0, E_ODT_DISK_FULL},
    {"RestoreMovingTheCopyAndPuttingBack", Step::Restore, 1u << 2 | 1u << 3, ERROR_SHARING_VIOLATION, 0,
     E_ODT_FILE_ERR},
    {"RestorePuttingBackAfterTheStoresRefused", Step::Restore, 1u << 3, ERROR_ACCESS_DENIED, 1, E_FAIL},
    {"RestoreWithNoMoveFailing", Step::Restore, 1u << 4, ERROR_ACCESS_DENIED, 0, S_OK},
    {"RevertPuttingBack", Step::Revert, 1u << 1, ERROR_SHARING_VIOLATION, 0, E_ODT_FILE_ERR},
    {"RevertWithNoMoveFailing", Step::Revert, 1u << 2, ERROR_DISK_FULL, 0, S_OK},
};

INSTANTIATE_TEST_SUITE_P(Moves, MoveFaults, ::testing::ValuesIn(c_moveFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Every file call of a restore and of its revert (the copy, the moves, the
// deletes, the marker's write and the database engine's writes, flushes and
// deletes; those on the check's reference database are one step, failed once)
// fails in turn, as a full disk or a failing medium, with the program's own
// recovery after a failed restore (it reverts), or the program is cut there:
// that call and every later one change nothing, which is what a power cut
// leaves once each move is synced before the next step. A program left
// open goes on with the database it was told is in use and saves; then it
// ends, starts afresh as far as opening the database, and saves. The
// database is there and whole and holds the rows before the step or the
// rows it gave, as told, with the save told done; the rows before a restore
// that was not completed are kept; nothing the step made is left beside the
// database. A step that cannot know which database the next start opens
// says so and leaves the database closed.
// MountedAnew: the share is mounted anew at the same place (its files then
// have new numbers), and its client refuses the unlock of a handle opened
// before.
enum class Injury { DiskFull, BrokenMedium, Cut, MountedAnew };

struct CallFault {
    const char* name;
    Step step;
    Injury injury;
};

void PrintTo(const CallFault& c, std::ostream* os) { *os << c.name; }

// The engine's file calls go through the file seam too.
class FaultableFilesTest : public BackupRestoreTest {
protected:
    void SetUp() override
    {
        beacon::testing::UseFaultableDatabaseFiles();
        BackupRestoreTest::SetUp();
    }
};

// A step run again and again on the same database, and the program's
// start after it.
class StepAgainTest : public FaultableFilesTest {
protected:
    // The database holds "Current" alone, and nothing else lies beside it;
    // before a revert, the backup is restored.
    void ResetDatabase(const std::string& backup, Step step)
    {
        auto physicians = mainStore.As<IPhysicians>();
        if (StoredNames() != Names{"Current"}) {
            _S_PHYSICIAN_INFO* all = nullptr;
            std::int16_t count = 0;
            ASSERT_EQ(physicians->GetAllPhysicians(&all, &count), S_OK);
            std::vector<std::uint32_t> ids;
            for (std::int16_t n = 0; n < count; ++n) {
                ids.push_back(all[n].orvyPhysicianID);
                for (BSTR text : {all[n].pszTitle, all[n].pszFirstName, all[n].pszLastName, all[n].pszAddrLine1,
                                  all[n].pszAddrLine2, all[n].pszCity, all[n].pszStateOrProv, all[n].pszPostalCode,
                                  all[n].pszPhone, all[n].pszEmergPhone, all[n].pszFax, all[n].pszEmail})
                    SysFreeString(text);
            }
            CoTaskMemFree(all);
            for (std::uint32_t id : ids) EXPECT_EQ(physicians->DeletePhysician(id), S_OK);
            Add(physicians, "Current");
        }
        ASSERT_EQ(StoredNames(), Names{"Current"});
        std::filesystem::remove(kept);
        if (step == Step::Revert) {
            ASSERT_EQ(Restore(backup), S_OK);
        }
    }

    // The program goes on with the database it was told is in use (`after`
    // the step where it was told done, else `before`): it is open, holds
    // that, and a save lands in it. What it holds then.
    Names SaveIntoTheDatabaseToldInUse(HRESULT told, const Names& before, const Names& after)
    {
        [&] { ASSERT_NE(key, 0u) << std::hex << told << ErrorLog(); }();
        if (HasFatalFailure()) return {};
        Names saved = SUCCEEDED(told) ? after : before;
        EXPECT_EQ(StoredNames(), saved) << std::hex << told << ErrorLog();
        Add(mainStore.As<IPhysicians>(), "Saved");
        saved.push_back("Saved");
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(NamesInFile(database), saved) << std::hex << told << ErrorLog();
        return saved;
    }

    // The program ends (its restore object with it) and starts again as far
    // as opening the database; its system data object takes the new key.
    void EndAndStartAgain(bool cut)
    {
        restore = nullptr; // a cut program's objects change nothing on disk: every call fails
        if (key != 0) installation.Broker()->Close(key);
        key = 0;
        if (cut) platform::sys::SetFileFault({});
        ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
        ASSERT_EQ(mainStore->Initialize(key), S_OK);
        NewRestoreObject();
    }
};

class CallFaults : public StepAgainTest, public ::testing::WithParamInterface<CallFault> {
protected:
    using StepAgainTest::ResetDatabase;
    void ResetDatabase(const std::string& backup) { ResetDatabase(backup, GetParam().step); }
};

TEST_P(CallFaults, LeaveTheRowsBeforeOrTheRowsGivenAsToldAndNothingBeside)
{
    const CallFault& c = GetParam();
    const std::string backup = BackupThenChange();
    const Names current{"Current"}, backedUp{"Backed up"};
    const Names before = c.step == Step::Restore ? current : backedUp;
    const Names after = c.step == Step::Restore ? backedUp : current;
    const DWORD error = c.injury == Injury::DiskFull ? ERROR_DISK_FULL : platform::sys::Win32ErrorFromErrno(EIO);
    int runs = 0;
    for (int failing = 1;; ++failing) {
        SCOPED_TRACE("call " + std::to_string(failing));
        ResetDatabase(backup, c.step);
        if (HasFatalFailure()) return;
        int calls = 0;
        bool referenceCounted = false;
        const bool cut = c.injury == Injury::Cut;
        platform::sys::SetFileFault([&](FileOperation operation, const std::string& from,
                                        const std::string& to) -> DWORD {
            if (cut && calls >= failing) return error; // after a cut nothing lands
            if (from.find(".reference") != std::string::npos || to.find(".reference") != std::string::npos) {
                if (referenceCounted) return ERROR_SUCCESS;
                referenceCounted = true;
            }
            if (++calls != failing) return ERROR_SUCCESS;
            return error;
        });
        const std::size_t logFrom = ErrorLog().size();
        HRESULT told = c.step == Step::Restore ? Restore(backup) : restore->RevertDatabase();
        if (c.injury != Injury::Cut && FAILED(told) && c.step == Step::Restore) {
            // The program's recovery after a failed restore.
            restore->RevertDatabase();
        }
        const bool reached = calls >= failing;
        const bool keptAfterRevert = c.step == Step::Revert && FAILED(told);
        // Left open, the program goes on with the database it was told is
        // in use (the disk has room again, the medium works) and saves.
        const bool open = !cut && key != 0;
        Names inUse;
        if (open) {
            platform::sys::SetFileFault({});
            inUse = StoredNames();
            // The rows before a revert that did not complete stay kept
            // beside the database while the program runs.
            if (keptAfterRevert && inUse != after) {
                EXPECT_EQ(NamesInFile(kept), after);
            }
            Add(mainStore.As<IPhysicians>(), "Saved");
        }
        EndAndStartAgain(cut);
        platform::sys::SetFileFault({});
        if (HasFatalFailure()) return;
        if (!reached && !cut) {
            // No call left to fail: the step completed.
            EXPECT_EQ(told, S_OK);
        }
        EXPECT_EQ(Integrity(database), "ok");
        const Names found = NamesInFile(database);
        Names unsaved = found;
        std::erase(unsaved, "Saved");
        // A step that cannot know which database the next start opens says
        // so, and leaves the database closed: nothing is saved meanwhile.
        const bool notKnown = ErrorLog().find("is not known", logFrom) != std::string::npos;
        if (cut || (notKnown && !open)) {
            EXPECT_TRUE(found == before || found == after) << ::testing::PrintToString(found);
            if (SUCCEEDED(told)) {
                EXPECT_EQ(found, after);
            }
        } else {
            EXPECT_FALSE(notKnown) << ErrorLog().substr(logFrom);
            EXPECT_EQ(unsaved, SUCCEEDED(told) ? after : before) << std::hex << told;
            if (open) {
                // The database in use when the step returned, with its save.
                EXPECT_EQ(inUse, unsaved);
                EXPECT_NE(std::find(found.begin(), found.end(), "Saved"), found.end());
            }
        }
        EXPECT_EQ(StoredNames(), found);
        // No revert takes them any more: the start removes them.
        if (keptAfterRevert && unsaved != after) {
            EXPECT_FALSE(platform::sys::FileExists(kept));
        }
        EXPECT_EQ(LeftBeside(), Names{});
        // The next save lands.
        Add(mainStore.As<IPhysicians>(), "Later");
        Names later = found;
        later.push_back("Later");
        std::sort(later.begin(), later.end());
        EXPECT_EQ(NamesInFile(database), later);
        ++runs;
        if (!reached || HasFailure()) break;
    }
    EXPECT_GT(runs, 1);
    RecordProperty("runs", runs);
}

const CallFault c_callFaults[] = {
    {"RestoreOntoAFullDisk", Step::Restore, Injury::DiskFull},
    {"RestoreOnABrokenMedium", Step::Restore, Injury::BrokenMedium},
    {"RestoreCut", Step::Restore, Injury::Cut},
    {"RevertOntoAFullDisk", Step::Revert, Injury::DiskFull},
    {"RevertOnABrokenMedium", Step::Revert, Injury::BrokenMedium},
    {"RevertCut", Step::Revert, Injury::Cut},
};

INSTANTIATE_TEST_SUITE_P(Calls, CallFaults, ::testing::ValuesIn(c_callFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Each lock call the database engine makes on the database and its
// journal during a restore and during its revert (a lock taken, let down or
// looked at) fails in turn, once, as a share that drops answers it: what
// the caller is told is what a fresh reader finds, and the next save lands
// once.
struct LockCallFault {
    const char* name;
    Step step;
    int error;
};

void PrintTo(const LockCallFault& c, std::ostream* os) { *os << c.name; }

class LockCallFaults : public StepAgainTest, public ::testing::WithParamInterface<LockCallFault> {};

TEST_P(LockCallFaults, WhatTheCallerIsToldIsWhatAFreshReaderFinds)
{
    using beacon::testing::DatabaseCall;
    const LockCallFault& c = GetParam();
    const std::string backup = BackupThenChange();
    // As the engine names them.
    const std::string named = std::filesystem::canonical(database).string();
    bool struck = true;
    for (int nth = 1; struck; ++nth) {
        ASSERT_LT(nth, 200) << "the step never ended";
        SCOPED_TRACE("failing lock call " + std::to_string(nth));
        ResetDatabase(backup, c.step);
        if (HasFatalFailure()) return;
        const Names before = StoredNames();
        const Names after = c.step == Step::Restore ? Names{"Backed up"} : Names{"Current"};
        ASSERT_NE(before, after);
        int calls = 0;
        struck = false;
        std::string what;
        HRESULT told = E_UNEXPECTED;
        {
            const beacon::testing::ScopedDatabaseCallFault fault([&](DatabaseCall call, const std::string& file,
                                                                     int level) {
                const bool lockCall = call == DatabaseCall::Lock || call == DatabaseCall::Unlock ||
                                      call == DatabaseCall::CheckReservedLock;
                if (struck || !lockCall || (file != named && file != named + "-journal") || ++calls < nth) return 0;
                struck = true;
                what = std::string(beacon::testing::DatabaseCallName(call)) + "(" + std::to_string(level) + ") of " +
                       file.substr(named.size() - 9);
                return c.error;
            });
            told = c.step == Step::Restore ? Restore(backup) : restore->RevertDatabase();
        }
        if (key == 0) {
            // Told that the database is closed: the program's recovery puts the previous one back.
            EXPECT_TRUE(FAILED(told));
            ASSERT_EQ(restore->RevertDatabase(), S_OK);
        }
        SCOPED_TRACE(what);
        Names expected = SUCCEEDED(told) ? after : before;
        EXPECT_EQ(StoredNames(), expected) << std::hex << told;
        EXPECT_EQ(NamesInFile(database), expected) << std::hex << told;
        Add(mainStore.As<IPhysicians>(), "Later");
        expected.push_back("Later");
        EXPECT_EQ(NamesInFile(database), expected);
    }
}

const LockCallFault c_lockCallFaults[] = {
    {"RestoreEio", Step::Restore, EIO},
    {"RestoreEnolck", Step::Restore, ENOLCK},
    {"RevertEacces", Step::Revert, EACCES},
};

INSTANTIATE_TEST_SUITE_P(Locks, LockCallFaults, ::testing::ValuesIn(c_lockCallFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Each file call of a backup over an older one (the engine's writes, flushes
// and deletes of the copy and of its journal, the move into place) fails in
// turn or the program is cut there; then the program starts again and backs
// up once more. A run of page writes to one file is failed at its first
// write only; with BEACON_EVERY_PAGE_WRITE set (a longer sweep, run by hand:
// --gtest_filter='*BackupCallFaults*') at each. A failed backup leaves the older one as it was and nothing
// of its own in the user's folder (the copy's journal included, should the
// engine fail to delete it); a cut one leaves the older backup or a whole
// new one, and what it left beside goes with the next backup.
class BackupCallFaults : public CallFaults {};

TEST_P(BackupCallFaults, LeaveTheOlderBackupOrAWholeNewOneAndNothingBeside)
{
    const CallFault& c = GetParam();
    Add(mainStore.As<IPhysicians>(), "Kept");
    const std::string target = files.File("Beacon.bak");
    const DWORD error = c.injury == Injury::DiskFull ? ERROR_DISK_FULL : platform::sys::Win32ErrorFromErrno(EIO);
    const bool cut = c.injury == Injury::Cut;
    const bool everyPageWrite = std::getenv("BEACON_EVERY_PAGE_WRITE") != nullptr;
    const auto leftInFolder = [&] {
        Names left;
        for (const auto& entry : std::filesystem::directory_iterator(files.Path()))
            if (entry.path().filename() != "Beacon.bak") left.push_back(entry.path().filename().string());
        return left;
    };
    int runs = 0;
    for (int failing = 1;; ++failing) {
        SCOPED_TRACE("call " + std::to_string(failing));
        files.WriteFile("Beacon.bak", "an older backup");
        int calls = 0;
        std::pair<FileOperation, std::string> last{};
        bool folderSyncFailed = false;
        platform::sys::SetFileFault([&](FileOperation operation, const std::string& from, const std::string&) -> DWORD {
            if (from.find(files.Path()) != 0) return ERROR_SUCCESS; // only the backup's own files
            if (cut && calls >= failing) return error;
            // A run of the engine's page writes to one file is failed at its first.
            const bool again = last.first == operation && last.second == from;
            last = {operation, from};
            if (again && operation == FileOperation::Write && !everyPageWrite) return ERROR_SUCCESS;
            if (++calls != failing) return ERROR_SUCCESS;
            folderSyncFailed = operation == FileOperation::SyncFolder;
            return error;
        });
        const HRESULT told = Backup(target);
        const bool reached = calls >= failing;
        EndAndStartAgain(cut);
        platform::sys::SetFileFault({});
        if (HasFatalFailure()) return;
        const std::string older = beacon::testing::ReadFile(target);
        // A folder sync that fails after the move into place fails the
        // backup, which is then in place but not made last.
        if (SUCCEEDED(told) || ((cut || folderSyncFailed) && older != "an older backup")) {
            EXPECT_EQ(NamesInFile(target), Names{"Kept"});
            EXPECT_EQ(Integrity(target), "ok");
        } else {
            EXPECT_EQ(older, "an older backup");
        }
        if (!cut) {
            EXPECT_EQ(leftInFolder(), Names{});
        }
        EXPECT_EQ(NamesInFile(database), Names{"Kept"});
        // The next backup lands, and nothing is left beside it.
        EXPECT_EQ(Backup(target), S_OK);
        EXPECT_EQ(NamesInFile(target), Names{"Kept"});
        EXPECT_EQ(leftInFolder(), Names{});
        ++runs;
        if (!reached || HasFailure()) break;
    }
    EXPECT_GT(runs, 3);
    RecordProperty("runs", runs);
}

// The share's client drops its connection and reconnects by itself (a
// share mounted to reconnect) at each file call of a backup over an older
// one, of a restore and of its revert: every database file the program
// opened before answers with an I/O error from then on, while the files
// opened anew by their names answer and the holder record stays this
// program's. A step told done is whole (a backup's copy passes the engine's
// check and holds the one state saved), one told failed changes nothing
// stored; the program goes on with the database it was told is in use (a
// save and a backup land) and its Exit removes the record. The same where
// the share is mounted anew at that call. The tests' file layer lies under
// the program's in a process of the test's own.
struct FaultableFilesFirst {
    FaultableFilesFirst() { beacon::testing::UseFaultableDatabaseFiles(); }
};

class ShareReconnectedAt : private FaultableFilesFirst, public CallFaults {};

TEST_P(ShareReconnectedAt, EveryCallLeavesWhatWasToldAndTheProgramGoesOn)
{
    const Step step = GetParam().step;
    const bool mountedAnew = GetParam().injury == Injury::MountedAnew;
    beacon::testing::InFreshProcess([&] {
        const std::string backup = BackupThenChange();
        const std::string target = files.File("Copy.bak");
        const std::string later = files.File("Later.bak");
        const std::string record = platform::sys::DirectoryOf(database) + "/Beacon.lock.holder";
        const Names current{"Current"}, backedUp{"Backed up"};
        const Names before = step == Step::Revert ? backedUp : current;
        const Names after = step == Step::Restore ? backedUp : current;
        int runs = 0;
        for (int stage = 1;; ++stage) {
            SCOPED_TRACE("call " + std::to_string(stage));
            ResetDatabase(backup, step);
            if (HasFatalFailure()) return;
            files.WriteFile("Copy.bak", "an older backup");
            std::filesystem::remove(later);
            int calls = 0;
            std::pair<FileOperation, std::string> last{};
            HRESULT told = S_OK;
            {
                const platform::sys::ScopedFileFault network(
                    [&](FileOperation operation, const std::string& from, const std::string&) -> DWORD {
                        // A run of the engine's page writes to one file meets it at its first.
                        const bool again = last.first == operation && last.second == from;
                        last = {operation, from};
                        if (operation != FileOperation::Read && !(again && operation == FileOperation::Write) &&
                            ++calls == stage) {
                            if (mountedAnew)
                                beacon::testing::MountShareAnew(platform::sys::DirectoryOf(database), EIO,
                                                                beacon::testing::DroppedLocks::UnlockRefused);
                            else
                                beacon::testing::ReconnectShare(EIO);
                        }
                        return ERROR_SUCCESS;
                    });
                told = step == Step::Backup    ? Backup(target)
                       : step == Step::Restore ? Restore(backup)
                                               : restore->RevertDatabase();
                // The program's recovery after a failed restore.
                if (FAILED(told) && step == Step::Restore) restore->RevertDatabase();
            }
            const bool reached = calls >= stage;
            if (!reached) {
                EXPECT_EQ(told, S_OK);
            }
            if (step == Step::Backup) {
                if (SUCCEEDED(told)) {
                    EXPECT_EQ(Integrity(target), "ok");
                    EXPECT_EQ(NamesInFile(target), current);
                } else {
                    EXPECT_EQ(beacon::testing::ReadFile(target), "an older backup") << std::hex << told;
                }
            }
            const Names saved = SaveIntoTheDatabaseToldInUse(told, before, after);
            if (HasFatalFailure()) return;
            EXPECT_EQ(Backup(later), S_OK) << ErrorLog();
            EXPECT_EQ(NamesInFile(later), saved);
            EXPECT_TRUE(HeldHere(record));
            // Exit removes the record; the next start opens what was saved.
            restore = nullptr;
            installation.Broker()->Close(key);
            key = 0;
            beacon::testing::ReconnectShare(0);
            EXPECT_FALSE(std::filesystem::exists(record));
            EXPECT_EQ(Integrity(database), "ok");
            EXPECT_EQ(NamesInFile(database), saved);
            EndAndStartAgain(false);
            if (HasFatalFailure()) return;
            EXPECT_EQ(LeftBeside(), Names{});
            ++runs;
            if (!reached || HasFailure()) break;
        }
        EXPECT_GT(runs, 3);
    });
}

const CallFault c_reconnects[] = {
    {"Backup", Step::Backup, Injury::BrokenMedium},
    {"Restore", Step::Restore, Injury::BrokenMedium},
    {"Revert", Step::Revert, Injury::BrokenMedium},
    {"BackupMountedAnew", Step::Backup, Injury::MountedAnew},
    {"RestoreMountedAnew", Step::Restore, Injury::MountedAnew},
    {"RevertMountedAnew", Step::Revert, Injury::MountedAnew},
};

INSTANTIATE_TEST_SUITE_P(Steps, ShareReconnectedAt, ::testing::ValuesIn(c_reconnects),
                         [](const auto& info) { return std::string(info.param.name); });

// The share's client drops every handle the process holds on the data
// folder at each call of a revert and of a restore, the restore's marker,
// the holder record and the engine's files alike: each answers EIO,
// ENOTCONN or ESTALE from that call on, while files opened anew answer.
// What the step tells is the database in use, now and at the next start:
// the program has it open, its next save lands there, and the next start
// opens that database with the save in it.
enum class DropAt {
    FileCall,   // each call the file seam is asked for (a move, a removal, a write, a folder's sync)
    HandleCall, // each open of a file in the data folder and each call on a handle of one (reads too)
};

struct DropCase {
    const char* name;
    Step step;
    DropAt at;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class HandlesDroppedAt : public StepAgainTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(HandlesDroppedAt, EveryCallTellsTheDatabaseInUseNowAndAtTheNextStart)
{
    const DropCase& c = GetParam();
    const std::string backup = BackupThenChange();
    const std::string folder = platform::sys::DirectoryOf(database);
    const Names current{"Current"}, backedUp{"Backed up"};
    const Names before = c.step == Step::Revert ? backedUp : current;
    const Names after = c.step == Step::Restore ? backedUp : current;
    for (const auto& [error, errorName] : {std::pair{EIO, "EIO"}, {ENOTCONN, "ENOTCONN"}, {ESTALE, "ESTALE"}}) {
        int runs = 0;
        for (int stage = 1;; ++stage) {
            SCOPED_TRACE(std::string(errorName) + " from call " + std::to_string(stage));
            ResetDatabase(backup, c.step);
            if (HasFatalFailure()) return;
            int calls = 0;
            const auto call = [&, error = error](DropAt at) {
                if (at == c.at && ++calls == stage) beacon::testing::DropHandlesUnder(folder, error);
            };
            std::pair<FileOperation, std::string> last{};
            HRESULT told = S_OK;
            {
                const platform::sys::ScopedFileFault fileCalls(
                    [&](FileOperation operation, const std::string& from, const std::string& to) -> DWORD {
                        // A run of the engine's page writes to one file meets it at its first.
                        const bool again = last.first == operation && last.second == from && to.empty();
                        last = {operation, from};
                        if (operation != FileOperation::Read && !(again && operation == FileOperation::Write))
                            call(DropAt::FileCall);
                        return ERROR_SUCCESS;
                    });
                const beacon::testing::ScopedHandleCalls handleCalls(folder, [&] { call(DropAt::HandleCall); });
                told = c.step == Step::Restore ? Restore(backup) : restore->RevertDatabase();
            }
            const bool reached = calls >= stage;
            if (!reached) {
                EXPECT_EQ(told, S_OK);
            }
            const Names saved = SaveIntoTheDatabaseToldInUse(told, before, after);
            if (HasFatalFailure()) return;
            // The next start opens the database with the save in it.
            EndAndStartAgain(false);
            beacon::testing::EndHandleDrops();
            if (HasFatalFailure()) return;
            EXPECT_EQ(NamesInFile(database), saved) << std::hex << told << ErrorLog();
            EXPECT_EQ(LeftBeside(), Names{});
            ++runs;
            if (!reached || HasFailure()) break;
        }
        RecordProperty(std::string("runs_") + errorName, runs);
        EXPECT_GT(runs, 3);
        if (HasFailure()) return;
    }
}

const DropCase c_handleDrops[] = {
    {"RevertAtEachHandleCall", Step::Revert, DropAt::HandleCall},
    {"RevertAtEachFileCall", Step::Revert, DropAt::FileCall},
    {"RestoreAtEachFileCall", Step::Restore, DropAt::FileCall},
};

INSTANTIATE_TEST_SUITE_P(Steps, HandlesDroppedAt, ::testing::ValuesIn(c_handleDrops),
                         [](const auto& info) { return std::string(info.param.name); });

// The share drops the marker's handle as a revert writes its stage, and the
// file under the marker's name holds another replacement's by then: it is
// not written, the revert is told failed, and the restored database stays
// in use.
TEST_F(StepAgainTest, AMarkerThatHoldsAnotherReplacementIsNotWrittenAfterADrop)
{
    ASSERT_EQ(Restore(BackupThenChange()), S_OK);
    const std::string marker = database + ".replacing";
    const std::string other = "database replacement\nstage\tD\nkept\t/elsewhere/kept.mdb\ncopy\t/elsewhere/copy\n";
    HRESULT told = S_OK;
    {
        const platform::sys::ScopedFileFault drop([&](FileOperation operation, const std::string& from,
                                                      const std::string&) -> DWORD {
            if (operation == FileOperation::Write && from == marker && platform::sys::FileExists(marker) &&
                beacon::testing::ReadFile(marker) != other) {
                beacon::testing::DropHandlesUnder(platform::sys::DirectoryOf(database), ESTALE);
                const std::string fresh = files.WriteFile("other marker", other);
                std::filesystem::copy_file(fresh, marker + ".other");
                std::filesystem::rename(marker + ".other", marker);
            }
            return ERROR_SUCCESS;
        });
        told = restore->RevertDatabase();
    }
    beacon::testing::EndHandleDrops();
    EXPECT_EQ(told, E_ODT_FILE_ERR) << ErrorLog();
    EXPECT_EQ(beacon::testing::ReadFile(marker), other);
    ASSERT_NE(key, 0u) << ErrorLog();
    EXPECT_EQ(StoredNames(), Names{"Backed up"});
    EXPECT_TRUE(platform::sys::FileExists(kept));
    std::filesystem::remove(marker);
}


// A restore cut between its moves, then another program holding the
// database kept aside at the next open: the open is refused as a database
// in use (the file in the database's place is the restore's copy, and what
// were saved in it would go when the restore is undone), and once that
// program lets go the next open puts the database back.
TEST_F(BackupRestoreTest, ACutRestoreIsUndoneOnceNoOtherProgramHoldsTheKeptDatabase)
{
    const std::string backup = BackupThenChange();
    int moves = 0;
    {
        platform::sys::ScopedFileFault cut([&](FileOperation operation, const std::string&, const std::string&) {
            if (moves >= 1) return ERROR_GEN_FAILURE; // after the cut nothing lands
            return operation == FileOperation::Move && ++moves > 1 ? ERROR_GEN_FAILURE : ERROR_SUCCESS;
        });
        EXPECT_TRUE(FAILED(Restore(backup)));
        restore = nullptr;
        if (key != 0) installation.Broker()->Close(key);
        key = 0;
    }
    ASSERT_FALSE(platform::sys::FileExists(database));
    {
        beacon::testing::OtherDatabaseProgram other(kept);
        ASSERT_EQ(other("sql BEGIN; SELECT count(*) FROM PHYSICIAN;"), "ok");
        EXPECT_EQ(installation.Broker()->Open(&key), E_DBA_DATABASE_ACCESS_DENIED);
        EXPECT_EQ(key, 0u);
        EXPECT_NE(ErrorLog().find("could not be put back (error 32)"), std::string::npos) << ErrorLog();
        EXPECT_EQ(other("sql ROLLBACK"), "ok");
    }
    ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
    ASSERT_EQ(mainStore->Initialize(key), S_OK);
    EXPECT_EQ(StoredNames(), Names{"Current"});
    ExpectNothingLeftBeside();
}

// A restore cut after some of its moves (a power cut: from there on no
// file call lands), or told done and then its program killed before the
// object ended; then, before the next start, the data folder is found anew:
// its device numbered anew at a reboot (the numbers a marker may hold say
// another device), or the folder copied to a new place and back. The next
// start ends on the right database: the one before a restore not told done,
// the restored one after a restore told done; nothing the restore made stays
// beside it, and a database kept from before that stays is named in the log.
enum class FoundAnew { DeviceRenumbered, FolderCopied };

struct CutRestoreFoundAnewCase {
    const char* name;
    int moves; // the restore's moves made before the cut; -1: told done, then killed
    FoundAnew how;
};

void PrintTo(const CutRestoreFoundAnewCase& c, std::ostream* os) { *os << c.name; }

class CutRestoreFoundAnew : public BackupRestoreTest,
                            public ::testing::WithParamInterface<CutRestoreFoundAnewCase> {
protected:
    // A marker's device and file numbers, where it has them, name another device.
    void RenumberDevice()
    {
        const std::string marker = database + ".replacing";
        if (!platform::sys::FileExists(marker)) return;
        std::string text = beacon::testing::ReadFile(marker);
        const std::size_t at = text.find("file\t");
        if (at == std::string::npos) return;
        const std::size_t end = text.find(' ', at);
        const unsigned long long device = std::stoull(text.substr(at + 5, end - at - 5));
        text.replace(at + 5, end - at - 5, std::to_string(device + 1));
        std::ofstream(marker, std::ios::binary | std::ios::trunc) << text;
    }
    // Every file of the data folder gets a new file number.
    void CopyFolder()
    {
        namespace fs = std::filesystem;
        const fs::path data = platform::sys::DirectoryOf(database), moved = data.string() + ".moved";
        fs::rename(data, moved);
        fs::copy(moved, data, fs::copy_options::recursive);
        fs::remove_all(moved);
    }
};

TEST_P(CutRestoreFoundAnew, EndsOnTheRightDatabase)
{
    const CutRestoreFoundAnewCase& c = GetParam();
    const std::string backup = BackupThenChange();
    const bool toldDone = c.moves < 0;
    {
        int moves = 0;
        bool cut = false;
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string&, const std::string&) {
            if (cut || (!toldDone && moves >= c.moves)) return ERROR_GEN_FAILURE; // after the cut nothing lands
            if (operation == FileOperation::Move) ++moves;
            return ERROR_SUCCESS;
        });
        const HRESULT told = Restore(backup);
        EXPECT_EQ(SUCCEEDED(told), toldDone) << std::hex << told;
        cut = true;
        restore = nullptr;
        if (key != 0) installation.Broker()->Close(key);
        key = 0;
    }
    if (c.how == FoundAnew::DeviceRenumbered) RenumberDevice();
    if (c.how == FoundAnew::FolderCopied) CopyFolder();

    ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
    ASSERT_EQ(mainStore->Initialize(key), S_OK);
    EXPECT_EQ(StoredNames(), toldDone ? Names{"Backed up"} : Names{"Current"});
    EXPECT_FALSE(platform::sys::FileExists(database + ".restore"));
    EXPECT_FALSE(platform::sys::FileExists(database + ".replacing"));
    if (platform::sys::FileExists(kept)) {
        EXPECT_NE(ErrorLog().find(kept + " from before stays there"), std::string::npos) << ErrorLog();
    }
    // The next save lands, and a later start opens it.
    Add(mainStore.As<IPhysicians>(), "Later");
    ASSERT_EQ(installation.Broker()->Close(key), S_OK);
    key = 0;
    ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
    ASSERT_EQ(mainStore->Initialize(key), S_OK);
    EXPECT_EQ(StoredNames(), toldDone ? (Names{"Backed up", "Later"}) : (Names{"Current", "Later"}));
}

const CutRestoreFoundAnewCase c_cutRestoresFoundAnew[] = {
    {"BetweenTheMovesOnADeviceNumberedAnew", 1, FoundAnew::DeviceRenumbered},
    {"AfterTheMovesOnADeviceNumberedAnew", 2, FoundAnew::DeviceRenumbered},
    {"BetweenTheMovesInACopiedFolder", 1, FoundAnew::FolderCopied},
    {"AfterTheMovesInACopiedFolder", 2, FoundAnew::FolderCopied},
    {"ToldDoneThenKilledInACopiedFolder", -1, FoundAnew::FolderCopied},
};

INSTANTIATE_TEST_SUITE_P(Cuts, CutRestoreFoundAnew, ::testing::ValuesIn(c_cutRestoresFoundAnew),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Calls, BackupCallFaults,
                         ::testing::Values(CallFault{"BackupOntoAFullDisk", Step::Backup, Injury::DiskFull},
                                           CallFault{"BackupOnABrokenMedium", Step::Backup, Injury::BrokenMedium},
                                           CallFault{"BackupCut", Step::Backup, Injury::Cut}),
                         [](const auto& info) { return std::string(info.param.name); });

// Power cuts: a restore, a revert or a backup cut at each call it makes to a
// file of the installation (the engine's writes, the moves, the removals,
// the marker's writes and the folder syncs), in a process of its own that
// loses, at the cut, every write not synced and every name change whose
// folder was not synced since (PowerCut), or that nothing on the file
// system synced since (PowerCutJournaled); after a restore or a revert the
// program goes on and saves, and that save is cut too. Then the program
// starts afresh, opens the database and saves once more. The database is
// whole and holds the rows before the step or the rows it gave (the
// database the step told is in use, with the save told done), the rows
// before a revert not completed are kept beside it,
// nothing else of the step is left, the next save and the next restore
// land, and a backup after a cut one, to another name, leaves only whole
// backups in its folder.
// Of a run of page writes to one new file the first is cut; with
// BEACON_FULL_SWEEPS set (a longer sweep, run by hand:
// --gtest_filter='*PowerCuts*') every call is.
struct PowerCutCase {
    const char* name;
    Step step;
    beacon::testing::CallFault model;
};

void PrintTo(const PowerCutCase& c, std::ostream* os) { *os << c.name; }

class PowerCuts : public FaultableFilesTest, public ::testing::WithParamInterface<PowerCutCase> {
protected:
    struct Call {
        FileOperation operation;
        std::string from, to;
    };

    // The calls `step` makes to files under `folder`, from a run of its own
    // in a child process that cuts none.
    std::vector<Call> Trace(const std::string& folder, const std::function<void()>& step)
    {
        const std::string trace = files.File("trace");
        const pid_t child = ::fork();
        if (child == 0) {
            std::ofstream out(trace, std::ios::trunc);
            platform::sys::ScopedFileFault record([&](FileOperation operation, const std::string& from,
                                                      const std::string& to) {
                if (from.compare(0, folder.size() + 1, folder + "/") == 0 || from == folder)
                    out << static_cast<int>(operation) << '\t' << from << '\t' << to << '\n' << std::flush;
                return ERROR_SUCCESS;
            });
            step();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        std::vector<Call> calls;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
            calls.push_back({static_cast<FileOperation>(std::stoi(line.substr(0, a))), line.substr(a + 1, b - a - 1),
                             line.substr(b + 1)});
        }
        return calls;
    }

    // The calls to cut at (counted from 1): every call but the second and
    // later of a run of writes to one file, or every call by hand.
    static std::vector<int> CallsToCut(const std::vector<Call>& calls)
    {
        const bool every = beacon::testing::FullSweeps();
        std::vector<int> cut;
        for (std::size_t n = 0; n < calls.size(); ++n) {
            const Call& call = calls[n];
            const bool plainWrite = call.operation == FileOperation::Write && call.to.empty();
            const bool again = n > 0 && plainWrite && calls[n - 1].operation == FileOperation::Write &&
                               calls[n - 1].to.empty() && calls[n - 1].from == call.from;
            if (every || !again) cut.push_back(static_cast<int>(n + 1));
        }
        cut.push_back(static_cast<int>(calls.size() + 1)); // none cut: the step completes
        return cut;
    }

    // The files of `folder` as they are now, to start each run from.
    static void Snapshot(const std::string& folder, const std::string& copy)
    {
        namespace fs = std::filesystem;
        fs::remove_all(copy);
        fs::copy(folder, copy, fs::copy_options::recursive);
    }
    static void BackTo(const std::string& copy, const std::string& folder)
    {
        namespace fs = std::filesystem;
        fs::remove_all(folder);
        fs::copy(copy, folder, fs::copy_options::recursive);
    }

    // The program ends and starts again as far as opening the database.
    void StartAgain()
    {
        if (key != 0) installation.Broker()->Close(key);
        key = 0;
        ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
        ASSERT_EQ(mainStore->Initialize(key), S_OK);
    }
    void Stop()
    {
        if (key != 0) installation.Broker()->Close(key);
        key = 0;
    }

    // A backup, then a database holding other rows, kept aside as the start
    // of each run; the program ended.
    void Arrange()
    {
        backup = BackupThenChange();
        const Names current{"Current"}, backedUp{"Backed up"};
        before = GetParam().step == Step::Restore ? current : backedUp;
        after = GetParam().step == Step::Restore ? backedUp : current;
        data = platform::sys::DirectoryOf(database);
        start = files.File("start");
        toldFile = files.File("told");
        Stop();
        Snapshot(data, start);
    }
    // In the child: the program opens the database (and restores, for a
    // revert), with no fault.
    void Prepare()
    {
        platform::sys::ScopedFileFault none({});
        if (installation.Broker()->Open(&key) != S_OK || mainStore->Initialize(key) != S_OK) ::_exit(3);
        if (GetParam().step == Step::Revert && Restore(backup) != S_OK) ::_exit(4);
    }
    // The step, and what it was told noted for the parent: its result, the
    // rows of the database in use after it (none where it left the
    // database closed); then the program goes on and saves, and notes
    // that the save was told done.
    void Take()
    {
        const HRESULT told = GetParam().step == Step::Restore ? Restore(backup) : restore->RevertDatabase();
        {
            std::ofstream out(toldFile, std::ios::trunc);
            out << told << '\n';
            if (key != 0)
                for (const std::string& name : StoredNames()) out << name << '\n';
        }
        if (key == 0) return;
        Bstr first("Ann"), last("Saved");
        _S_PHYSICIAN_INFO record{};
        record.pszFirstName = first.Get();
        record.pszLastName = last.Get();
        if (mainStore.As<IPhysicians>()->AddNewPhysician(&record) == S_OK)
            std::ofstream(toldFile, std::ios::app) << "+saved\n";
    }
    // What the step's process noted (Take), when it got so far.
    struct Told {
        bool told = false;
        HRESULT result = E_FAIL;
        Names inUse; // empty: the database was left closed
        bool saved = false;
    };
    Told ReadTold() const
    {
        Told t;
        std::ifstream in(toldFile);
        std::string line;
        if (!std::getline(in, line) || line.empty()) return t;
        t.told = true;
        t.result = static_cast<HRESULT>(std::stol(line));
        while (std::getline(in, line)) {
            if (line == "+saved")
                t.saved = true;
            else
                t.inUse.push_back(line);
        }
        return t;
    }
    // The next start opened the database the step told is in use, with the
    // save told done in it (`found` its rows, "Saved" among them); a step
    // that left the database closed leaves the rows it told, or says that
    // it cannot know them (in the log from `logFrom`). Returns the rows less
    // the save.
    Names ExpectToldInUse(const Told& t, const Names& found, std::size_t logFrom)
    {
        Names unsaved = found;
        std::erase(unsaved, "Saved");
        if (!t.told) {
            EXPECT_TRUE(unsaved == before || unsaved == after) << ::testing::PrintToString(found);
        } else if (!t.inUse.empty()) {
            EXPECT_EQ(t.inUse, SUCCEEDED(t.result) ? after : before) << std::hex << t.result;
            EXPECT_EQ(unsaved, t.inUse) << std::hex << t.result;
            if (t.saved) {
                EXPECT_NE(unsaved, found) << "the save told done is lost";
            }
        } else if (ErrorLog().find("is not known", logFrom) != std::string::npos) {
            EXPECT_TRUE(found == before || found == after) << ::testing::PrintToString(found);
        } else {
            EXPECT_EQ(found, SUCCEEDED(t.result) ? after : before) << std::hex << t.result;
        }
        return unsaved;
    }
    // After the start that followed (its log lines from `logFrom`): the rows
    // before a revert not completed stay kept beside the database, a kept
    // database that stays is named in the log, and nothing else of the step
    // is left. A save cut after the step may leave the engine's journal,
    // emptied, which the next save takes up.
    void ExpectKeptAndNothingElse(const Names& found, std::size_t logFrom, bool saveCut = false)
    {
        if (GetParam().step == Step::Revert && found != after) {
            EXPECT_EQ(NamesInFile(kept), after);
        }
        if (platform::sys::FileExists(kept)) {
            EXPECT_NE(ErrorLog().find(kept + " from before stays there", logFrom), std::string::npos) << ErrorLog();
        }
        Names left = LeftBeside();
        if (saveCut) std::erase(left, "Beacon.db-journal");
        EXPECT_EQ(left, Names{});
    }
    // The next restore lands (by an object of its own, as the program makes one).
    void ExpectTheNextRestoreLands()
    {
        EXPECT_EQ(Restore(backup), S_OK) << ErrorLog();
        EXPECT_EQ(StoredNames(), Names{"Backed up"});
        NewRestoreObject();
    }

    std::string backup, data, start, toldFile;
    Names before, after;
};

TEST_P(PowerCuts, LeaveWhatWasToldAndTheNextStartSettles)
{
    const PowerCutCase& c = GetParam();
    Arrange();
    const auto step = [&] {
        Prepare();
        Take();
    };
    const std::vector<Call> calls = Trace(data, step);
    ASSERT_FALSE(calls.empty());
    int runs = 0;
    for (int nth : CallsToCut(calls)) {
        SCOPED_TRACE("call " + std::to_string(nth) + " of " + std::to_string(calls.size()));
        BackTo(start, data);
        std::filesystem::remove(toldFile);
        const std::size_t stepLogFrom = ErrorLog().size();
        const bool cut = beacon::testing::RunWithCallFault(data, nth, c.model, step);
        const Told told = ReadTold();
        if (!cut) {
            ASSERT_TRUE(told.told && told.saved) << "the step and the save after it did not run";
        }
        const std::size_t logFrom = ErrorLog().size();
        StartAgain();
        if (HasFatalFailure()) return;
        EXPECT_EQ(Integrity(database), "ok");
        const Names found = NamesInFile(database);
        const Names unsaved = ExpectToldInUse(told, found, stepLogFrom);
        EXPECT_EQ(StoredNames(), found);
        ExpectKeptAndNothingElse(unsaved, logFrom, told.told && !told.saved);
        // The next save lands, and the start after it finds it.
        Add(mainStore.As<IPhysicians>(), "Later");
        Names later = found;
        later.push_back("Later");
        std::sort(later.begin(), later.end());
        StartAgain();
        EXPECT_EQ(NamesInFile(database), later);
        EXPECT_EQ(LeftBeside(), Names{});
        ExpectTheNextRestoreLands();
        Stop();
        ++runs;
        if (HasFailure()) break;
    }
    RecordProperty("runs", runs);
    RecordProperty("calls", static_cast<int>(calls.size()));
    std::printf("[ %s ] %d runs of %zu calls\n", c.name, runs, calls.size());
}

// A folder sync of a restore or a revert (or of the save after it), or a
// write of the marker in place (its byte or its flush), fails (an I/O
// error), the step goes on or gives up as it tells, the program
// saves into the database it was told is in use, and then the power is
// cut, losing every name change whose folder was not synced: the next
// start opens the database the step told is in use, with the save told
// done (a step told done is found done, one told failed leaves the rows
// before), settles, and nothing is left beside the database. Each of
// them in turn.
TEST_P(PowerCuts, AFolderSyncThatFailsFailsTheStepBeforeAPowerCut)
{
    // A sync of the data folder, or a write in place (the marker's stage).
    const auto MadeLast = [this](FileOperation operation, const std::string& from, const std::string& to) {
        return (operation == FileOperation::SyncFolder && from == data) ||
               (operation == FileOperation::Write && !to.empty() && from == to);
    };
    const PowerCutCase& c = GetParam();
    Arrange();
    int syncs = 0;
    for (const Call& call : Trace(data, [&] {
             Prepare();
             Take();
         }))
        syncs += MadeLast(call.operation, call.from, call.to);
    ASSERT_GT(syncs, 0);
    for (int failing = 1; failing <= syncs; ++failing) {
        SCOPED_TRACE("sync " + std::to_string(failing) + " of " + std::to_string(syncs));
        BackTo(start, data);
        const std::size_t stepLogFrom = ErrorLog().size();
        const pid_t child = ::fork();
        if (child == 0) {
            Prepare();
            using beacon::testing::UnsyncedNames;
            UnsyncedNames::Process().Start(c.model == beacon::testing::CallFault::PowerCut
                                               ? beacon::testing::NameLoss::PerFolder
                                               : beacon::testing::NameLoss::WholeFileSystem);
            int seen = 0;
            platform::sys::SetFileFault([&](FileOperation operation, const std::string& from, const std::string& to) {
                if (MadeLast(operation, from, to) && ++seen == failing)
                    return ERROR_GEN_FAILURE; // not synced: nothing is made last
                beacon::testing::NoteNameChange(operation, from, to);
                return ERROR_SUCCESS;
            });
            Take();
            UnsyncedNames::Process().LoseUnsynced(); // the power cut
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const Told told = ReadTold();
        ASSERT_TRUE(told.told);
        const std::size_t logFrom = ErrorLog().size();
        StartAgain();
        if (HasFatalFailure()) return;
        EXPECT_EQ(Integrity(database), "ok");
        const Names found = NamesInFile(database);
        ExpectKeptAndNothingElse(ExpectToldInUse(told, found, stepLogFrom), logFrom);
        ExpectTheNextRestoreLands();
        Stop();
        if (HasFailure()) break;
    }
    std::printf("[ %s ] %d syncs failed in turn\n", c.name, syncs);
}

class BackupPowerCuts : public PowerCuts {};

TEST_P(BackupPowerCuts, LeaveTheOlderOrAWholeNewOneAndTheNextBackupLeavesNothingBeside)
{
    const PowerCutCase& c = GetParam();
    Add(mainStore.As<IPhysicians>(), "Kept");
    namespace fs = std::filesystem;
    const std::string root = installation.Root(), folder = root + "/Backups", target = folder + "/Beacon.bak",
                      other = folder + "/Other.bak", start = files.File("start"), toldFile = files.File("told"),
                      lookAlike = folder + "/Third.bak.partial"; // the clinic's, named as a backup's copy
    fs::create_directories(folder);
    const std::string data = platform::sys::DirectoryOf(database);
    Stop();
    Snapshot(data, start);
    const auto step = [&] {
        {
            platform::sys::ScopedFileFault none({});
            if (installation.Broker()->Open(&key) != S_OK || mainStore->Initialize(key) != S_OK) ::_exit(3);
        }
        std::ofstream(toldFile, std::ios::trunc) << Backup(target);
    };
    const auto inFolder = [&] {
        Names names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<Call> calls = Trace(root, step);
    ASSERT_GT(calls.size(), 3u);
    int runs = 0;
    for (int nth : CallsToCut(calls)) {
        SCOPED_TRACE("call " + std::to_string(nth) + " of " + std::to_string(calls.size()));
        BackTo(start, data);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(target) << "an older backup";
        std::ofstream(lookAlike) << "the clinic's";
        std::filesystem::remove(toldFile);
        const bool cut = beacon::testing::RunWithCallFault(root, nth, c.model, step);
        HRESULT told = E_FAIL;
        const bool toldSomething = !cut && (std::ifstream(toldFile) >> told);
        StartAgain();
        if (HasFatalFailure()) return;
        // The program's start hands the backup object its part: what the
        // cut backup left goes then, and only that.
        NewRestoreObject();
        EXPECT_EQ(inFolder(), (Names{"Beacon.bak", "Third.bak.partial"}));
        for (const auto& entry : fs::directory_iterator(data)) {
            EXPECT_EQ(entry.path().filename().string().rfind("Beacon.db.backing-up", 0), std::string::npos)
                << entry.path();
        }
        EXPECT_EQ(NamesInFile(database), Names{"Kept"});
        const std::string older = beacon::testing::ReadFile(target);
        if ((toldSomething && SUCCEEDED(told)) || older != "an older backup") {
            EXPECT_EQ(NamesInFile(target), Names{"Kept"});
            EXPECT_EQ(Integrity(target), "ok");
        }
        // A backup to another name lands, and leaves only whole backups.
        EXPECT_EQ(Backup(other), S_OK);
        EXPECT_EQ(NamesInFile(other), Names{"Kept"});
        EXPECT_EQ(inFolder(), (Names{"Beacon.bak", "Other.bak", "Third.bak.partial"}));
        EXPECT_EQ(beacon::testing::ReadFile(lookAlike), "the clinic's");
        EXPECT_FALSE(platform::sys::FileExists(database + ".backing-up"));
        Add(mainStore.As<IPhysicians>(), "Later");
        EXPECT_EQ(NamesInFile(database), (Names{"Kept", "Later"}));
        Stop();
        ++runs;
        if (HasFailure()) break;
    }
    RecordProperty("runs", runs);
    std::printf("[ %s ] %d runs of %zu calls\n", c.name, runs, calls.size());
}

const PowerCutCase c_powerCuts[] = {
    {"Restore", Step::Restore, beacon::testing::CallFault::PowerCut},
    {"RestoreJournaled", Step::Restore, beacon::testing::CallFault::PowerCutJournaled},
    {"Revert", Step::Revert, beacon::testing::CallFault::PowerCut},
    {"RevertJournaled", Step::Revert, beacon::testing::CallFault::PowerCutJournaled},
};

INSTANTIATE_TEST_SUITE_P(Cuts, BackupPowerCuts,
                         ::testing::Values(PowerCutCase{"Backup", Step::Backup, beacon::testing::CallFault::PowerCut},
                                           PowerCutCase{"BackupJournaled", Step::Backup,
                                                        beacon::testing::CallFault::PowerCutJournaled}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Cuts, PowerCuts, ::testing::ValuesIn(c_powerCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// The copy of the data a restore keeps aside never outlives a power cut
// for good. A restore told done notes it before its marker says done, and
// one whose note cannot be written (its file made, written, flushed,
// renamed, or its folder synced) is told failed and undone; a revert keeps
// that note until its marker says the kept database goes back, and a
// second restore until its move aside. Each of them, then the power goes
// (the object never ends): the next start opens the database told in use,
// and the kept copy is gone with everything else of the step.
enum class KeptCut {
    NoteFails,          // the restore's note of its kept database fails at `call`, the restore is told
    RevertMarker,       // a revert after a restore told done is cut before its marker's `nth` write call
    SecondMoveAside,    // a second restore of the object is cut before it moves the database aside
};

struct KeptCopyCut {
    const char* name;
    KeptCut cut;
    beacon::testing::NoteCall call;
    int nth;
};

void PrintTo(const KeptCopyCut& c, std::ostream* os) { *os << c.name; }

class KeptCopyCuts : public FaultableFilesTest, public ::testing::WithParamInterface<KeptCopyCut> {};

TEST_P(KeptCopyCuts, LeaveNoKeptCopyAfterTheNextStart)
{
    const KeptCopyCut& c = GetParam();
    const std::string backup = BackupThenChange(), marker = database + ".replacing", toldFile = files.File("told");
    installation.Broker()->Close(key);
    key = 0;
    const pid_t child = ::fork();
    if (child == 0) {
        using beacon::testing::UnsyncedNames;
        if (installation.Broker()->Open(&key) != S_OK || mainStore->Initialize(key) != S_OK) ::_exit(3);
        if (c.cut != KeptCut::NoteFails && Restore(backup) != S_OK) ::_exit(4);
        UnsyncedNames::Process().Start(beacon::testing::NameLoss::PerFolder);
        const auto powerCut = [] {
            UnsyncedNames::Process().LoseUnsynced();
            ::_exit(0);
        };
        int markerWrites = 0;
        platform::sys::SetFileFault([&](FileOperation operation, const std::string& from, const std::string& to) {
            if (c.cut == KeptCut::RevertMarker && operation == FileOperation::Write && from == marker &&
                ++markerWrites == c.nth)
                powerCut();
            if (c.cut == KeptCut::SecondMoveAside && operation == FileOperation::Move && from == database)
                powerCut();
            beacon::testing::NoteNameChange(operation, from, to);
            return DWORD{ERROR_SUCCESS};
        });
        std::optional<beacon::testing::ScopedNoteCallFault> note;
        if (c.cut == KeptCut::NoteFails)
            note.emplace(platform::sys::StepNote::UserNotesFolder(), c.call, EIO);
        const HRESULT told = c.cut == KeptCut::RevertMarker ? restore->RevertDatabase() : Restore(backup);
        std::ofstream(toldFile) << told << ' ' << (note && note->Struck()) << '\n';
        powerCut();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    HRESULT told = S_OK;
    bool struck = false;
    const bool wasTold = static_cast<bool>(std::ifstream(toldFile) >> told >> struck);
    // The next start: the broker opens the database, then the program hands
    // the backup object its part.
    ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog();
    ASSERT_EQ(mainStore->Initialize(key), S_OK);
    NewRestoreObject();
    EXPECT_EQ(Integrity(database), "ok");
    const Names found = NamesInFile(database);
    switch (c.cut) {
    case KeptCut::NoteFails:
        ASSERT_TRUE(wasTold);
        EXPECT_TRUE(struck) << "the note's call did not fail";
        EXPECT_EQ(told, E_ODT_FILE_ERR);
        EXPECT_EQ(found, FAILED(told) ? Names{"Current"} : Names{"Backed up"});
        break;
    case KeptCut::RevertMarker:
        EXPECT_FALSE(wasTold);
        EXPECT_TRUE(found == Names{"Current"} || found == Names{"Backed up"}) << ::testing::PrintToString(found);
        break;
    case KeptCut::SecondMoveAside:
        EXPECT_FALSE(wasTold);
        EXPECT_EQ(found, Names{"Backed up"});
        break;
    }
    EXPECT_FALSE(platform::sys::FileExists(kept)) << ErrorLog();
    EXPECT_EQ(LeftBeside(), Names{});
    // The next restore lands.
    EXPECT_EQ(Restore(backup), S_OK) << ErrorLog();
    EXPECT_EQ(StoredNames(), Names{"Backed up"});
}

using beacon::testing::NoteCall;

const KeptCopyCut c_keptCopyCuts[] = {
    {"TheNotesFileCannotBeMade", KeptCut::NoteFails, NoteCall::Create, 0},
    {"TheNoteCannotBeWritten", KeptCut::NoteFails, NoteCall::Write, 0},
    {"TheNoteCannotBeFlushed", KeptCut::NoteFails, NoteCall::Flush, 0},
    {"TheNoteCannotBeRenamed", KeptCut::NoteFails, NoteCall::Rename, 0},
    {"TheNotesFolderCannotBeSynced", KeptCut::NoteFails, NoteCall::FolderSync, 0},
    {"ARevertCutAtItsMarkersWrite", KeptCut::RevertMarker, NoteCall::Create, 1},
    {"ARevertCutAtItsMarkersFlush", KeptCut::RevertMarker, NoteCall::Create, 2},
    {"ASecondRestoreCutAtItsMoveAside", KeptCut::SecondMoveAside, NoteCall::Create, 0},
};

INSTANTIATE_TEST_SUITE_P(Cuts, KeptCopyCuts, ::testing::ValuesIn(c_keptCopyCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// A backup to a stick pulled at each call the backup and the engine's
// file layer make there; the program starts again with the stick out, then
// the stick is put back, at its mount point or at another: the next backup
// to the same file there is told done and leaves nothing of the cut one.
TEST_F(BackupRestoreTest, ABackupToAStickPulledAtAnyCallLeavesNothingOnceTheNextOneIsMadeThere)
{
    beacon::testing::UseFaultableDatabaseFiles();
    Add(mainStore.As<IPhysicians>(), "Kept");
    const int runs = beacon::testing::SweepPulledStick(
        files.File("media"), [](const std::string& stick) { std::ofstream(stick + "/Beacon.bak") << "an older backup"; },
        [&](const std::string& stick) { Backup(stick + "/Beacon.bak"); }, [&] { NewRestoreObject(); },
        [&](const std::string& stick) {
            EXPECT_EQ(Backup(stick + "/Beacon.bak"), S_OK);
            EXPECT_EQ(NamesInFile(stick + "/Beacon.bak"), Names{"Kept"});
            EXPECT_EQ(beacon::testing::FolderNames(stick), Names{"Beacon.bak"});
        });
    // The copy's first call, the making of its file, the engine's writes, the move into place.
    EXPECT_GE(runs, 2 * 4);
    RecordProperty("runs", runs);
}

// A backup into a shared folder cut once its copy is made (the program
// killed), then one thing more there before its user's next start: that
// start removes nothing of it.
class NotTheCutBackups;

struct NotTheCutBackupsCase {
    const char* name;
    const char* into; // the folder the backup writes to, in the shared one ("": that one)
    // What follows the cut: `folder` is the backup's, `aside` a folder elsewhere.
    std::function<void(NotTheCutBackups& test, const std::string& folder, const std::string& aside)> then;
};

void PrintTo(const NotTheCutBackupsCase& c, std::ostream* os) { *os << c.name; }

class NotTheCutBackups : public BackupRestoreTest, public ::testing::WithParamInterface<NotTheCutBackupsCase> {
public:
    // A backup to `target` killed at its first write there, as the program
    // of the user whose settings are in `settings`.
    void CutBackup(const std::string& target, const std::string& settings)
    {
        beacon::testing::ScopedEnv user("BEACON_REGISTRY_DIR", settings.c_str());
        const std::string folder = platform::sys::DirectoryOf(target) + "/";
        const pid_t child = ::fork();
        if (child == 0) {
            platform::sys::SetFileFault([folder](FileOperation operation, const std::string& from, const std::string&) {
                if (operation == FileOperation::Write && from.rfind(folder, 0) == 0) ::_exit(0);
                return DWORD{ERROR_SUCCESS};
            });
            Backup(target);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Removes what lies in `folder` but the target, as a user who finds it would.
    static void RemoveByHand(const std::string& folder)
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != "Beacon.bak") std::filesystem::remove(entry.path());
    }
    void Start() { NewRestoreObject(); }
    // Another user's settings: the same installation, her own notes of steps.
    std::string Other()
    {
        const std::string other = files.File("other");
        std::filesystem::copy(std::getenv("BEACON_REGISTRY_DIR"), other, std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(other + "/Steps");
        return other;
    }
};

TEST_P(NotTheCutBackups, AreLeftAsTheyAre)
{
    const NotTheCutBackupsCase& c = GetParam();
    namespace fs = std::filesystem;
    Add(mainStore.As<IPhysicians>(), "Kept");
    const std::string shared = files.File("shared"), folder = *c.into ? shared + "/" + c.into : shared,
                      aside = files.File("aside");
    fs::create_directories(folder);
    std::ofstream(folder + "/Beacon.bak") << "an older backup";
    const char* settings = std::getenv("BEACON_REGISTRY_DIR");
    ASSERT_NE(settings, nullptr);
    CutBackup(folder + "/Beacon.bak", settings);
    if (HasFatalFailure()) return;
    c.then(*this, folder, aside);
    if (HasFatalFailure()) return;
    // Every file in the shared folder and the one aside, with its bytes.
    const auto everything = [&] {
        Names found;
        for (const std::string& top : {shared, aside}) {
            std::error_code none;
            for (const auto& entry : fs::recursive_directory_iterator(top, none))
                found.push_back(entry.path().string() + "=" +
                                (fs::is_regular_file(fs::symlink_status(entry.path()))
                                     ? beacon::testing::ReadFile(entry.path().string())
                                     : std::string("(not a file)")));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const Names before = everything();
    ASSERT_GT(before.size(), 1u);
    Start(); // the next start of the user whose backup was cut
    EXPECT_EQ(everything(), before);
}

const NotTheCutBackupsCase c_notTheCutBackups[] = {
    // Another user finds what the cut backup left, removes it and backs up
    // there herself; her program is killed in turn.
    {"AnotherUsersBackup", "",
     [](NotTheCutBackups& test, const std::string& folder, const std::string&) {
         NotTheCutBackups::RemoveByHand(folder);
         test.CutBackup(folder + "/Beacon.bak", test.Other());
     }},
    // The folder is away at the next start, then back without what the cut
    // left, which was removed by hand; a file is made there later under the
    // name a backup's copy to that target once took.
    {"AFileMadeLaterWhereTheCopyWasNoted", "sub",
     [](NotTheCutBackups& test, const std::string& folder, const std::string& aside) {
         std::filesystem::rename(folder, aside);
         test.Start();
         std::filesystem::rename(aside, folder);
         NotTheCutBackups::RemoveByHand(folder);
         std::ofstream(folder + "/Beacon.bak.partial") << "made later";
     }},
    // The folder the backup wrote to is moved elsewhere, a link in its place.
    {"WhatAFolderReplacedByALinkLeadsTo", "sub",
     [](NotTheCutBackups&, const std::string& folder, const std::string& aside) {
         std::filesystem::rename(folder, aside);
         std::filesystem::create_directory_symlink(aside, folder);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, NotTheCutBackups, ::testing::ValuesIn(c_notTheCutBackups),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Every file of the data folder with the size and a digest of its contents.
std::map<std::string, std::string> FolderState(const std::string& folder)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        state[entry.path().filename().string()] =
            std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return state;
}

// A restore by a workstation whose hold was lost (the clinic removed its
// record): refused before it stages anything beside the database.
TEST_F(BackupRestoreTest, ARestoreWhoseHoldWasLostStagesNothing)
{
    const std::string backup = BackupThenChange();
    const std::string folder = platform::sys::DirectoryOf(database);
    std::filesystem::remove(folder + "/Beacon.lock.holder");
    const auto before = FolderState(folder);
    std::vector<std::string> touched;
    HRESULT hr = S_OK;
    {
        platform::sys::ScopedFileFault watch([&](FileOperation operation, const std::string& from,
                                                 const std::string& to) {
            if (operation != FileOperation::Read && (from.rfind(folder + "/", 0) == 0 || to.rfind(folder + "/", 0) == 0))
                touched.push_back(from + " " + to);
            return DWORD{ERROR_SUCCESS};
        });
        hr = Restore(backup);
    }
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(touched, std::vector<std::string>{});
    EXPECT_EQ(FolderState(folder), before); // the database too, byte for byte
}

enum class HeldStep { Backup, Restore, Revert };

class AnotherWorkstationStarting : public BackupRestoreTest, public ::testing::WithParamInterface<HeldStep> {};

// Another workstation, whose locks this one does not see, starts at every
// file call of a step: it is refused, and leaves every file of the data
// folder as it found it; the step lands as if it had not tried.
TEST_P(AnotherWorkstationStarting, AtEveryCallOfAStepIsRefusedAndTouchesNothing)
{
    const std::string backup = BackupThenChange();
    if (GetParam() == HeldStep::Revert) {
        ASSERT_EQ(Restore(backup), S_OK);
    }
    beacon::testing::OtherWorkstation other("starts", "EXAM-ROOM");
    const std::string folder = platform::sys::DirectoryOf(database);
    // The hold the step begins under is the one it ends under: never let go
    // and claimed anew (a claim can fail where the step has already moved).
    const std::string holder = FolderState(folder).at("Beacon.lock.holder");
    int stages = 0;
    HRESULT hr = E_FAIL;
    {
        platform::sys::ScopedFileFault atEveryCall([&](FileOperation operation, const std::string& from,
                                                       const std::string&) {
            const auto before = FolderState(folder);
            EXPECT_EQ(other.start(), beacon::testing::OtherWorkstation::kRefused)
                << "at call " << stages << " (" << static_cast<int>(operation) << " " << from << ")";
            EXPECT_EQ(FolderState(folder), before) << "at call " << stages << " (" << from << ")";
            ++stages;
            return DWORD{ERROR_SUCCESS};
        });
        switch (GetParam()) {
        case HeldStep::Backup: hr = Backup(files.File("Second.bak")); break;
        case HeldStep::Restore: hr = Restore(backup); break;
        case HeldStep::Revert: hr = restore->RevertDatabase(); break;
        }
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_GT(stages, 2);
    EXPECT_EQ(FolderState(folder)["Beacon.lock.holder"], holder);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(StoredNames(), GetParam() == HeldStep::Restore ? Names{"Backed up"} : Names{"Current"});
    // Held to the end, and let go only at the close.
    EXPECT_EQ(other.start(), beacon::testing::OtherWorkstation::kRefused);
    restore = nullptr;
    ASSERT_EQ(installation.Broker()->Close(key), S_OK);
    key = 0;
    EXPECT_EQ(other.start(), beacon::testing::OtherWorkstation::kOpened);
}

INSTANTIATE_TEST_SUITE_P(Steps, AnotherWorkstationStarting,
                         ::testing::Values(HeldStep::Backup, HeldStep::Restore, HeldStep::Revert),
                         [](const auto& info) {
                             return std::string(info.param == HeldStep::Backup    ? "Backup"
                                                : info.param == HeldStep::Restore ? "Restore"
                                                                                  : "Revert");
                         });

} // namespace
