// Two workstations on one data folder whose file locks do not reach each
// other (a share whose client keeps locks to itself): each process here
// keeps its locks to itself and names a workstation of its own. The second
// is refused and told who holds the database; a holder that ended without
// letting go is settled as the clinic is told; a holder that lost its record
// writes nothing more.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "VelDBAccess/VelDBAccess.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/HolderRecord.h"
#include "platform/db/RefusalLog.h"
#include "platform/sys/FileFaults.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/FileCallFaults.h"
#include "testing/FreshProcess.h"
#include "testing/OtherWorkstation.h"
#include "testing/TempBeaconDatabase.h"

namespace {

constexpr const char* kThisWorkstation = "FRONT-DESK";
constexpr const char* kOpened = beacon::testing::OtherWorkstation::kOpened;
constexpr const char* kRefused = beacon::testing::OtherWorkstation::kRefused;

using Probe = beacon::testing::OtherWorkstation;

constexpr const char* kInsertAlone = "INSERT INTO PATIENT (PatientID, LastName) VALUES ('ALONE', 'A')";

// The hold's moments are measured on a clock the tests move on: what the
// clinic and the other workstation do comes a while after the holder's last
// sure sign of its hold (longer than DatabaseHold::kMoment), as it does
// where a person removes the record by hand.
std::atomic<int> minutesPassed{0};
std::chrono::steady_clock::time_point movedClock()
{
    return std::chrono::steady_clock::now() + std::chrono::minutes(minutesPassed.load());
}
void aWhileLater() { ++minutesPassed; }

class WorkstationsOnOneShare : public ::testing::Test {
public:
    void SetUp() override
    {
        ::setenv("BEACON_TEST_LOCKS_PER_PROCESS", "1", 1);
        ::setenv("BEACON_TEST_WORKSTATION", kThisWorkstation, 1);
        record = platform::db::HolderRecord::pathBeside(install.LockPath());
        platform::db::DatabaseHold::useClock(movedClock);
    }
    void TearDown() override
    {
        close();
        platform::db::DatabaseHold::useClock(nullptr);
        ::unsetenv("BEACON_TEST_LOCKS_PER_PROCESS");
        ::unsetenv("BEACON_TEST_WORKSTATION");
    }

