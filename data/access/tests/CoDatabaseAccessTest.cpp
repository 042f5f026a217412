// The access broker: opening under the lock file, the key, the two
// connections, the registry path, and every refusal with its code.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "VelDBAccess/VelDBAccess.h"
#include "data/common/DatabaseSchema.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbInterfaces.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"
#include "platform/sys/FileFaults.h"
#include "platform/text/Collation.h"
#include "platform/sys/Library.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/FileCallFaults.h"
#include "testing/TempBeaconDatabase.h"

using namespace VELDBACCESSLib;
using platform::com::ComPtr;

namespace {

const std::string kBin = std::getenv("BEACON_BIN_DIR") ? std::getenv("BEACON_BIN_DIR") : ".";

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::trunc);
    f << text;
}

class BrokerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        databasePath = install.DatabasePath();
        lockPath = install.LockPath();
        access = install.Broker();
        ASSERT_EQ(access->QueryInterface(connections.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(access->QueryInterface(database.ReleaseAndGetAddressOf()), S_OK);
    }
    void TearDown() override
    {
        if (key && access) access->Close(key);
    }

    void setValue(const char* name, const std::string& value) { install.SetDatabaseValue(name, value); }
    void deleteValue(const char* name) { install.DeleteDatabaseValue(name); }
    std::string errorLog() const { return install.ErrorLog(); }

    // Open in another process: its result.
    std::string openInAnotherProcess() const
    {
        FILE* pipe = ::popen((kBin + "/../tests/DbAccessProbe").c_str(), "r");
        char line[64] = {};
        if (!pipe || !std::fgets(line, sizeof line, pipe)) line[0] = 0;
        if (pipe) ::pclose(pipe);
        return std::string(line).substr(0, 10);
    }

    IUnknown* connection(_E_DB_CONN_CURSOR_LOCN cursor)
    {
        IUnknown* p = reinterpret_cast<IUnknown*>(0x1);
        EXPECT_EQ(connections->GetConnection(key, cursor, &p), S_OK);
        return p;
    }

    beacon::testing::TempBeaconDatabase install;
    std::string databasePath, lockPath;
    ComPtr<IAccess> access;
    ComPtr<IConnections> connections;
    ComPtr<IDatabase> database;
    DWORD key = 0;
};

TEST_F(BrokerTest, OpenIssuesAKeyAndLendsTwoOpenConnections)
{
    ASSERT_EQ(access->Open(&key), S_OK);
    EXPECT_NE(key, 0u);
    auto client = platform::db::connectionOf(connection(CLIENT_SIDE_CURSOR));
    auto server = platform::db::connectionOf(connection(SERVER_SIDE_CURSOR));
    ASSERT_TRUE(client && server);
    EXPECT_TRUE(client->isOpen());
    EXPECT_EQ(client->cursorLocation(), platform::db::CursorLocation::Client);
    EXPECT_EQ(server->cursorLocation(), platform::db::CursorLocation::Server);
    auto rs = platform::db::Recordset::create();
    rs->open("DATABASE_INFO", server, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
             platform::db::CommandType::Table);
    EXPECT_DOUBLE_EQ(rs->value(0).toDouble(), 1.0);
    EXPECT_TRUE(errorLog().empty());
}

TEST_F(BrokerTest, ASecondOpenInTheProcessIsRefusedAndTheFirstKeyStays)
{
    ASSERT_EQ(access->Open(&key), S_OK);
    ComPtr<IAccess> other;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CoDatabaseAccess, nullptr, CLSCTX_ALL, IAccess::Iid, other.ReleaseAndGetVoidAddress()),
        S_OK);
    DWORD second = 12345;
    EXPECT_EQ(other->Open(&second), E_DBA_DATABASE_ACCESS_DENIED);
    EXPECT_EQ(second, 0u);
    EXPECT_NE(connection(SERVER_SIDE_CURSOR), nullptr); // the state is shared by every object of the process
    EXPECT_NE(errorLog().find("CoDatabaseAccess::Open - Database access key already exists"), std::string::npos);
}

TEST_F(BrokerTest, AnotherProcessIsKeptOutUntilTheBrokerCloses)
{
    ASSERT_EQ(access->Open(&key), S_OK);
    EXPECT_EQ(openInAnotherProcess(), "0x8fea0008");
    ASSERT_EQ(access->Close(key), S_OK);
    key = 0;
    EXPECT_EQ(openInAnotherProcess(), "0x00000000");
}