    HRESULT open()
    {
        key = 0;
        const HRESULT hr = install.Broker()->Open(&key);
        if (FAILED(hr)) key = 0;
        return hr;
    }
    void close()
    {
        if (key) install.Broker()->Close(key);
        key = 0;
    }
    std::shared_ptr<platform::db::Connection> server()
    {
        platform::com::ComPtr<VELDBACCESSLib::IConnections> connections;
        IUnknown* lent = nullptr;
        EXPECT_EQ(install.Broker()->QueryInterface(connections.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(connections->GetConnection(key, VELDBACCESSLib::SERVER_SIDE_CURSOR, &lent), S_OK);
        return platform::db::connectionOf(lent);
    }
    // The patients stored, as another program reads the file.
    std::int64_t patients() const { return std::stoll(ask(install.DatabasePath(), "SELECT count(*) FROM PATIENT")); }
    // The one value `sql` gives on `database`, read through the engine's
    // own files alone, as another program reads them; "" when it fails.
    static std::string ask(const std::string& database, const char* sql)
    {
        sqlite3* db = nullptr;
        std::string answer;
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
                if (const unsigned char* text = sqlite3_column_text(stmt, 0)) answer = reinterpret_cast<const char*>(text);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return answer;
    }
    // Whether the file is a whole database, and the patients it holds.
    static std::string stateOf(const std::string& database)
    {
        return ask(database, "PRAGMA integrity_check") + " " +
               ask(database, "SELECT group_concat(PatientID || ':' || LastName, ';') FROM "
                             "(SELECT PatientID, LastName FROM PATIENT ORDER BY PatientID)");
    }
    // The database as another workstation's commit of `sql` leaves it from
    // `now` (made on a copy by the engine's own files).
    std::string laterState(const std::string& now, const char* sql) const
    {
        const std::string copy = install.Root() + "/other-workstation.db";
        putBytes(copy, now);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        std::string later = bytesOf(copy);
        std::filesystem::remove(copy);
        return later;
    }
    static std::string bytesOf(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Writes the file in place, as another workstation's writes reach it.
    static void putBytes(const std::string& path, const std::string& bytes)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    // The record of this workstation's hold removed, as the clinic does, or
    // replaced by another workstation's, which took the database since.
    platform::db::HolderRecord takeRecordAway(bool replaced)
    {
        platform::db::HolderRecord other;
        other.workstation = "EXAM-ROOM";
        other.machineId = "elsewhere";
        other.bootId = "its-boot";
        other.pid = 4242;
        other.token = "theirs";
        if (replaced) {
            writeText(record.string() + ".new", other.text());
            std::filesystem::rename(record.string() + ".new", record);
        } else {
            std::filesystem::remove(record);
        }
        return other;
    }
    // The tests' file layer goes over the program's (in a fresh process), so
    // what a test does comes between the file calls the program hands over.
    void faultableFilesOverTheProgramsOwn()
    {
        {
            auto first = platform::db::Connection::create();
            first->setMode(platform::db::ConnectMode::Read);
            first->open(install.DatabasePath());
        }
        beacon::testing::UseFaultableDatabaseFiles();
    }
    // Back to the database `before` and no record, with the broker closed.
    void putBack(const std::string& before)
    {
        close();
        std::filesystem::remove(record);
        std::filesystem::remove(install.DatabasePath() + "-journal");
        putBytes(install.DatabasePath(), before);
    }
    std::string recordText() const
    {
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeText(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::trunc) << text;
    }

    beacon::testing::TempBeaconDatabase install;
    std::filesystem::path record;
    DWORD key = 0;
};

TEST_F(WorkstationsOnOneShare, TheSecondIsRefusedToldWhoHoldsItAndStoresNothing)
{
    ASSERT_EQ(open(), S_OK);
    const std::int64_t before = patients();
    Probe other("save", "EXAM-ROOM");
    EXPECT_EQ(other.line(), kRefused);
    EXPECT_EQ(other.line(), ""); // refused, it got no connection to store with
    other.end();
    EXPECT_EQ(patients(), before);
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("The database is held by workstation '" + std::string(kThisWorkstation) + "' (process " +
                       std::to_string(::getpid()) + ") since "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(", last sign of life "), std::string::npos) << log;

    // Let go, the database is the other workstation's to take.
    close();
    EXPECT_FALSE(std::filesystem::exists(record));
    Probe after("save", "EXAM-ROOM");
    EXPECT_EQ(after.line(), kOpened);
    EXPECT_EQ(after.line(), kOpened);
    after.end();
    EXPECT_EQ(patients(), before + 1);
}

// A holder that ended without letting go, or that is stopped, or a record
// that cannot be read: what the next start here does, and what the clinic
// does about it.
struct LeftHolder {
    const char* name;
    const char* holder;     // the workstation of the probe that holds; null: `damage` is the record
    int signal;             // what happens to that probe: SIGKILL (it ends) or SIGSTOP (it freezes)
    const char* damage;     // the record's text when no probe holds
    HRESULT opened;         // this workstation's open meanwhile
    const char* logged;     // in the error log after that open
    bool clinicRemovesRecord; // else the holder is let go (continued and ended)
};

class HolderLeftBehind : public WorkstationsOnOneShare, public ::testing::WithParamInterface<LeftHolder> {};

TEST_P(HolderLeftBehind, IsSettledOnlyWhenProvedOrToldByTheClinic)
{
    const LeftHolder& c = GetParam();
    std::unique_ptr<Probe> probe;
    std::string logged = c.logged;
    if (c.holder) {
        probe = std::make_unique<Probe>("hold", c.holder);
        ASSERT_EQ(probe->line(), kOpened);
        const std::string pid = std::to_string(probe->pid());
        if (const auto at = logged.find("%pid"); at != std::string::npos) logged.replace(at, 4, pid);
        probe->signal(c.signal);
    } else {
        writeText(record, c.damage);
    }
    const std::string left = std::filesystem::exists(record) ? recordText() : "";
    EXPECT_EQ(open(), c.opened);
    EXPECT_NE(install.ErrorLog().find(logged), std::string::npos) << install.ErrorLog();
    if (c.opened == S_OK) return;
    // Refused, nothing of the holder's was touched.
    EXPECT_EQ(recordText(), left);
    if (c.clinicRemovesRecord) {
        std::filesystem::remove(record);
    } else {
        probe->signal(SIGCONT);
        probe->end();
    }
    EXPECT_EQ(open(), S_OK) << install.ErrorLog();
}

const std::string kCutShort = "Beacon database holder 1\nworkstation=EXAM-ROOM\nmachine=x\nboot=y\nprocess=7\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HolderLeftBehind,
    ::testing::Values(
        // This workstation's process is gone: proved, so settled at once.
        LeftHolder{"ThisWorkstationDied", kThisWorkstation, SIGKILL, nullptr, S_OK, "\tHOLD SETTLED\tCoDatabaseAccess: Removed the record of process %pid of this workstation since ", false},
        // Stopped, it still runs: held, until it goes on and closes.
        LeftHolder{"ThisWorkstationFrozen", kThisWorkstation, SIGSTOP, nullptr, E_DBA_DATABASE_ACCESS_DENIED, "The database is held by process %pid of this workstation since ", false},
        // Another workstation is never taken over: the clinic removes its record once it knows it is off.
        LeftHolder{"OtherWorkstationDied", "EXAM-ROOM", SIGKILL, nullptr, E_DBA_DATABASE_ACCESS_DENIED, "The database is held by workstation 'EXAM-ROOM' (process %pid) since ", true},
        LeftHolder{"OtherWorkstationFrozen", "EXAM-ROOM", SIGSTOP, nullptr, E_DBA_DATABASE_ACCESS_DENIED, "The database is held by workstation 'EXAM-ROOM' (process %pid) since ", false},
        // A record that cannot be read may be one being written: whether the database is held cannot be told.
        LeftHolder{"RecordDamaged", nullptr, 0, "\x01\x02 not a record", E_DBA_DATABASE_ACCESS_DENIED, "cannot be read (it is not a holder record of this program): whether another workstation holds it cannot be told", true},
        LeftHolder{"RecordCutShort", nullptr, 0, kCutShort.c_str(), E_DBA_DATABASE_ACCESS_DENIED, "cannot be read (it is incomplete)", true},
        LeftHolder{"RecordEmpty", nullptr, 0, "", E_DBA_DATABASE_ACCESS_DENIED, "cannot be read (it is incomplete)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Workstations starting at once: one has the database, every other is refused.
TEST_F(WorkstationsOnOneShare, OfSeveralStartingAtOnceOneHoldsTheDatabase)
{
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Probe>> probes;
        for (const char* name : {"ROOM-1", "ROOM-2", "ROOM-3", "ROOM-4"}) probes.push_back(std::make_unique<Probe>("hold", name));
        int opened = 0, refused = 0;
        for (auto& probe : probes) {
            const std::string result = probe->line();
            opened += result == kOpened;
            refused += result == kRefused;
        }
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(refused, 3);
        probes.clear();
        EXPECT_FALSE(std::filesystem::exists(record));
    }
}

// The holder's record replaced (another workstation took the database after
// the share's server lost it) or gone: the holder writes nothing more, in a
// transaction begun before or a statement of its own, and leaves the other's
// record alone.
TEST_F(WorkstationsOnOneShare, AHolderThatLostItsRecordWritesNothing)
{
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        ASSERT_EQ(open(), S_OK);
        auto connection = server();
        const std::int64_t before = patients();
        connection->beginTrans();
        connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('IN-TRANSACTION', 'A')");
        const platform::db::HolderRecord other = takeRecordAway(replaced);
        EXPECT_THROW(connection->commitTrans(), platform::db::DbError);
        EXPECT_THROW(connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('ALONE', 'B')"),
                     platform::db::DbError);
        EXPECT_EQ(patients(), before);
        close();
        EXPECT_EQ(std::filesystem::exists(record), replaced);
        if (replaced) {
            EXPECT_EQ(recordText(), other.text());
        }
        std::filesystem::remove(record);
    }
}

// The clinic removes the record of a workstation that still runs, idle, and
// another workstation takes the database: the first reads nothing more and
// makes no journal beside the other's (whose locks it does not see), each of
// its steps refused as the database held by another; every save of the
// other's told done is stored.
TEST_F(WorkstationsOnOneShare, AHolderThatLostItsRecordTouchesTheDatabaseFilesNoMore)
{
    beacon::testing::UseFaultableDatabaseFiles();
    ASSERT_EQ(open(), S_OK);
    auto connection = server();
    std::filesystem::remove(record);
    aWhileLater();
    Probe other("hold", "EXAM-ROOM");
    ASSERT_EQ(other.line(), kOpened);
    const std::int64_t before = patients();
    std::vector<std::string> written;
    {
        platform::sys::ScopedFileFault watch([&](platform::sys::FileOperation operation, const std::string& from,
                                                 const std::string&) {
            if (operation != platform::sys::FileOperation::Read && from.rfind(install.DatabasePath(), 0) == 0)
                written.push_back(from);
            return DWORD{ERROR_SUCCESS};
        });
        const std::function<void()> steps[] = {
            [&] {
                auto rs = platform::db::Recordset::create();
                rs->open("SELECT count(*) FROM PATIENT", connection, platform::db::CursorType::Static,
                         platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
            },
            [&] { connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('ALONE', 'A')"); },
            [&] {
                connection->beginTrans();
                connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('IN-TRANSACTION', 'A')");
                connection->commitTrans();
            },
        };
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            try {
                steps[i]();
                ADD_FAILURE() << "not refused";
            } catch (const platform::db::DbError& e) {
                EXPECT_EQ(e.systemError(), ERROR_SHARING_VIOLATION) << e.what();
                EXPECT_NE(std::string(e.what()).find("no longer held by this program"), std::string::npos) << e.what();
            }
            other.next();
            EXPECT_EQ(other.line(), kOpened); // the other's save, told done
        }
    }
    EXPECT_EQ(written, std::vector<std::string>{});
    EXPECT_EQ(patients(), before + 3);
    other.end();
    close();
}

// A record that cannot be read for a while (a share that answers with an
// error) tells nothing about who holds the database: each step meanwhile is
// refused by that cause, not as the database held by another, and once the
// record reads again as this holder's the holder goes on.
TEST_F(WorkstationsOnOneShare, ARecordThatCannotBeReadNowRefusesByItsCauseUntilItReadsAgain)
{
    ASSERT_EQ(open(), S_OK);
    auto connection = server();
    const std::filesystem::path aside = record.string() + ".aside";
    std::filesystem::rename(record, aside);
    std::filesystem::create_directory(record); // read as a directory: EINVAL
    try {
        connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('MEANWHILE', 'A')");
        ADD_FAILURE() << "not refused";
    } catch (const platform::db::DbError& e) {
        EXPECT_NE(e.systemError(), ERROR_SHARING_VIOLATION) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot be read now (Invalid argument)"), std::string::npos) << e.what();
    }
    std::filesystem::remove(record);
    std::filesystem::rename(aside, record);
    const std::int64_t before = patients();
    EXPECT_NO_THROW(connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('AFTER', 'A')"));
    EXPECT_EQ(patients(), before + 1);
    close();
    EXPECT_FALSE(std::filesystem::exists(record));
}

// A share whose client reconnected by itself answers the first look at the
// record after the drop as if the record were not there. The holder looks
// again and, its record still there and its own, goes on: the save is
// stored, later saves too, and its Exit removes the record. Where another
// workstation took the database meanwhile it says so.
std::atomic<int> looksAnsweredGone{0};

TEST_F(WorkstationsOnOneShare, AfterTheSharesClientReconnectedTheHolderGoesOnWhileItsRecordIsItsOwn)
{
    struct Case {
        const char* name;
        int answeredGone; // looks the share answers as if the record were not there
        bool takenMeanwhile;
        bool stored;
    };
    for (const Case& c : {Case{"reconnected", 1, false, true}, Case{"taken meanwhile", 1, true, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(open(), S_OK);
        auto connection = server();
        const std::int64_t before = patients();
        const platform::db::HolderRecord other = c.takenMeanwhile ? takeRecordAway(true) : platform::db::HolderRecord{};
        aWhileLater();
        looksAnsweredGone = c.answeredGone;
        platform::db::DatabaseHold::failLooks([] { return looksAnsweredGone-- > 0 ? ENOENT : 0; });
        try {
            connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('AFTER-DROP', 'A')");
            EXPECT_TRUE(c.stored);
        } catch (const platform::db::DbError& e) {
            EXPECT_FALSE(c.stored) << e.what();
            EXPECT_NE(std::string(e.what()).find("no longer held by this program"), std::string::npos) << e.what();
        }
        platform::db::DatabaseHold::failLooks(nullptr);
        EXPECT_EQ(patients(), before + (c.stored ? 1 : 0));
        if (c.stored) {
            EXPECT_NO_THROW(connection->execute(kInsertAlone));
            EXPECT_EQ(patients(), before + 2);
        }
        close();
        EXPECT_EQ(std::filesystem::exists(record), c.takenMeanwhile);
        if (c.takenMeanwhile) {
            EXPECT_EQ(recordText(), other.text());
        }
        std::filesystem::remove(record);
    }
}

// A step of several reads and a save, a while after the step before: the
// record is read once as the step begins and once at the save's commit,
// however many transactions the step's reads take.
TEST_F(WorkstationsOnOneShare, AStepReadsTheRecordOnceAndItsCommitOnceMore)
{
    ASSERT_EQ(open(), S_OK);
    auto connection = server();
    aWhileLater();
    const std::uint64_t before = platform::db::DatabaseHold::recordLooks();
    for (int read = 0; read < 5; ++read) {
        auto rs = platform::db::Recordset::create();
        rs->open("SELECT count(*) FROM PATIENT", connection, platform::db::CursorType::Static,
                 platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    }
    connection->beginTrans();
    connection->execute(kInsertAlone);
    connection->commitTrans();
    EXPECT_EQ(platform::db::DatabaseHold::recordLooks() - before, 2u);
    close();
}

// Another program switched the database to a write-ahead log, with which
// the engine keeps its shared lock on the file from one transaction to the
// next: a holder whose record was replaced is still refused at its next
// read, and at its Exit leaves the other's record where it is.
TEST_F(WorkstationsOnOneShare, WithAWriteAheadLogAHolderThatLostItsRecordReadsNothingMore)
{
    beacon::testing::UseFaultableDatabaseFiles();
    ASSERT_EQ(open(), S_OK);
    auto connection = server();
    EXPECT_EQ(ask(install.DatabasePath(), "PRAGMA journal_mode = WAL"), "wal");
    const auto count = [&] {
        auto rs = platform::db::Recordset::create();
        rs->open("SELECT count(*) FROM PATIENT", connection, platform::db::CursorType::Static,
                 platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    };
    EXPECT_NO_THROW(count());
    const platform::db::HolderRecord other = takeRecordAway(true);
    aWhileLater();
    try {
        count();
        ADD_FAILURE() << "not refused";
    } catch (const platform::db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("no longer held by this program"), std::string::npos) << e.what();
    }
    std::vector<std::string> touched;
    {
        platform::sys::ScopedFileFault watch([&](platform::sys::FileOperation operation, const std::string& from,
                                                 const std::string& to) {
            if (operation != platform::sys::FileOperation::Read &&
                (from.rfind(record.string(), 0) == 0 || to.rfind(record.string(), 0) == 0))
                touched.push_back(from + " " + to);
            return DWORD{ERROR_SUCCESS};
        });
        close();
    }
    EXPECT_EQ(touched, std::vector<std::string>{});
    EXPECT_EQ(recordText(), other.text());
    std::filesystem::remove(record);
}

// Fills the database with patients enough for a read or a commit to take
// many calls.
void addPatients(platform::db::Connection& connection, const std::string& prefix, int count)
{
    connection.beginTrans();
    for (int i = 0; i < count; ++i)
        connection.execute("INSERT INTO PATIENT (PatientID, LastName) VALUES (?, ?)",
                           {platform::db::Value(prefix + std::to_string(i)),
                            platform::db::Value(std::string(300, static_cast<char>('a' + i % 26)))});
    connection.commitTrans();
}

// The record of the holder removed or replaced (true) at each stage of a
// step, another workstation writing the database meanwhile, its locks not
// seen here.
class RecordTakenAway : public WorkstationsOnOneShare, public ::testing::WithParamInterface<bool> {};

// ... before a backup's read and at each of its reads of the database: no
// copy read while the hold was lost is told done, so every copy told done is
// whole and of one state; every later write of the holder is refused.
TEST_P(RecordTakenAway, AtEachReadOfABackupNoCopyIsToldDoneUnlessWholeAndOfOneState)
{
    beacon::testing::UseFaultableDatabaseFiles();
    const std::string database = install.DatabasePath();
    const std::string target = install.Root() + "/backup.db";
    ASSERT_EQ(open(), S_OK);
    addPatients(*server(), "P", 300);
    close();
    const std::string before = bytesOf(database);
    const std::string later = laterState(before, "UPDATE PATIENT SET LastName = 'CHANGED ' || LastName;"
                                                 "DELETE FROM PATIENT WHERE rowid % 3 = 0;"
                                                 "INSERT INTO PATIENT (PatientID, LastName) VALUES ('OTHER', 'B')");
    const std::string whole = stateOf(database);
    ASSERT_EQ(whole.rfind("ok ", 0), 0u) << whole;
    int stage = 0;
    for (bool changed = true; changed; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        changed = false;
        std::filesystem::remove(target);
        ASSERT_EQ(open(), S_OK);
        auto connection = server();
        auto reader = platform::db::Connection::create();
        reader->setMode(platform::db::ConnectMode::Read);
        reader->open(database);
        const auto otherWorkstationWrites = [&] {
            aWhileLater();
            takeRecordAway(GetParam());
            putBytes(database, later);
            changed = true;
        };
        if (stage == 0) otherWorkstationWrites();
        int reads = 0;
        try {
            const beacon::testing::ScopedDatabaseRead during([&](const std::string& path) {
                if (path == database && ++reads == stage) otherWorkstationWrites();
                return false;
            });
            reader->backupTo(target);
            EXPECT_FALSE(changed) << "told done, read while another workstation wrote";
            EXPECT_EQ(stateOf(target), whole);
        } catch (const platform::db::DbError& e) {
            EXPECT_TRUE(changed) << e.what();
            EXPECT_NE(std::string(e.what()).find("no longer held by this program"), std::string::npos) << e.what();
            EXPECT_FALSE(std::filesystem::exists(target));
        }
        reader->close();
        if (changed) {
            EXPECT_THROW(connection->execute(kInsertAlone), platform::db::DbError);
        }
        putBack(before);
    }
    EXPECT_GT(stage, 10); // the copy read the file in many calls
}

// ... before a backup begins: its reading connection reads nothing of the
// database, not even the header the engine reads as it opens a file, and
// is refused as no longer held.
TEST_P(RecordTakenAway, ABackupBegunAfterReadsNothing)
{
    beacon::testing::UseFaultableDatabaseFiles();
    const std::string database = install.DatabasePath();
    ASSERT_EQ(open(), S_OK);
    aWhileLater();
    takeRecordAway(GetParam());
    int reads = 0;
    const beacon::testing::ScopedDatabaseRead counted([&](const std::string& path) {
        reads += path == database;
        return false;
    });
    auto reader = platform::db::Connection::create();
    reader->setMode(platform::db::ConnectMode::Read);
    try {
        reader->open(database);
        ADD_FAILURE() << "opened";
    } catch (const platform::db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("no longer held by this program"), std::string::npos) << e.what();
    }
    EXPECT_EQ(reads, 0);
}

// ... at each file call of a save, while the holder's network hangs for a
// while, and meanwhile another workstation puts the holder's journal back
// (rolling its commit back) and saves three patients. Once the network
// answers again the holder writes nothing more (nothing of its commit, no
// rollback, no journal removed), its save is told failed, and the other's
// three patients are all there as it left them.
TEST_P(RecordTakenAway, WhileASaveHangsNothingMoreOfItIsWritten)
{
    const bool replaced = GetParam();
    beacon::testing::InFreshProcess([&] {
        faultableFilesOverTheProgramsOwn();
        const std::string database = install.DatabasePath();
        const std::string journal = database + "-journal";
        ASSERT_EQ(open(), S_OK);
        addPatients(*server(), "P", 100);
        close();
        const std::string before = bytesOf(database);
        const std::string saved = laterState(
            before, "INSERT INTO PATIENT (PatientID, LastName) VALUES ('B1', 'B'), ('B2', 'B'), ('B3', 'B')");
        int stage = 1;
        for (bool hung = true; hung; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            hung = false;
            ASSERT_EQ(open(), S_OK);
            auto connection = server();
            int calls = 0;
            bool told = true;
            try {
                const platform::sys::ScopedFileFault network([&](platform::sys::FileOperation operation,
                                                                 const std::string& from, const std::string&) {
                    if (operation == platform::sys::FileOperation::Read || from.rfind(database, 0) != 0 ||
                        ++calls != stage)
                        return DWORD{ERROR_SUCCESS};
                    aWhileLater();
                    takeRecordAway(replaced);
                    std::filesystem::remove(journal);
                    putBytes(database, saved);
                    hung = true;
                    return DWORD{ERROR_SUCCESS};
                });
                addPatients(*connection, "A", 40);
            } catch (const platform::db::DbError& e) {
                told = false;
                if (hung) {
                    EXPECT_NE(std::string(e.what()).find("no longer held by this program"), std::string::npos)
                        << e.what();
                }
            }
            if (hung) {
                EXPECT_FALSE(told);
                EXPECT_TRUE(bytesOf(database) == saved) << "written after the hang: " << stateOf(database);
                EXPECT_FALSE(std::filesystem::exists(journal));
                EXPECT_THROW(connection->execute(kInsertAlone), platform::db::DbError);
                EXPECT_EQ(std::filesystem::exists(record), replaced);
            } else {
                EXPECT_TRUE(told);
            }
            putBack(before);
        }
        EXPECT_GT(stage, 10); // the save wrote in many calls
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordTakenAway, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Replaced" : "Removed"; });

// A step of the holder, as the stores write it: a patient deleted with her
// readings, a reading deleted, an import by hand (a new patient and her
// readings merged in one transaction), and Exit.
enum class StepKind { DeletePatient, DeleteReading, ImportByHand, Exit };

struct TakenDuring {
    const char* name;
    StepKind step;
    bool replaced; // the record replaced by another workstation's, or removed
};

void PrintTo(const TakenDuring& c, std::ostream* os) { *os << c.name; }

class RecordTakenDuring : public WorkstationsOnOneShare, public ::testing::WithParamInterface<TakenDuring> {};

void runStep(StepKind step, platform::db::Connection& connection)
{
    // Ended as the stores end a failed step: what was begun is rolled back.
    const auto inTransaction = [&](const std::function<void()>& work) {
        connection.beginTrans();
        try {
            work();
            connection.commitTrans();
        } catch (const platform::db::DbError&) {
            while (connection.transactionLevel() > 0) {
                try {
                    connection.rollbackTrans();
                } catch (const platform::db::DbError&) {
                }
            }
            throw;
        }
    };
    switch (step) {
    case StepKind::DeletePatient:
        inTransaction([&] {
            connection.execute("DELETE FROM PARAMETER_DATA WHERE InternalPatientID = "
                               "(SELECT InternalPatientID FROM PATIENT WHERE PatientID = 'P7')");
            connection.execute("DELETE FROM PATIENT WHERE PatientID = 'P7'");
        });
        break;
    case StepKind::DeleteReading:
        inTransaction([&] { connection.execute("DELETE FROM PARAMETER_DATA WHERE ParamRecordID = 5"); });
        break;
    case StepKind::ImportByHand:
        inTransaction([&] {
            connection.execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('IMPORTED', 'I')");
            for (int i = 0; i < 200; ++i)
                connection.execute("INSERT INTO PARAMETER_DATA (InternalPatientID, MeasCategory, ParamValue) "
                                   "SELECT InternalPatientID, 1, ? FROM PATIENT WHERE PatientID = 'IMPORTED'",
                                   {platform::db::Value(100.0 + i)});
        });
        break;
    case StepKind::Exit: break; // the broker's close, by the caller
    }
}

// Runs `step` on `connection` with `meet` run as it makes its `stage`th
// file call (counted from 1: the database's for a delete or an import,
// every call in the data folder `folder` for Exit); Exit ends the broker by
// `close`. The step's error, or "" where it was told done.
std::string runStepMeeting(StepKind step, std::shared_ptr<platform::db::Connection>& connection, int stage,
                           const std::string& database, const std::string& folder, const std::function<void()>& meet,
                           const std::function<void()>& close)
{
    int calls = 0;
    try {
        const platform::sys::ScopedFileFault network(
            [&](platform::sys::FileOperation operation, const std::string& from, const std::string& to) {
                const bool counted = step == StepKind::Exit
                                         ? from.rfind(folder, 0) == 0 || to.rfind(folder, 0) == 0
                                         : operation != platform::sys::FileOperation::Read && from.rfind(database, 0) == 0;
                if (counted && ++calls == stage) meet();
                return DWORD{ERROR_SUCCESS};
            });
        runStep(step, *connection);
        if (step == StepKind::Exit) {
            connection.reset();
            close();
        }
        return "";
    } catch (const platform::db::DbError& e) {
        return e.what()[0] ? e.what() : "failed";
    }
}

// The database the steps are taken on: 100 patients, 50 readings of P7.
void addPatientsAndReadings(platform::db::Connection& connection)
{
    addPatients(connection, "P", 100);
    for (int i = 0; i < 50; ++i)
        connection.execute("INSERT INTO PARAMETER_DATA (InternalPatientID, MeasCategory, ParamValue) "
                           "SELECT InternalPatientID, 1, ? FROM PATIENT WHERE PatientID = 'P7'",
                           {platform::db::Value(90.0 + i)});
}

// ... a while after the holder's last sure sign, before a step and at each
// of its file calls (the database's for a delete or an import, every call in
// the data folder for Exit), while another workstation puts the holder's
// journal back and saves three patients: the step is told failed, nothing
// more of it is written (no page, no rollback, no journal removed), later
// writes are refused, and the other's record stays where it put it.
TEST_P(RecordTakenDuring, NothingMoreOfTheStepIsWritten)
{
    const TakenDuring c = GetParam();
    beacon::testing::InFreshProcess([&] {
        faultableFilesOverTheProgramsOwn();
        const std::string database = install.DatabasePath();
        const std::string journal = database + "-journal";
        const std::string folder = record.parent_path().string();
        ASSERT_EQ(open(), S_OK);
        addPatientsAndReadings(*server());
        close();
        const std::string before = bytesOf(database);
        const std::string saved = laterState(
            before, "INSERT INTO PATIENT (PatientID, LastName) VALUES ('B1', 'B'), ('B2', 'B'), ('B3', 'B')");
        int stage = 0; // 0: while idle, before the step
        for (bool taken = true; taken; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            taken = false;
            ASSERT_EQ(open(), S_OK);
            auto connection = server();
            platform::db::HolderRecord other;
            const auto otherWorkstationWrites = [&] {
                aWhileLater();
                other = takeRecordAway(c.replaced);
                std::filesystem::remove(journal);
                putBytes(database, saved);
                taken = true;
            };
            if (stage == 0) otherWorkstationWrites();
            const std::string error =
                runStepMeeting(c.step, connection, stage, database, folder, otherWorkstationWrites, [&] { close(); });
            const bool told = error.empty();
            if (!told && taken) {
                EXPECT_NE(error.find("no longer held by this program"), std::string::npos) << error;
            }
            if (taken) {
                if (c.step != StepKind::Exit) {
                    EXPECT_FALSE(told);
                    EXPECT_THROW(connection->execute(kInsertAlone), platform::db::DbError);
                }
                EXPECT_TRUE(bytesOf(database) == saved) << "written after the record went: " << stateOf(database);
                EXPECT_FALSE(std::filesystem::exists(journal));
                close();
                EXPECT_TRUE(bytesOf(database) == saved) << "written at Exit: " << stateOf(database);
                EXPECT_EQ(std::filesystem::exists(record), c.replaced);
                if (c.replaced) {
                    EXPECT_EQ(recordText(), other.text());
                }
            } else {
                EXPECT_TRUE(told);
            }
            putBack(before);
            if (HasFailure()) break;
        }
        EXPECT_GT(stage, c.step == StepKind::Exit ? 4 : 10); // the step made many calls
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordTakenDuring,
    ::testing::Values(TakenDuring{"DeletePatientReplaced", StepKind::DeletePatient, true},
                      TakenDuring{"DeletePatientRemoved", StepKind::DeletePatient, false},
                      TakenDuring{"DeleteReadingReplaced", StepKind::DeleteReading, true},
                      TakenDuring{"DeleteReadingRemoved", StepKind::DeleteReading, false},
                      TakenDuring{"ImportByHandReplaced", StepKind::ImportByHand, true},
                      TakenDuring{"ImportByHandRemoved", StepKind::ImportByHand, false},
                      TakenDuring{"ExitReplaced", StepKind::Exit, true},
                      TakenDuring{"ExitRemoved", StepKind::Exit, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Exit with each of its file calls failing once (a share that does not
// answer once, a disk gone read-only as the program ends), the database
// engine's own among them: the record still goes, and the other workstation
// opens the database at once.
TEST_F(WorkstationsOnOneShare, AnExitThatMeetsAFailedCallStillLetsTheOtherWorkstationIn)
{
    beacon::testing::UseFaultableDatabaseFiles();
    const std::string folder = record.parent_path().string();
    int failed = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE("call " + std::to_string(nth) + " of Exit failed");
        ASSERT_EQ(open(), S_OK);
        if (!beacon::testing::RunWithCallFault(folder, nth, beacon::testing::CallFault::IoError, [&] { close(); }))
            break;
        ++failed;
        RecordProperty("failed calls", failed);
        EXPECT_FALSE(std::filesystem::exists(record)) << recordText();
        Probe other("starts", "EXAM-ROOM");
        EXPECT_EQ(other.start(), kOpened) << install.ErrorLog();
        other.end();
        if (HasFailure()) break;
    }
    EXPECT_GE(failed, 3); // the move aside, the read of what was moved, its removal
}

// The share goes down as the program ends (a shutdown, a logout) and comes
// back a while later: every file call in the data folder fails meanwhile
// (each look at the record with `error`), and the clinic or another
// workstation may change the record meanwhile. Time runs on a clock of the
// test's own, which the release's waits move on.
enum class Meanwhile { Kept, Removed, Replaced };

struct ShareDown {
    const char* name;
    int error;
    std::chrono::milliseconds lasts;
    Meanwhile meanwhile;
    bool letGo;       // the record goes: within the release's time
    bool looksAnswer; // the looks at the record answer: the move aside, the read of what was moved and its removal fail
};

void PrintTo(const ShareDown& c, std::ostream* os) { *os << c.name; }

std::atomic<std::int64_t> heldFor{0}; // nanoseconds the release waited
std::atomic<std::int64_t> downFor{0}; // how long the share stays down, from the first wait on
std::atomic<int> downWith{0};
std::function<void()> halfWayThere; // what happens once the share was down half its time
std::chrono::steady_clock::time_point waitedClock()
{
    return std::chrono::steady_clock::time_point{} + std::chrono::hours(1) + std::chrono::nanoseconds(heldFor.load());
}
bool shareDown() { return heldFor.load() < downFor.load(); }
void waitOnTheClock(std::chrono::steady_clock::duration pause)
{
    const std::int64_t before = heldFor.load();
    heldFor += std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
    if (before < downFor.load() / 2 && heldFor.load() >= downFor.load() / 2 && halfWayThere) halfWayThere();
}

class ExitThroughAShareDown : public WorkstationsOnOneShare, public ::testing::WithParamInterface<ShareDown> {};

// Exit's release is tried again over a few seconds: a share down for less
// than that lets the record go (removed meanwhile, it stays gone; replaced
// by another workstation's, that one stays as it is) and the other
// workstation opens the database; one down longer keeps it, the log says
// so, and Exit still ends within the release's time.
TEST_P(ExitThroughAShareDown, TheRecordGoesOnceTheShareAnswersWithinTheReleasesTime)
{
    const ShareDown c = GetParam();
    // Every call in the data folder, the database engine's own among them.
    beacon::testing::UseFaultableDatabaseFiles();
    const std::string files = record.parent_path().string() + "/";
    ASSERT_EQ(open(), S_OK);
    platform::db::HolderRecord other;
    halfWayThere = [&] {
        if (c.meanwhile != Meanwhile::Kept) other = takeRecordAway(c.meanwhile == Meanwhile::Replaced);
    };
    heldFor = 0;
    downFor = std::chrono::duration_cast<std::chrono::nanoseconds>(c.lasts).count();
    downWith = c.error;
    platform::db::DatabaseHold::useClock(waitedClock);
    platform::db::DatabaseHold::useSleep(waitOnTheClock);
    if (!c.looksAnswer) platform::db::DatabaseHold::failLooks([] { return shareDown() ? downWith.load() : 0; });
    {
        const platform::sys::ScopedFileFault down([&](platform::sys::FileOperation, const std::string& from,
                                                      const std::string& to) -> DWORD {
            const bool inside = from.rfind(files, 0) == 0 || to.rfind(files, 0) == 0;
            return inside && shareDown() ? ERROR_GEN_FAILURE : ERROR_SUCCESS;
        });
        close();
    }
    platform::db::DatabaseHold::failLooks(nullptr);
    platform::db::DatabaseHold::useSleep(nullptr);
    platform::db::DatabaseHold::useClock(movedClock);
    halfWayThere = nullptr;
    EXPECT_LE(std::chrono::nanoseconds(heldFor.load()), platform::db::DatabaseHold::kReleaseWithin);
    const bool toldLeft = install.ErrorLog().find("HOLD NOT LET GO") != std::string::npos;
    EXPECT_EQ(toldLeft, !c.letGo) << install.ErrorLog();
    switch (c.meanwhile) {
    case Meanwhile::Replaced:
        EXPECT_EQ(recordText(), other.text());
        return;
    case Meanwhile::Removed:
    case Meanwhile::Kept:
        EXPECT_EQ(std::filesystem::exists(record), !c.letGo) << recordText();
        Probe starts("starts", "EXAM-ROOM");
        EXPECT_EQ(starts.start(), c.letGo ? kOpened : kRefused) << install.ErrorLog();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitThroughAShareDown,
    ::testing::Values(
        ShareDown{"IoErrorHalfASecond", EIO, std::chrono::milliseconds(500), Meanwhile::Kept, true, false},
        ShareDown{"NotConnectedThreeSeconds", ENOTCONN, std::chrono::seconds(3), Meanwhile::Kept, true, false},
        ShareDown{"StaleThreeSeconds", ESTALE, std::chrono::seconds(3), Meanwhile::Kept, true, false},
        ShareDown{"NoSpaceTwoSeconds", ENOSPC, std::chrono::seconds(2), Meanwhile::Kept, true, false},
        ShareDown{"MoveAsideFailsThreeSeconds", EIO, std::chrono::seconds(3), Meanwhile::Kept, true, true},
        ShareDown{"ReadOnlyLongerThanTheRelease", EROFS, std::chrono::seconds(60), Meanwhile::Kept, false, false},
        ShareDown{"MoveAsideFailsLongerThanTheRelease", EIO, std::chrono::seconds(60), Meanwhile::Kept, false, true},
        // A client that has just reconnected answers one look as if the record were not there.
        ShareDown{"GoneAtTheFirstLook", ENOENT, std::chrono::milliseconds(1), Meanwhile::Kept, true, false},
        ShareDown{"RemovedMeanwhile", ENOTCONN, std::chrono::seconds(3), Meanwhile::Removed, true, false},
        ShareDown{"ReplacedMeanwhile", ENOTCONN, std::chrono::seconds(3), Meanwhile::Replaced, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The share's client drops its connection and reconnects by itself (a
// share mounted to reconnect), or the share is mounted anew at the same
// place (its files then have new numbers): every handle opened before
// answers with `error` from then on, and its lock calls as `locks` says,
// while the files opened anew by their names answer.
struct Reconnect {
    const char* name;
    int error;
    bool takenMeanwhile; // another workstation took the database while the connection was down
    beacon::testing::DroppedLocks locks = beacon::testing::DroppedLocks::Kept;
    bool mountedAnew = false;
};

void dropShare(const Reconnect& c, const std::string& database)
{
    if (c.mountedAnew)
        beacon::testing::MountShareAnew(std::filesystem::path(database).parent_path().string(), c.error, c.locks);
    else
        beacon::testing::ReconnectShare(c.error, c.locks);
}

// The tests' file layer goes under the program's in the process the test
// runs in (InFreshProcess), before the fixture makes the first database:
// the program's handles are the ones the share's client drops.
struct FaultableFilesFirst {
    FaultableFilesFirst()
    {
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) beacon::testing::UseFaultableDatabaseFiles();
    }
};

class ShareReconnected : private FaultableFilesFirst,
                         public WorkstationsOnOneShare,
                         public ::testing::WithParamInterface<Reconnect> {};

// ... while the holder idles and at each file call of a save: a save told
// done is stored and one told failed is not; while the record is still
// this holder's, the save after an idle drop and every save after the one
// that met the drop are stored, and its Exit removes the record; where another workstation took the database meanwhile, each
// is refused as no longer held, nothing is written, and the other's record
// stays.
TEST_P(ShareReconnected, LaterSavesAreStoredWhileTheRecordIsTheHoldersOwn)
{
    const Reconnect c = GetParam();
    beacon::testing::InFreshProcess([&] {
        const std::string database = install.DatabasePath();
        ASSERT_EQ(open(), S_OK);
        addPatients(*server(), "P", 100);
        close();
        const std::string before = bytesOf(database);
        int stage = 0; // 0: while idle, before the save
        for (bool dropped = true; dropped; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            dropped = false;
            ASSERT_EQ(open(), S_OK);
            auto connection = server();
            const std::int64_t count = patients();
            platform::db::HolderRecord other;
            const auto reconnect = [&] {
                // Taken meanwhile, the holder's sure sign a moment ago lets
                // its save begin: its handle, found dropped, is not opened anew.
                if (c.takenMeanwhile)
                    other = takeRecordAway(true);
                else
                    aWhileLater();
                dropShare(c, database);
                dropped = true;
            };
            if (stage == 0) reconnect();
            const std::string atDrop = stage == 0 ? bytesOf(database) : "";
            int calls = 0;
            bool told = true;
            try {
                const platform::sys::ScopedFileFault network([&](platform::sys::FileOperation operation,
                                                                 const std::string& from, const std::string&) {
                    if (operation != platform::sys::FileOperation::Read && from.rfind(database, 0) == 0 &&
                        ++calls == stage)
                        reconnect();
                    return DWORD{ERROR_SUCCESS};
                });
                addPatients(*connection, "A", 40);
            } catch (const platform::db::DbError& e) {
                told = false;
                // Ended as the stores end a failed save.
                while (connection->transactionLevel() > 0) {
                    try {
                        connection->rollbackTrans();
                    } catch (const platform::db::DbError&) {
                    }
                }
                if (c.takenMeanwhile) {
                    EXPECT_NE(std::string(e.what()).find("no longer held by this program"), std::string::npos)
                        << e.what();
                }
            }
            EXPECT_EQ(patients(), count + (told ? 40 : 0));
            // Dropped while idle, the save only read when it met the drop: it goes on.
            if (stage == 0) {
                EXPECT_EQ(told, !c.takenMeanwhile);
            }
            int later = 0;
            for (const char* id : {"LATER-1", "LATER-2"}) {
                try {
                    connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES (?, 'L')",
                                        {platform::db::Value(std::string(id))});
                    ++later;
                } catch (const platform::db::DbError& e) {
                    EXPECT_TRUE(c.takenMeanwhile) << id << ": " << e.what();
                }
            }
            EXPECT_EQ(later, c.takenMeanwhile ? 0 : 2);
            EXPECT_EQ(patients(), count + (told ? 40 : 0) + later);
            EXPECT_EQ(ask(database, "PRAGMA integrity_check"), "ok");
            if (stage == 0 && c.takenMeanwhile) {
                EXPECT_TRUE(bytesOf(database) == atDrop) << "written after the hold was lost";
            }
            close();
            beacon::testing::ReconnectShare(0);
            EXPECT_EQ(std::filesystem::exists(record), c.takenMeanwhile);
            if (c.takenMeanwhile) {
                EXPECT_EQ(recordText(), other.text());
                // Its hold lost while idle is all this case shows.
                dropped = false;
            }
            std::filesystem::remove(record);
            std::filesystem::remove(database + "-journal");
            putBytes(database, before);
        }
        if (!c.takenMeanwhile) {
            EXPECT_GT(stage, 10); // the save wrote in many calls
        }
    });
}

// ... before a backup (its copy a file no hold guards, opened after the
// drop), a delete and Exit: each goes on, and Exit removes the record and
// leaves the database whole with no journal beside it.
TEST_P(ShareReconnected, ABackupADeleteAndExitGoOn)
{
    const Reconnect c = GetParam();
    if (c.takenMeanwhile) GTEST_SKIP() << "shown by the saves";
    beacon::testing::InFreshProcess([&] {
        const std::string database = install.DatabasePath();
        const std::string copy = install.Root() + "/copy.db";
        ASSERT_EQ(open(), S_OK);
        addPatients(*server(), "P", 10);
        auto reader = platform::db::Connection::create();
        reader->setMode(platform::db::ConnectMode::Read);
        reader->open(database);
        aWhileLater();
        dropShare(c, database);
        EXPECT_NO_THROW(reader->backupTo(copy));
        reader->close();
        EXPECT_EQ(ask(copy, "SELECT count(*) FROM PATIENT"), "10");
        dropShare(c, database);
        EXPECT_NO_THROW(server()->execute("DELETE FROM PATIENT WHERE PatientID = 'P1'"));
        EXPECT_EQ(ask(database, "SELECT count(*) FROM PATIENT"), "9");
        dropShare(c, database);
        close();
        EXPECT_FALSE(std::filesystem::exists(record));
        EXPECT_FALSE(std::filesystem::exists(database + "-journal"));
        EXPECT_EQ(ask(database, "PRAGMA integrity_check"), "ok");
    });
}

// The share mounted anew while the holder idles, with the file in the
// database's place and the record as each case has them. Where the record is
// still the holder's own and the file is the database it last saw, a read
// (the Patient List), saves and a backup go on, and Exit removes the record. A file
// that differs (a copy from before the last save, another program's change
// meanwhile) is never taken: each step is refused and tells the clinic to
// start Beacon again, nothing is written, and Exit still removes the record.
// A record removed or replaced meanwhile is told as the hold lost. Each
// refusal of a file not proven is told to the log of refusals, naming the
// file.
std::vector<std::string> refusalsTold;

enum class AtThePlace { TheDatabase, AnOlderCopy, ChangedMeanwhile };
enum class RecordThen { Kept, Removed, Replaced };
struct MountedAnew {
    const char* name;
    AtThePlace file;
    RecordThen record;
};

class ShareMountedAnew : private FaultableFilesFirst,
                         public WorkstationsOnOneShare,
                         public ::testing::WithParamInterface<MountedAnew> {};

TEST_P(ShareMountedAnew, TheHolderGoesOnOnlyOnTheDatabaseItHeld)
{
    const MountedAnew c = GetParam();
    beacon::testing::InFreshProcess([&] {
        const std::string database = install.DatabasePath();
        ASSERT_EQ(open(), S_OK);
        auto connection = server();
        addPatients(*connection, "P", 10);
        const std::string older = bytesOf(database);
        addPatients(*connection, "Q", 10);
        aWhileLater();
        platform::db::HolderRecord other;
        if (c.record != RecordThen::Kept) other = takeRecordAway(c.record == RecordThen::Replaced);
        beacon::testing::MountShareAnew(std::filesystem::path(database).parent_path().string(), ENOTCONN);
        if (c.file == AtThePlace::AnOlderCopy) putBytes(database, older);
        if (c.file == AtThePlace::ChangedMeanwhile)
            putBytes(database, laterState(bytesOf(database), "INSERT INTO PATIENT (PatientID, LastName) VALUES ('T', 'T')"));
        const std::string atThePlace = bytesOf(database);
        const bool goesOn = c.file == AtThePlace::TheDatabase && c.record == RecordThen::Kept;
        const bool unproven = c.file != AtThePlace::TheDatabase && c.record == RecordThen::Kept;
        platform::db::setRefusalLog([](const platform::db::Error& refusal) {
            refusalsTold.push_back(refusal.source + " - " + refusal.description);
        });
        const char* refusal = c.record != RecordThen::Kept ? "no longer held by this program" : "Start Beacon again";
        const std::vector<std::function<void()>> steps{
            [&] {
                auto rs = platform::db::Recordset::create();
                rs->open("SELECT count(*) FROM PATIENT", connection, platform::db::CursorType::Static,
                         platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
                EXPECT_EQ(rs->field(0).value().toInt64(), 20);
            },
            [&] { connection->execute(kInsertAlone); },
            [&] { addPatients(*connection, "R", 5); },
            [&] {
                // A backup's reading connection of its own, opened by the name.
                auto reader = platform::db::Connection::create();
                reader->setMode(platform::db::ConnectMode::Read);
                reader->open(database);
                reader->backupTo(install.Root() + "/copy.db");
                EXPECT_EQ(ask(install.Root() + "/copy.db", "SELECT count(*) FROM PATIENT"), "26");
            },
        };
        for (std::size_t step = 0; step < steps.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            try {
                steps[step]();
                EXPECT_TRUE(goesOn);
            } catch (const platform::db::DbError& e) {
                EXPECT_FALSE(goesOn) << e.what();
                EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
                EXPECT_EQ(e.systemError(), unproven ? platform::db::kNotProvenCause : ERROR_SHARING_VIOLATION);
                while (connection->transactionLevel() > 0) connection->rollbackTrans();
            }
        }
        platform::db::setRefusalLog(nullptr);
        if (unproven)
            EXPECT_GE(refusalsTold.size(), steps.size());
        else
            EXPECT_EQ(refusalsTold.size(), 0u);
        for (const std::string& told : refusalsTold) {
            EXPECT_NE(told.find(database), std::string::npos) << told;
            EXPECT_NE(told.find("cannot be proven"), std::string::npos) << told;
        }
        if (goesOn) {
            EXPECT_EQ(patients(), 26);
        } else {
            EXPECT_TRUE(bytesOf(database) == atThePlace) << "written: " << stateOf(database);
        }
        close();
        EXPECT_FALSE(std::filesystem::exists(database + "-journal"));
        EXPECT_EQ(std::filesystem::exists(record), c.record == RecordThen::Replaced);
        if (c.record == RecordThen::Replaced) {
            EXPECT_EQ(recordText(), other.text());
        }
        if (!goesOn) {
            EXPECT_TRUE(bytesOf(database) == atThePlace) << "written at Exit: " << stateOf(database);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareMountedAnew,
    ::testing::Values(MountedAnew{"TheDatabase", AtThePlace::TheDatabase, RecordThen::Kept},
                      MountedAnew{"AnOlderCopy", AtThePlace::AnOlderCopy, RecordThen::Kept},
                      MountedAnew{"ChangedMeanwhile", AtThePlace::ChangedMeanwhile, RecordThen::Kept},
                      MountedAnew{"RecordRemoved", AtThePlace::TheDatabase, RecordThen::Removed},
                      MountedAnew{"RecordReplaced", AtThePlace::TheDatabase, RecordThen::Replaced}),
    [](const auto& info) { return std::string(info.param.name); });

// The share mounted anew, its client refusing the unlock of a handle
// opened before, while the holder idles and at each file call of a delete,
// an import by hand and Exit (every call in the data folder), a while after
// its last sure sign, the record kept, removed or replaced meanwhile: what
// the step told is what is stored (read as another program reads it, which
// puts a journal left back); while the record is the holder's own a later
// save is stored, else refused; the database stays whole; Exit removes the
// record where it is the holder's, and another's stays.
struct MountedDuring {
    const char* name;
    StepKind step;
    RecordThen record;
};

class ShareMountedAnewDuring : private FaultableFilesFirst,
                               public WorkstationsOnOneShare,
                               public ::testing::WithParamInterface<MountedDuring> {};

TEST_P(ShareMountedAnewDuring, WhatIsToldIsWhatIsStored)
{
    const MountedDuring c = GetParam();
    beacon::testing::InFreshProcess([&] {
        const std::string database = install.DatabasePath();
        const std::string folder = record.parent_path().string();
        const auto rows = [&] {
            return ask(database, "SELECT count(*) FROM PATIENT") + ":" +
                   ask(database, "SELECT count(*) FROM PARAMETER_DATA");
        };
        ASSERT_EQ(open(), S_OK);
        addPatientsAndReadings(*server());
        close();
        const std::string before = bytesOf(database);
        const std::string atStart = rows();
        const bool kept = c.record == RecordThen::Kept;
        const bool replaced = c.record == RecordThen::Replaced;
        int stage = 0; // 0: while idle, before the step
        for (bool dropped = true; dropped; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            dropped = false;
            ASSERT_EQ(open(), S_OK);
            auto connection = server();
            platform::db::HolderRecord other;
            const auto mountAnew = [&] {
                aWhileLater();
                if (!kept) other = takeRecordAway(replaced);
                beacon::testing::MountShareAnew(folder, EIO, beacon::testing::DroppedLocks::UnlockRefused);
                dropped = true;
            };
            if (stage == 0) mountAnew();
            const std::string error =
                runStepMeeting(c.step, connection, stage, database, folder, mountAnew, [&] { close(); });
            const bool told = error.empty();
            // Dropped while idle, the step meets the record gone first; at a
            // call, it may meet the dropped handle first.
            if (!told && !kept && stage == 0) {
                EXPECT_NE(error.find("no longer held by this program"), std::string::npos) << error;
            }
            const bool taken = dropped && !kept;
            if (c.step != StepKind::Exit) {
                EXPECT_EQ(rows() != atStart, told) << rows();
                const std::string stored = rows();
                bool later = true;
                try {
                    connection->execute(kInsertAlone);
                } catch (const platform::db::DbError& e) {
                    later = false;
                    EXPECT_TRUE(taken) << e.what();
                }
                EXPECT_EQ(later, !taken);
                EXPECT_EQ(rows() != stored, later);
                connection.reset();
                close();
            }
            EXPECT_TRUE(told || c.step != StepKind::Exit);
            EXPECT_EQ(ask(database, "PRAGMA integrity_check"), "ok");
            EXPECT_EQ(std::filesystem::exists(record), taken && replaced);
            if (taken && replaced) {
                EXPECT_EQ(recordText(), other.text());
            }
            beacon::testing::ReconnectShare(0);
            putBack(before);
            if (HasFailure()) break;
        }
        EXPECT_GT(stage, 4);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareMountedAnewDuring,
    ::testing::Values(MountedDuring{"DeletePatientKept", StepKind::DeletePatient, RecordThen::Kept},
                      MountedDuring{"DeletePatientReplaced", StepKind::DeletePatient, RecordThen::Replaced},
                      MountedDuring{"DeleteReadingKept", StepKind::DeleteReading, RecordThen::Kept},
                      MountedDuring{"DeleteReadingRemoved", StepKind::DeleteReading, RecordThen::Removed},
                      MountedDuring{"ImportByHandKept", StepKind::ImportByHand, RecordThen::Kept},
                      MountedDuring{"ImportByHandRemoved", StepKind::ImportByHand, RecordThen::Removed},
                      MountedDuring{"ExitKept", StepKind::Exit, RecordThen::Kept},
                      MountedDuring{"ExitReplaced", StepKind::Exit, RecordThen::Replaced}),
    [](const auto& info) { return std::string(info.param.name); });

using beacon::testing::DroppedLocks;
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareReconnected,
    ::testing::Values(Reconnect{"EIO", EIO, false}, Reconnect{"ENOTCONN", ENOTCONN, false},
                      Reconnect{"ESTALE", ESTALE, false}, Reconnect{"TakenMeanwhile", EIO, true},
                      Reconnect{"UnlockRefused", EIO, false, DroppedLocks::UnlockRefused},
                      Reconnect{"LocksRefused", ENOTCONN, false, DroppedLocks::Refused},
                      Reconnect{"MountedAnew", ENOTCONN, false, DroppedLocks::Kept, true},
                      Reconnect{"MountedAnewUnlockRefused", ESTALE, false, DroppedLocks::UnlockRefused, true},
                      Reconnect{"MountedAnewTakenMeanwhile", EIO, true, DroppedLocks::Refused, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