TEST_F(BrokerTest, TheLockFileIsHeldExclusivelyWhileOpen)
{
    ASSERT_EQ(access->Open(&key), S_OK);
    auto intruder = platform::db::Connection::create();
    intruder->setMode(platform::db::ConnectMode::ShareExclusive);
    EXPECT_THROW(intruder->open(lockPath), platform::db::DbError);
    ASSERT_EQ(access->Close(key), S_OK);
    key = 0;
    intruder->open(lockPath);
    EXPECT_TRUE(intruder->isOpen());
}

// Replaces the database by a new SQLite file that `script` fills.
void replaceDatabase(const std::string& path, const std::string& script)
{
    std::remove(path.c_str());
    platform::db::createDatabase(path);
    if (script.empty()) return;
    auto connection = platform::db::Connection::create();
    connection->open(path);
    connection->executeScript(script);
}

// Changes the database in place.
void changeDatabase(const std::string& path, const std::string& script)
{
    auto connection = platform::db::Connection::create();
    connection->open(path);
    connection->executeScript(script);
}

constexpr const char* kForeign = "CoDatabaseAccess: Database file is no database of this program - ";

struct OpenFailure {
    const char* name;
    void (*spoil)(BrokerTest&);
    HRESULT expected;
    const char* logged;
};

class BrokerOpenFailure : public BrokerTest, public ::testing::WithParamInterface<OpenFailure> {};

const OpenFailure kOpenFailures[] = {
    {"LockValueMissing",
     [](BrokerTest& t) {
         t.deleteValue("Lock");
         std::remove(t.lockPath.c_str());
         std::remove(t.databasePath.c_str());
     },
     E_DBA_REGISTRY_ERR, "Registry error in CoDatabaseAccess::GetDatabasePath()."},
    {"PathValueMissing", [](BrokerTest& t) { t.deleteValue("Path"); }, E_DBA_REGISTRY_ERR,
     "Registry error in CoDatabaseAccess::GetDatabasePath()."},
    {"PathLongerThan255", [](BrokerTest& t) { t.setValue("Path", "/tmp/" + std::string(251, 'p')); },
     E_DBA_REGISTRY_ERR, "Registry error"},
    {"LockFileMissing", [](BrokerTest& t) { std::remove(t.lockPath.c_str()); }, E_DBA_LOCK_FILE_MISSING,
     "CoDatabaseAccess: User lock file - is missing."},
    {"DatabaseMissing", [](BrokerTest& t) { std::remove(t.databasePath.c_str()); }, E_DBA_DATA_FILE_MISSING,
     "CoDatabaseAccess: Database file is missing."},
    {"DatabaseReadOnly", [](BrokerTest& t) { ::chmod(t.databasePath.c_str(), 0444); }, E_DBA_DATA_FILE_WRITE_PROTECTED,
     "CoDatabaseAccess: Database file is write protected."},
    {"DatabaseIsNoDatabase", [](BrokerTest& t) { writeText(t.databasePath, std::string(3000, 'x')); },
     E_ADO_COULD_NOT_CONNECT, "CoDatabaseAccess: Unable to create client-side cursor connection."},
    {"DatabaseIsAnEmptyFile", [](BrokerTest& t) { writeText(t.databasePath, ""); }, E_ADO_COULD_NOT_CONNECT, kForeign},
    {"DatabaseIsAnEmptyDatabase", [](BrokerTest& t) { replaceDatabase(t.databasePath, ""); }, E_ADO_COULD_NOT_CONNECT,
     kForeign},
    {"DatabaseOfAnotherProgram",
     [](BrokerTest& t) { replaceDatabase(t.databasePath, "CREATE TABLE RECIPES (Name TEXT);"); },
     E_ADO_COULD_NOT_CONNECT, kForeign},
    {"DatabaseWithoutInfoTable", [](BrokerTest& t) { changeDatabase(t.databasePath, "DROP TABLE DATABASE_INFO;"); },
     E_ADO_COULD_NOT_CONNECT, "the table DATABASE_INFO is missing."},
    {"DatabaseWithoutInfoRow", [](BrokerTest& t) { changeDatabase(t.databasePath, "DELETE FROM DATABASE_INFO;"); },
     E_ADO_COULD_NOT_CONNECT, "the table DATABASE_INFO holds no row."},
    {"DatabaseOfANewerSchema",
     [](BrokerTest& t) {
         changeDatabase(t.databasePath, "PRAGMA user_version = " + std::to_string(DatabaseSchema::latestVersion() + 1));
     },
     E_ADO_COULD_NOT_CONNECT, "is newer than this program's."},
    {"LockIsNoDatabase", [](BrokerTest& t) { writeText(t.lockPath, std::string(3000, 'x')); },
     E_DBA_DATABASE_ACCESS_DENIED, "CoDatabaseAccess::LockDatabaseAccess(): Unable to open connection."},
};

TEST_P(BrokerOpenFailure, GivesItsCodeAndNoKey)
{
    GetParam().spoil(*this);
    key = 777;
    EXPECT_EQ(access->Open(&key), GetParam().expected);
    EXPECT_EQ(key, 0u);
    IUnknown* p = nullptr;
    EXPECT_EQ(connections->GetConnection(0, SERVER_SIDE_CURSOR, &p), E_DBA_DATABASE_ACCESS_DENIED);
    const std::string log = errorLog();
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    EXPECT_NE(log.find("CoDatabaseAccess::Open - failed"), std::string::npos) << log;
    // Whichever step failed, the lock file is left free.
    const int lock = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock >= 0) {
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << "the failed Open still holds the lock";
        ::close(lock);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokerOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// An old copy of the database put in place by hand opens and is brought up
// to date: names compare beyond ASCII without regard to case.
TEST_F(BrokerTest, ADatabaseOfAnEarlierSchemaIsBroughtUpToDateOnOpen)
{
    std::remove(databasePath.c_str());
    platform::db::createDatabase(databasePath);
    {
        auto old = platform::db::Connection::create();
        old->open(databasePath);
        DatabaseSchema::upgrade(*old, DatabaseSchema::scripts().first(1));
        old->execute("INSERT INTO PHYSICIAN (Title, FirstName, LastName) VALUES ('', 'Ann', 'Müller')");
    }
    ASSERT_EQ(access->Open(&key), S_OK);
    auto server = platform::db::connectionOf(connection(SERVER_SIDE_CURSOR));
    ASSERT_TRUE(server);
    EXPECT_EQ(DatabaseSchema::version(*server), DatabaseSchema::latestVersion());
    auto rs = platform::db::Recordset::create();
    rs->open("SELECT LastName FROM PHYSICIAN WHERE LastName = 'MÜLLER'", server, platform::db::CursorType::Static,
             platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(0).toText(), "Müller");
    EXPECT_TRUE(errorLog().empty()) << errorLog();
}

// An index of texts that compare without regard to case keeps the order of
// the collator that built it. Built by another ICU release (played here by
// the opposite order under the collation's name), it is rebuilt when the
// broker opens the database, and the rebuild is logged; built by this
// program's collator, it is let be.
TEST_F(BrokerTest, IndexesBuiltByAnotherCollatorVersionAreRebuiltOnOpen)
{
    struct Case {
        const char* name;
        bool otherVersion;
        const char* indexOrder; // the names as the index gives them after the open
    };
    const Case cases[] = {
        {"another version", true, "Adler,berg,Chen,dahl"},
        {"this version", false, "dahl,Chen,berg,Adler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto reversed = [](void*, int lengthA, const void* a, int lengthB, const void* b) {
                return -platform::text::CollateNoCase(
                    std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
                    std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
            };
            ASSERT_EQ(sqlite3_create_collation(db, "UNICODE_NOCASE", SQLITE_UTF8, nullptr, reversed), SQLITE_OK);
            const std::string version = c.otherVersion ? "1/0.0.0.0" : platform::db::noCaseCollationVersion();
            const std::string script =
                "DROP INDEX IF EXISTS PHYSICIAN_LastName; DELETE FROM PHYSICIAN;"
                "INSERT INTO PHYSICIAN (Title, FirstName, LastName) VALUES ('', 'A', 'Chen'), ('', 'B', 'Adler'),"
                " ('', 'C', 'dahl'), ('', 'D', 'berg');"
                "CREATE INDEX PHYSICIAN_LastName ON PHYSICIAN (LastName COLLATE UNICODE_NOCASE);"
                "UPDATE DATABASE_INFO SET CollationVersion = '" + version + "';";
            ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
        const std::string logBefore = errorLog();
        ASSERT_EQ(access->Open(&key), S_OK);
        auto server = platform::db::connectionOf(connection(SERVER_SIDE_CURSOR));
        ASSERT_TRUE(server);
        const auto scalar = [&](const char* sql) {
            auto rs = platform::db::Recordset::create();
            rs->open(sql, server, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                     platform::db::CommandType::Text);
            return rs->value(0).toText();
        };
        EXPECT_EQ(scalar("SELECT group_concat(LastName) FROM (SELECT LastName FROM PHYSICIAN INDEXED BY "
                         "PHYSICIAN_LastName ORDER BY LastName COLLATE UNICODE_NOCASE)"),
                  c.indexOrder);
        EXPECT_EQ(scalar("SELECT CollationVersion FROM DATABASE_INFO"), platform::db::noCaseCollationVersion());
        const std::string logged = errorLog().substr(logBefore.size());
        EXPECT_EQ(logged.find("\tREINDEX\tCoDatabaseAccess: Text order of collator version 1/0.0.0.0 is not that of " +
                              platform::db::noCaseCollationVersion() + " - indexes rebuilt.\n") != std::string::npos,
                  c.otherVersion)
            << logged;
        ASSERT_EQ(access->Close(key), S_OK);
        key = 0;
    }
}

// A refused database leaves nothing open: the lock is free at once and a
// good database put in its place opens with the same broker.
TEST_F(BrokerTest, ARefusedDatabaseLeavesTheLockFree)
{
    const std::string good = install.Root() + "/good.db";
    std::rename(databasePath.c_str(), good.c_str());
    replaceDatabase(databasePath, "CREATE TABLE RECIPES (Name TEXT);");
    ASSERT_EQ(access->Open(&key), E_ADO_COULD_NOT_CONNECT);
    EXPECT_NE(errorLog().find(std::string(kForeign) + "the file holds no tables of this program.\n"), std::string::npos)
        << errorLog();
    {
        auto probe = platform::db::Connection::create();
        probe->setMode(platform::db::ConnectMode::ShareExclusive);
        EXPECT_NO_THROW(probe->open(lockPath));
    }
    EXPECT_EQ(openInAnotherProcess(), "0xcfea0001");
    ASSERT_EQ(std::rename(good.c_str(), databasePath.c_str()), 0);
    ASSERT_EQ(access->Open(&key), S_OK);
    EXPECT_NE(connection(SERVER_SIDE_CURSOR), nullptr);
    EXPECT_EQ(openInAnotherProcess(), "0x8fea0008");
}

TEST_F(BrokerTest, RegistryFailureTouchesNoFile)
{
    deleteValue("Lock");
    std::remove(databasePath.c_str());
    EXPECT_EQ(access->Open(&key), E_DBA_REGISTRY_ERR);
    EXPECT_FALSE(std::ifstream(databasePath).good());
    EXPECT_TRUE(std::ifstream(lockPath).good());
}

TEST_F(BrokerTest, GetConnectionChecksKeyCursorAndPointer)
{
    IUnknown* p = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(connections->GetConnection(0, CLIENT_SIDE_CURSOR, &p), E_DBA_DATABASE_ACCESS_DENIED); // before Open
    ASSERT_EQ(access->Open(&key), S_OK);
    EXPECT_EQ(connections->GetConnection(key + 1, CLIENT_SIDE_CURSOR, &p), E_DBA_DATABASE_ACCESS_DENIED);
    EXPECT_EQ(connections->GetConnection(key, UNKNOWN_CURSOR_LOCN, &p), E_DBA_INVALID_ARG);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(connections->GetConnection(key, CLIENT_SIDE_CURSOR, nullptr), E_DBA_INVALID_ARG);
    EXPECT_NE(errorLog().find("CoDatabaseAccess::GetConnection(): Invalid cursor location argument."),
              std::string::npos);
}

TEST_F(BrokerTest, GetConnectionLendsTheSameObjectWithoutAReference)
{
    ASSERT_EQ(access->Open(&key), S_OK);
    IUnknown* first = connection(SERVER_SIDE_CURSOR);
    const ULONG before = (first->AddRef(), first->Release());
    IUnknown* second = connection(SERVER_SIDE_CURSOR);
    EXPECT_EQ(first, second);
    EXPECT_EQ((second->AddRef(), second->Release()), before);
    EXPECT_NE(connection(CLIENT_SIDE_CURSOR), first);
}

TEST_F(BrokerTest, CloseNeedsTheKeyAndHappensOnce)
{
    ASSERT_EQ(access->Open(&key), S_OK);
    EXPECT_EQ(access->Close(key ^ 0x5A5A), E_DBA_INVALID_ARG);
    EXPECT_NE(connection(CLIENT_SIDE_CURSOR), nullptr); // still open
    ASSERT_EQ(access->Close(key), S_OK);
    EXPECT_EQ(access->Close(key), E_DBA_INVALID_ARG);
    IUnknown* p = nullptr;
    EXPECT_EQ(connections->GetConnection(key, CLIENT_SIDE_CURSOR, &p), E_DBA_DATABASE_ACCESS_DENIED);
    key = 0;
}

TEST_F(BrokerTest, ReopeningReusesTheConnectionObjects)
{
    ASSERT_EQ(access->Open(&key), S_OK);
    IUnknown* client = connection(CLIENT_SIDE_CURSOR);
    IUnknown* server = connection(SERVER_SIDE_CURSOR);
    auto detached = platform::db::Recordset::create();
    detached->open("DATABASE_INFO", platform::db::connectionOf(client), platform::db::CursorType::Static,
                   platform::db::LockType::ReadOnly, platform::db::CommandType::Table);
    detached->setActiveConnection(nullptr);
    ASSERT_EQ(access->Close(key), S_OK);
    EXPECT_FALSE(platform::db::connectionOf(client)->isOpen());
    EXPECT_EQ(detached->recordCount(), 1); // a detached set outlives the connection
    ASSERT_EQ(access->Open(&key), S_OK);
    EXPECT_EQ(connection(CLIENT_SIDE_CURSOR), client);
    EXPECT_EQ(connection(SERVER_SIDE_CURSOR), server);
    EXPECT_TRUE(platform::db::connectionOf(client)->isOpen());
}

TEST_F(BrokerTest, DatabasePathComesFromTheRegistryOpenOrClosed)
{
    BSTR path = nullptr;
    ASSERT_EQ(database->GetDatabasePath(0, &path), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(path), databasePath);
    SysFreeString(path);
    ASSERT_EQ(access->Open(&key), S_OK);
    ASSERT_EQ(database->GetDatabasePath(key + 99, &path), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(path), databasePath);
    SysFreeString(path);
    EXPECT_EQ(database->GetDatabasePath(key, nullptr), E_DBA_INVALID_ARG);
    deleteValue("Path");
    path = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(database->GetDatabasePath(key, &path), E_DBA_REGISTRY_ERR);
    EXPECT_EQ(path, nullptr);
}

TEST_F(BrokerTest, RegisteredUnderItsProgIds)
{
    CLSID clsid{};
    ASSERT_EQ(platform::com::ClsidFromProgId(kProgId, clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_CoDatabaseAccess);
    ASSERT_EQ(platform::com::ClsidFromProgId(kProgIdVersioned, clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_CoDatabaseAccess);
}

} // namespace

namespace {

using platform::sys::FileOperation;

// A database file of schema step `version` in place of `path`: one patient
// (Ann Müller) and her readings 1 to `readings`.
void makeDatabaseOfStep(const std::string& path, int version, int readings)
{
    std::remove(path.c_str());
    platform::db::createDatabase(path);
    auto old = platform::db::Connection::create();
    old->open(path);
    DatabaseSchema::upgrade(*old, DatabaseSchema::scripts().first(static_cast<std::size_t>(version)));
    old->executeScript("INSERT INTO PATIENT (PatientID, FirstName, LastName) VALUES ('P1', 'Ann', 'Müller');"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(readings) +
                       ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag)"
                       " SELECT 1, 45292.0 + i / 8.0, i % 7 + 1, i, i % 4 + 1 FROM n;");
}

// How much room the disk has while the broker opens a database of an
// earlier schema version.
enum class Room {
    None,                  // every write of the database fails as on a full disk
    SmallJournal,          // a journal of a few pages fits, one of the whole file (a compaction's) does not
    FailingMedium,         // every write of the database fails as on a failing medium
    MediumFailingAtLength, // a journal of the whole file's length fails as on a failing medium
};

// A journal this long holds what a script or an index rebuild changes, not
// every page of the test's database.
constexpr std::uintmax_t kSmallJournal = 256 * 1024;

struct EarlierSchemaCase {
    const char* name;
    int version; // of the database found: 1 before the tables were rebuilt, 3 before a table and an index
    Room room;
    HRESULT expected;
    bool upToDate;      // whether the database is of the latest version afterwards
    const char* logged; // a line of the error log
};

class BrokerOnAFullDisk : public BrokerTest, public ::testing::WithParamInterface<EarlierSchemaCase> {
public:
    // The database at schema step `version`, with enough readings that a
    // copy of the whole file is far more than any script changes.
    void makeDatabaseOfVersion(int version) { makeDatabaseOfStep(databasePath, version, 20000); }

    platform::sys::FileFault faultOf(Room room) const
    {
        const std::string database = databasePath, journal = databasePath + "-journal";
        return [=](FileOperation operation, const std::string& from, const std::string&) -> DWORD {
            if (operation != FileOperation::Write || from.compare(0, database.size(), database) != 0)
                return ERROR_SUCCESS;
            const DWORD error = room == Room::None || room == Room::SmallJournal ? ERROR_DISK_FULL : ERROR_GEN_FAILURE;
            if (room == Room::None || room == Room::FailingMedium) return error;
            std::error_code ignored;
            return from == journal && std::filesystem::file_size(journal, ignored) >= kSmallJournal ? error
                                                                                                    : ERROR_SUCCESS;
        };
    }

    int versionOnDisk() const
    {
        auto c = platform::db::Connection::create();
        c->setMode(platform::db::ConnectMode::Read);
        c->open(databasePath);
        return DatabaseSchema::version(*c);
    }
};

constexpr HRESULT kDiskFull = HRESULT_FROM_WIN32(ERROR_DISK_FULL);

const EarlierSchemaCase kEarlierSchemaCases[] = {
    // Nothing could be written: the full disk is told, the database is left as it was.
    {"RebuildOnAFullDisk", 1, Room::None, kDiskFull, false,
     "\tERROR_DISK_FULL\tCoDatabaseAccess: Database file could not be brought up to date - "},
    {"NewTableOnAFullDisk", 3, Room::None, kDiskFull, false,
     "\tERROR_DISK_FULL\tCoDatabaseAccess: Database file could not be brought up to date - "},
    // Room for the scripts, not for a second copy of the file: the database
    // is up to date, the compaction after the rebuilt tables is logged only.
    {"RebuildWithoutRoomToCompact", 1, Room::SmallJournal, S_OK, true,
     "\tCOMPACT\tCoDatabaseAccess: Database file brought up to date but not compacted - "},
    {"RebuildOnAMediumFailingAtTheCompaction", 1, Room::MediumFailingAtLength, S_OK, true,
     "\tCOMPACT\tCoDatabaseAccess: Database file brought up to date but not compacted - "},
    // A new table and an index rebuild no table: nothing to compact.
    {"NewTableWithoutRoomToCompact", 3, Room::SmallJournal, S_OK, true, ""},
    // A medium that fails is no full disk.
    {"NewTableOnAFailingMedium", 3, Room::FailingMedium, E_ADO_COULD_NOT_CONNECT, false,
     "\tE_ADO_COULD_NOT_CONNECT\tCoDatabaseAccess: Database file could not be brought up to date - "},
};

// The start on a disk with little room tells what stopped it, and the start
// after room was made (or the same start, where the compaction alone did not
// fit) finds the database up to date with every reading.
TEST_P(BrokerOnAFullDisk, TellsAFullDiskAndNeverRefusesForTheCompaction)
{
    const EarlierSchemaCase& c = GetParam();
    makeDatabaseOfVersion(c.version);
    beacon::testing::UseFaultableDatabaseFiles();
    {
        platform::sys::ScopedFileFault fault(faultOf(c.room));
        EXPECT_EQ(access->Open(&key), c.expected);
    }
    const std::string log = errorLog();
    if (*c.logged)
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
        EXPECT_TRUE(log.empty()) << log;
    if (key) {
        ASSERT_EQ(access->Close(key), S_OK);
        key = 0;
    }
    EXPECT_EQ(versionOnDisk(), c.upToDate ? DatabaseSchema::latestVersion() : c.version);

    ASSERT_EQ(access->Open(&key), S_OK) << errorLog();
    auto server = platform::db::connectionOf(connection(SERVER_SIDE_CURSOR));
    ASSERT_TRUE(server);
    EXPECT_EQ(DatabaseSchema::version(*server), DatabaseSchema::latestVersion());
    auto rs = platform::db::Recordset::create();
    rs->open("SELECT count(*) FROM DIARY_DATA", server, platform::db::CursorType::Static,
             platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    EXPECT_EQ(rs->value(0).toInt32(), 20000);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokerOnAFullDisk, ::testing::ValuesIn(kEarlierSchemaCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// An open that brings a database of an earlier schema version up to date,
// cut at each call that writes it (under both models of what a power cut
// keeps of names): the next open finds a whole database, brings it up to
// date with every reading, and a save after it is kept by the open after.
// A database of step 3 (a new table and an index to add); with
// BEACON_FULL_SWEEPS set (run by hand) one of step 1 too, whose tables are
// rebuilt and the file compacted (some 150 calls more).
TEST_F(BrokerTest, AnUpgradeCutAtAnyCallIsFinishedByTheNextOpen)
{
    using beacon::testing::CallFault;
    beacon::testing::UseFaultableDatabaseFiles();
    const std::string folder = platform::sys::DirectoryOf(databasePath);
    const auto scalar = [&](const char* sql) {
        auto rs = platform::db::Recordset::create();
        rs->open(sql, platform::db::connectionOf(connection(SERVER_SIDE_CURSOR)), platform::db::CursorType::Static,
                 platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return rs->value(0).toText();
    };
    std::vector<int> versions{3};
    if (beacon::testing::FullSweeps()) versions.push_back(1);
    int cuts = 0;
    for (const int version : versions) {
        const std::string master = install.Root() + "/step" + std::to_string(version) + ".db";
        makeDatabaseOfStep(master, version, 300);
        changeDatabase(master, "DELETE FROM DIARY_DATA WHERE BgValue > 200;");
        for (const CallFault fault : beacon::testing::kEveryPowerCut) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE("step " + std::to_string(version) + ", " + beacon::testing::CallFaultName(fault) +
                             " at call " + std::to_string(nth));
                ASSERT_EQ(platform::sys::CopyFile(master, databasePath, false), ERROR_SUCCESS);
                const bool struck = beacon::testing::RunWithCallFault(folder, nth, fault, [&] {
                    DWORD cutKey = 0;
                    access->Open(&cutKey);
                });
                if (!struck) break;
                ++cuts;
                ASSERT_EQ(access->Open(&key), S_OK) << errorLog();
                EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
                EXPECT_EQ(scalar("PRAGMA user_version"), std::to_string(DatabaseSchema::latestVersion()));
                EXPECT_EQ(scalar("SELECT count(*) || ',' || CAST(sum(BgValue) AS INTEGER) FROM DIARY_DATA"),
                          "200,20100");
                EXPECT_EQ(scalar("SELECT LastName FROM PATIENT WHERE LastName = 'MÜLLER'"), "Müller");
                platform::db::connectionOf(connection(SERVER_SIDE_CURSOR))
                    ->execute("INSERT INTO DIARY_DATA (InternalPatientID, BgValue) VALUES (1, 999)");
                ASSERT_EQ(access->Close(key), S_OK);
                ASSERT_EQ(access->Open(&key), S_OK) << errorLog();
                EXPECT_EQ(scalar("SELECT count(*) FROM DIARY_DATA WHERE BgValue = 999"), "1");
                ASSERT_EQ(access->Close(key), S_OK);
                key = 0;
            }
        }
    }
    EXPECT_GT(cuts, 0);
    ::testing::Test::RecordProperty("cuts", cuts);
}

} // namespace
