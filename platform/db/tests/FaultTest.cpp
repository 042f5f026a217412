// Bad files and failing writes: a clear error every time, and no stored row lost.
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/db/UnsyncedCommits.h"
#include "platform/db/src/Session.h"
#include "platform/db/tests/ItemsTest.h"
#include "platform/sys/FileFaults.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/OtherDatabaseProgram.h"

namespace platform::db::testing {
namespace {

void overwrite(const std::filesystem::path& path, std::streamoff offset, std::size_t count)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    const std::string junk(count, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST(Faults, AFileThatIsNoDatabaseIsRefusedAtOpen)
{
    TempDir dir;
    const auto path = dir.path() / "notes.txt";
    {
        std::ofstream f(path);
        f << "These are my notes, not a database. They go on for a while so the file has some size to it.\n";
    }
    auto c = Connection::create();
    try {
        c->open(path);
        FAIL() << "opened a text file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), kErrEngine);
        EXPECT_EQ(e.nativeError(), SQLITE_NOTADB);
    }
    EXPECT_FALSE(c->isOpen());
    std::ifstream f(path);
    std::string first;
    std::getline(f, first);
    EXPECT_EQ(first.substr(0, 9), "These are"); // untouched
}

TEST(Faults, ADamagedTableGivesAnErrorNotACrash)
{
    TempDir dir;
    std::string sql = "CREATE TABLE T (A INTEGER, B TEXT);\n";
    for (int i = 0; i < 400; ++i)
        sql += "INSERT INTO T VALUES (" + std::to_string(i) + ", '" + std::string(60, 'x') + "');\n";
    const auto path = makeDatabase(dir, sql);
    overwrite(path, 3 * 4096 + 100, 2000); // inside one of the table's pages
    auto c = Connection::create();
    c->open(path);
    auto rs = Recordset::create();
    try {
        rs->open("SELECT * FROM T", c, CursorType::Static, LockType::ReadOnly, CommandType::Text);
        long total = 0;
        for (; !rs->eof(); rs->moveNext()) total += rs->value(0).toInt32();
        FAIL() << "read a damaged table (" << total << ")";
    } catch (const DbError& e) {
        EXPECT_EQ(e.nativeError() & 0xFF, SQLITE_CORRUPT);
        EXPECT_FALSE(c->errors().empty());
    }
    EXPECT_FALSE(rs->isOpen());
}

class FullDisk : public ItemsTest {
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        server->execute("CREATE TABLE NOTES (NoteID INTEGER PRIMARY KEY AUTOINCREMENT, Body TEXT)");
        auto pages = Recordset::create();
        pages->open("PRAGMA page_count", server, CursorType::Static, LockType::ReadOnly, CommandType::Text);
        // No page beyond those the file has now: the next write that needs one fails as on a full disk.
        server->execute("PRAGMA max_page_count = " + std::to_string(pages->value(0).toInt64()));
    }
    const std::string bigText = std::string(20000, 'n');
};

TEST_F(FullDisk, AFailedWriteThroughKeepsTheEditAndTheStoredRows)
{
    auto notes = open(server, LockType::Optimistic, "NOTES");
    notes->addNew();
    notes->setValue("Body", bigText);
    try {
        notes->update();
        FAIL() << "wrote beyond the last page";
    } catch (const DbError& e) {
        EXPECT_EQ(e.nativeError() & 0xFF, SQLITE_FULL);
    }
    EXPECT_EQ(notes->editMode(), EditMode::Add);
    notes->cancelUpdate();
    EXPECT_EQ(notes->recordCount(), 0);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"apple", "pear", "fig"}));
}

TEST_F(FullDisk, AFailedBatchWritesNothingInsideASave)
{
    auto items = detached();
    items->setValue("Qty", 77);
    items->update();
    items->moveLast();
    items->deleteCurrent();
    items->setActiveConnection(client);
    auto notes = open(client, LockType::BatchOptimistic, "NOTES");
    notes->addNew();
    notes->setValue("Body", bigText);
    notes->update();

    server->beginTrans();
    items->updateBatch(); // fits
    EXPECT_THROW(notes->updateBatch(), DbError);
    server->rollbackTrans(); // the save gives up as a whole

    EXPECT_EQ(storedNames(), (std::vector<std::string>{"apple", "pear", "fig"}));
    auto check = open(server, LockType::ReadOnly, "SELECT Qty FROM ITEMS WHERE Name = 'apple'", CommandType::Text);
    EXPECT_EQ(check->value(0).toInt32(), 3);
    EXPECT_EQ(notes->status(), RecordStatus::New); // still pending, can be saved again later
    EXPECT_EQ(server->transactionLevel(), 0);
}

// A backup that cannot be written says which file error stopped it, leaves
// no partial file and keeps an older backup of that name as it was.
struct BackupFailure {
    const char* name;
    std::uint32_t injected;    // a fault set through the file seam, 0 for none
    const char* target;        // relative to the test folder
    std::uint32_t systemError; // what the error reports
};

void PrintTo(const BackupFailure& c, std::ostream* os) { *os << c.name; }

class BackupFailures : public ::testing::TestWithParam<BackupFailure> {};

TEST_P(BackupFailures, TellTheFileErrorAndLeaveNothingBehind)
{
    const BackupFailure& c = GetParam();
    TempDir dir;
    const auto path = makeDatabase(dir, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)");
    const auto target = dir.path() / c.target;
    if (std::filesystem::exists(target.parent_path())) {
        std::ofstream older(target);
        older << "an older backup";
    }
    auto c1 = Connection::create();
    c1->open(path);
    std::optional<platform::sys::ScopedFileFault> fault;
    if (c.injected)
        fault.emplace([&](platform::sys::FileOperation, const std::string&, const std::string&) { return c.injected; });
    try {
        c1->backupTo(target);
        FAIL() << "backup written";
    } catch (const DbError& e) {
        EXPECT_EQ(e.systemError(), c.systemError);
        EXPECT_EQ(c1->errors().size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".partial"));
    if (std::filesystem::exists(target.parent_path())) {
        std::ifstream older(target);
        std::string text;
        std::getline(older, text);
        EXPECT_EQ(text, "an older backup");
    }
    EXPECT_TRUE(c1->isOpen());
}

const BackupFailure backupFailures[] = {
    {"DiskFull", 112, "backup.db", 112},
    {"AccessDenied", 5, "backup.db", 5},
    {"MissingFolder", 0, "no-such-folder/backup.db", 2},
};

INSTANTIATE_TEST_SUITE_P(Backup, BackupFailures, ::testing::ValuesIn(backupFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A transaction that fails at any point of its way, whatever fails there,
// ends rolled back, leaves the connection outside it and is told; the next
// save lands, and a fresh open of the file finds what the program was told.
enum class Fault {
    ReadHeld,       // another program holds a read: the commit cannot write the file
    WriteHeld,      // another program holds its write lock: no write gets in
    IoErrorOnce,    // the next write, flush or cut of a file fails as on a failing medium
    IoErrorLasting, // ... and every one after it, until the case ends
    DiskFullOnce,   // the next write fails as on a full disk
    DiskFullLasting,
    JournalKept,     // the rollback journal cannot be deleted
    FolderSyncFails, // the sync of the folder after the journal's removal fails, and every one after it
    FolderSyncFailsOnce, // ... and the next one works
    Refused,         // the engine refuses to end a savepoint on its own (RELEASE, ROLLBACK TO)
};

enum class Point { Start, Write, InnerCommit, OuterCommit, InnerRollback, OuterRollback };

struct TransactionFault {
    const char* name;
    int depth; // 1: the save's own transaction; 2: the save's levels nested within one of its caller's
    Point point;
    Fault fault;
};

void PrintTo(const TransactionFault& c, std::ostream* os) { *os << c.name; }

// Arms a fault of the file or of another program, and reads the file afresh.
class FaultArming : public ItemsTest {
protected:
    void SetUp() override
    {
        beacon::testing::UseFaultableDatabaseFiles();
        ItemsTest::SetUp();
        // Another program's lock is met at once, without the shared handle's wait.
        sqlite3_busy_timeout(server->session()->handle(), 0);
    }

    void arm(Fault fault)
    {
        using platform::sys::FileOperation;
        // The seam calls a copy of the fault each time: what it has done is kept here.
        auto failing = [this](FileOperation wanted, DWORD error, bool lasting) {
            return [this, wanted, error, lasting](FileOperation operation, const std::string&, const std::string&) {
                if (operation != wanted || (struck && !lasting)) return DWORD{ERROR_SUCCESS};
                struck = true;
                return error;
            };
        };
        switch (fault) {
        case Fault::ReadHeld:
            other.emplace(path);
            ASSERT_EQ((*other)("sql BEGIN; SELECT count(*) FROM ITEMS"), "ok");
            break;
        case Fault::WriteHeld:
            other.emplace(path);
            ASSERT_EQ((*other)("sql BEGIN IMMEDIATE"), "ok");
            break;
        case Fault::IoErrorOnce: files.emplace(failing(FileOperation::Write, ERROR_WRITE_FAULT, false)); break;
        case Fault::IoErrorLasting: files.emplace(failing(FileOperation::Write, ERROR_WRITE_FAULT, true)); break;
        case Fault::DiskFullOnce: files.emplace(failing(FileOperation::Write, ERROR_DISK_FULL, false)); break;
        case Fault::DiskFullLasting: files.emplace(failing(FileOperation::Write, ERROR_DISK_FULL, true)); break;
        case Fault::JournalKept: files.emplace(failing(FileOperation::Delete, ERROR_ACCESS_DENIED, true)); break;
        case Fault::FolderSyncFails: files.emplace(failing(FileOperation::SyncFolder, ERROR_GEN_FAILURE, true)); break;
        case Fault::FolderSyncFailsOnce:
            files.emplace(failing(FileOperation::SyncFolder, ERROR_GEN_FAILURE, false));
            break;
        case Fault::Refused:
            sqlite3_set_authorizer(
                server->session()->handle(),
                [](void*, int action, const char* verb, const char*, const char*, const char*) {
                    const bool ends = verb && (std::string(verb) == "RELEASE" || std::string(verb) == "ROLLBACK");
                    return action == SQLITE_SAVEPOINT && ends ? SQLITE_DENY : SQLITE_OK;
                },
                nullptr);
            break;
        }
    }

    void disarm()
    {
        files.reset();
        sqlite3_set_authorizer(server->session()->handle(), nullptr, nullptr);
        if (other) {
            EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
        }
        other.reset();
    }

    // The connection is inside a transaction exactly while it has levels:
    // nothing is left open that a later step would nest into.
    void expectLevelsMatchTheEngine(const char* step)
    {
        EXPECT_EQ(server->transactionLevel() > 0, sqlite3_get_autocommit(server->session()->handle()) == 0) << step;
    }

    // Names in the table (or the first column of `sql`) as a handle of its
    // own, newly opened, reads them.
    std::vector<std::string> namesInAFreshOpen(const char* sql = "SELECT Name FROM ITEMS ORDER BY ItemID")
    {
        std::vector<std::string> names;
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE) ADD_FAILURE() << "a fresh open could not read the file: " << sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return names;
    }

    std::optional<beacon::testing::OtherDatabaseProgram> other;
    std::optional<platform::sys::ScopedFileFault> files;
    bool struck = false;
};

class TransactionFaults : public FaultArming, public ::testing::WithParamInterface<TransactionFault> {};

TEST_P(TransactionFaults, TheFileHoldsWhatTheProgramWasTold)
{
    const TransactionFault& c = GetParam();
    auto at = [&](Point point) {
        if (point == c.point) arm(c.fault);
    };
    auto insert = [&](const char* name) {
        server->execute("INSERT INTO ITEMS (Name, Qty) VALUES (?, 1)", {Value(name)});
    };
    // As a save does: its levels, its writes, then commits from the inside
    // out; at the first failure it gives up and rolls back what it still has open.
    const bool rollsBack = c.point == Point::InnerRollback || c.point == Point::OuterRollback;
    bool told = false;
    int open = 0; // levels the save began and has not ended itself
    auto begin = [&] {
        server->beginTrans();
        ++open;
    };
    auto end = [&](bool commit) {
        --open;
        try {
            commit ? server->commitTrans() : server->rollbackTrans();
        } catch (const DbError&) {
            // The level is gone, with the engine's whole transaction if need be.
            EXPECT_TRUE(server->transactionLevel() == open || server->transactionLevel() == 0);
            expectLevelsMatchTheEngine(commit ? "failed commit" : "failed rollback");
            throw;
        }
    };
    at(Point::Start);
    try {
        begin();
        if (c.depth == 2) {
            insert("plum");
            begin();
        }
        at(Point::Write);
        insert("kiwi");
        if (rollsBack) {
            if (c.depth == 2) {
                at(Point::InnerRollback);
                end(false);
            }
            at(Point::OuterRollback);
            end(false);
        } else {
            if (c.depth == 2) {
                at(Point::InnerCommit);
                end(true);
            }
            at(Point::OuterCommit);
            end(true);
            told = true;
        }
    } catch (const DbError& e) {
        EXPECT_FALSE(server->errors().empty()) << e.what();
        // It rolls back the levels it still has open, and no others.
        for (; open > 0 && server->transactionLevel() > 0; --open) {
            try {
                server->rollbackTrans();
            } catch (const DbError& again) {
                ADD_FAILURE() << "rolling back after the failure: " << again.what();
            }
        }
    }
    EXPECT_EQ(server->transactionLevel(), 0);
    expectLevelsMatchTheEngine("end");
    EXPECT_FALSE(told) << "the fault did not strike";
    disarm();

    // The next ordinary save, with nothing failing.
    server->beginTrans();
    insert("lime");
    server->commitTrans();
    EXPECT_EQ(server->transactionLevel(), 0);

    std::vector<std::string> expected = {"apple", "pear", "fig"};
    if (told) {
        if (c.depth == 2) expected.push_back("plum");
        expected.push_back("kiwi");
    }
    expected.push_back("lime");
    EXPECT_EQ(namesInAFreshOpen(), expected) << (told ? "told as saved" : "told as failed");
    EXPECT_EQ(storedNames(), expected);
}

// The commit is the rollback journal's removal, and it lasts once the
// folder is synced. When only that sync fails, the journal is gone and the
// file holds the change: the commit is done, not failed (a caller told it
// failed would save it again, twice), whether it was a save's transaction,
// one nested in its caller's, a batch written back or a statement run
// outside any, and the connection is left outside the transaction. The
// folder is synced once more, which makes the change last unless that
// fails too; the failed sync is told to the log of unsynced commits, saying
// which. The next save lands. So too when another program begins a write
// in the moment after the engine has let its lock go, before the commit's
// end is told: that program's journal then lies under the commit's
// journal's name, and the commit is still done, stored once.
enum class Committing { Transaction, NestedSave, Batch, Statement };

struct FolderSyncFault {
    const char* name;
    Committing committing;
    bool lasting;           // the second sync fails too
    bool anotherWriteBegins; // another program begins a write as the engine lets its lock go
};

void PrintTo(const FolderSyncFault& c, std::ostream* os) { *os << c.name; }

// Keeps what the log of unsynced commits is told while a case runs.
class CommitNotes : public FaultArming {
protected:
    void SetUp() override
    {
        FaultArming::SetUp();
        notes().clear();
        before = setUnsyncedCommitLog([](const Error& note) { notes().push_back(note); });
    }
    void TearDown() override
    {
        setUnsyncedCommitLog(before);
        FaultArming::TearDown();
    }
    static std::vector<Error>& notes()
    {
        static std::vector<Error> told;
        return told;
    }
    UnsyncedCommitLog before = nullptr;
};

class FolderSyncFaults : public CommitNotes, public ::testing::WithParamInterface<FolderSyncFault> {};

TEST_P(FolderSyncFaults, ACommitWhoseFolderSyncFailsIsDoneAndSyncedAgain)
{
    const FolderSyncFault& c = GetParam();
    std::shared_ptr<Recordset> items;
    switch (c.committing) {
    case Committing::Transaction:
    case Committing::NestedSave:
        server->beginTrans();
        if (c.committing == Committing::NestedSave) server->beginTrans();
        server->execute("INSERT INTO ITEMS (Name, Qty) VALUES ('kiwi', 1)");
        if (c.committing == Committing::NestedSave) server->commitTrans();
        break;
    case Committing::Batch:
        items = detached();
        items->addNew();
        items->setValue("Name", "kiwi");
        items->setValue("Qty", 1);
        items->update();
        items->setActiveConnection(server);
        break;
    case Committing::Statement: break;
    }
    std::optional<beacon::testing::ScopedLockLetGo> otherWrites;
    std::string otherBegan;
    if (c.anotherWriteBegins) {
        other.emplace(path);
        otherWrites.emplace([&](const std::string&, int) {
            if (struck && otherBegan.empty())
                otherBegan = (*other)("sql BEGIN IMMEDIATE; INSERT INTO ITEMS (Name, Qty) VALUES ('plum', 1)");
        });
    }
    arm(c.lasting ? Fault::FolderSyncFails : Fault::FolderSyncFailsOnce);
    switch (c.committing) {
    case Committing::Transaction:
    case Committing::NestedSave: EXPECT_NO_THROW(server->commitTrans()); break;
    case Committing::Batch: EXPECT_NO_THROW(items->updateBatch()); break;
    case Committing::Statement:
        EXPECT_NO_THROW(server->execute("INSERT INTO ITEMS (Name, Qty) VALUES ('kiwi', 1)"));
        break;
    }
    otherWrites.reset();
    if (c.anotherWriteBegins) {
        EXPECT_EQ(otherBegan, "ok") << "the other program's write did not begin in that moment";
    }
    disarm(); // the other program's write is rolled back
    EXPECT_TRUE(struck);
    ASSERT_EQ(notes().size(), 1u) << "the failed sync was not told once";
    const Error& note = notes().front();
    EXPECT_EQ(note.nativeError, SQLITE_IOERR_DIR_FSYNC);
    EXPECT_EQ(note.systemError != 0, c.lasting) << note.description;
    EXPECT_NE(note.description.find(c.lasting ? "power cut may take" : "synced again"), std::string::npos)
        << note.description;
    EXPECT_EQ(server->transactionLevel(), 0);
    expectLevelsMatchTheEngine("commit with a failed sync");
    EXPECT_EQ(namesInAFreshOpen(), (std::vector<std::string>{"apple", "pear", "fig", "kiwi"}));

    server->beginTrans();
    server->execute("INSERT INTO ITEMS (Name, Qty) VALUES ('lime', 1)");
    server->commitTrans();
    EXPECT_EQ(notes().size(), 1u);
    EXPECT_EQ(namesInAFreshOpen(), (std::vector<std::string>{"apple", "pear", "fig", "kiwi", "lime"}));
}

const FolderSyncFault folderSyncFaults[] = {
    {"Once", Committing::Transaction, false, false},
    {"Lasting", Committing::Transaction, true, false},
    {"OnceAtTheCommitOfANestedSave", Committing::NestedSave, false, false},
    {"LastingAtTheCommitOfANestedSave", Committing::NestedSave, true, false},
    {"OnceAtABatchOutsideATransaction", Committing::Batch, false, false},
    {"LastingAtAStatementOutsideATransaction", Committing::Statement, true, false},
    {"OnceWhileAnotherProgramBeginsAWrite", Committing::Transaction, false, true},
    {"LastingAtANestedSaveWhileAnotherProgramBeginsAWrite", Committing::NestedSave, true, true},
    {"OnceAtABatchWhileAnotherProgramBeginsAWrite", Committing::Batch, false, true},
    {"LastingAtAStatementWhileAnotherProgramBeginsAWrite", Committing::Statement, true, true},
};

INSTANTIATE_TEST_SUITE_P(Transactions, FolderSyncFaults, ::testing::ValuesIn(folderSyncFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call a commit makes on the database file and its journal, from the
// first of its step to the last, fails once, as a share that drops fails
// it: the step is told done exactly when the file holds its change, and
// done whenever the call came after the commit point (the journal removed:
// the unlock, the read lock and the sync of the folder after it), the
// failed call logged; a step told failed is made again, as a clinic does,
// and its change is stored once, never twice. For a transaction's commit,
// one nested in a save, a batch and a statement outside any, with each
// errno a share answers (ENOENT: the journal's removal made, its answer
// lost), and with a write-ahead log another program set, whose commit
// point is its index taking the commit's frames. What the step was told is
// also what the next start finds after a crash just after it, from the
// file and the journal or log left beside it.
struct CommitCallFault {
    const char* name;
    Committing committing;
    int error;
    bool wal = false; // another program set the file to a write-ahead log
};

void PrintTo(const CommitCallFault& c, std::ostream* os) { *os << c.name; }

class CommitCallFaults : public CommitNotes, public ::testing::WithParamInterface<CommitCallFault> {
protected:
    void SetUp() override
    {
        CommitNotes::SetUp();
        // No key but its own: a change stored twice is two rows.
        server->execute("CREATE TABLE NOTES (NoteID INTEGER PRIMARY KEY AUTOINCREMENT, Body TEXT)");
        database = sqlite3_db_filename(server->session()->handle(), "main");
        if (GetParam().wal) {
            beacon::testing::OtherDatabaseProgram other(path);
            ASSERT_EQ(other("sql PRAGMA journal_mode = WAL"), "ok");
        }
    }

    // What the step writes before the call it is told by: a transaction
    // open with its note, or a batch pending.
    void prepare()
    {
        switch (GetParam().committing) {
        case Committing::Transaction:
        case Committing::NestedSave:
            server->beginTrans();
            if (GetParam().committing == Committing::NestedSave) server->beginTrans();
            server->execute("INSERT INTO NOTES (Body) VALUES ('kiwi')");
            if (GetParam().committing == Committing::NestedSave) server->commitTrans();
            break;
        case Committing::Batch:
            batch = open(client, LockType::BatchOptimistic, "NOTES");
            batch->setActiveConnection(nullptr);
            batch->addNew();
            batch->setValue("Body", "kiwi");
            batch->update();
            batch->setActiveConnection(server);
            break;
        case Committing::Statement: break;
        }
    }

    // The call that tells the step: whether it was told done.
    bool commit()
    {
        try {
            switch (GetParam().committing) {
            case Committing::Transaction:
            case Committing::NestedSave: server->commitTrans(); break;
            case Committing::Batch: batch->updateBatch(); break;
            case Committing::Statement: server->execute("INSERT INTO NOTES (Body) VALUES ('kiwi')"); break;
            }
            return true;
        } catch (const DbError&) {
            return false;
        }
    }

    int kiwis() { return static_cast<int>(namesInAFreshOpen("SELECT Body FROM NOTES WHERE Body = 'kiwi'").size()); }

    // The same, as the next start after a crash now finds them: the file
    // with its journal or its log as they are, without the log's index.
    int kiwisAfterACrash()
    {
        TempDir copy;
        const auto copied = copy.path() / "copy.db";
        std::filesystem::copy_file(path, copied);
        for (const char* beside : {"-journal", "-wal"})
            if (std::filesystem::exists(database + beside))
                std::filesystem::copy_file(database + beside, copied.string() + beside);
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        int count = -1;
        if (sqlite3_open_v2(copied.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM NOTES WHERE Body = 'kiwi'", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return count;
    }

    std::string database;
    std::shared_ptr<Recordset> batch;
};

TEST_P(CommitCallFaults, TheStepIsToldAsStoredAndDoneAfterTheCommitPoint)
{
    using beacon::testing::DatabaseCall;
    const CommitCallFault& c = GetParam();
    const std::string journal = database + "-journal";
    int stored = 0;
    int afterThePoint = 0; // runs whose failed call came after the commit point
    bool struck = true;
    for (int nth = 1; struck; ++nth) {
        ASSERT_LT(nth, 200) << "the step never ended";
        prepare();
        struck = false;
        bool removed = false; // the journal's removal was made before the failed call
        bool after = false;
        std::string what;
        int calls = 0;
        bool told = false;
        notes().clear();
        {
            const beacon::testing::ScopedDatabaseCallFault fault(
                [&](DatabaseCall call, const std::string& file, int level) {
                    if (struck || (file != database && file != journal && file != database + "-wal")) return 0;
                    if (++calls < nth) {
                        if (call == DatabaseCall::Delete && file == journal) removed = true;
                        return 0;
                    }
                    struck = true;
                    after = removed;
                    what = std::string(beacon::testing::DatabaseCallName(call)) + "(" + std::to_string(level) +
                           ") of " +
                           (file == journal ? "the journal" : file == database ? "the database" : "the log");
                    return c.error;
                });
            told = commit();
        }
        SCOPED_TRACE("failing call " + std::to_string(nth) + ": " + what);
        if (told) ++stored;
        EXPECT_EQ(kiwisAfterACrash(), stored) << (told ? "told done" : "told failed") << ", after a crash";
        EXPECT_EQ(kiwis(), stored) << (told ? "told done" : "told failed");
        if (after) {
            ++afterThePoint;
            EXPECT_TRUE(told) << "failed after the commit point";
        }
        EXPECT_LE(notes().size(), told && struck ? 1u : 0u);
        for (const Error& note : notes())
            EXPECT_NE(note.description.find("The change is stored, but"), std::string::npos) << note.description;
        EXPECT_EQ(server->transactionLevel(), 0);
        expectLevelsMatchTheEngine("after the step");
        if (!told) {
            // Made again, as a clinic does after a failure.
            if (c.committing != Committing::Batch) prepare();
            EXPECT_TRUE(commit()) << "made again";
            ++stored;
        }
        EXPECT_EQ(kiwis(), stored) << "made again";
        EXPECT_FALSE(std::filesystem::exists(journal));
        batch.reset();
    }
    // With a write-ahead log the commit point is the log's index taking the
    // commit's frames, after every call on the files.
    if (!c.wal) {
        EXPECT_GT(afterThePoint, 0) << "no call after the commit point failed";
    }
}

const CommitCallFault commitCallFaults[] = {
    {"TransactionEio", Committing::Transaction, EIO},
    {"TransactionEstale", Committing::Transaction, ESTALE},
    {"TransactionEnotconn", Committing::Transaction, ENOTCONN},
    {"TransactionEnolck", Committing::Transaction, ENOLCK},
    {"TransactionEacces", Committing::Transaction, EACCES},
    {"TransactionEnoent", Committing::Transaction, ENOENT},
    {"NestedSaveEio", Committing::NestedSave, EIO},
    {"NestedSaveEstale", Committing::NestedSave, ESTALE},
    {"NestedSaveEnolck", Committing::NestedSave, ENOLCK},
    {"BatchEio", Committing::Batch, EIO},
    {"BatchEstale", Committing::Batch, ESTALE},
    {"BatchEnotconn", Committing::Batch, ENOTCONN},
    {"BatchEacces", Committing::Batch, EACCES},
    {"StatementEio", Committing::Statement, EIO},
    {"StatementEstale", Committing::Statement, ESTALE},
    {"StatementEnolck", Committing::Statement, ENOLCK},
    {"StatementEnoent", Committing::Statement, ENOENT},
    {"WalTransactionEio", Committing::Transaction, EIO, true},
    {"WalTransactionEstale", Committing::Transaction, ESTALE, true},
    {"WalStatementEio", Committing::Statement, EIO, true},
};

INSTANTIATE_TEST_SUITE_P(Transactions, CommitCallFaults, ::testing::ValuesIn(commitCallFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A hot journal left by another program's cut commit is rolled back by the
// next statement before its own work: when the sync of the folder after
// that journal's removal fails, the statement has done nothing and is told
// as failed, never done.
TEST_F(FaultArming, AHotJournalsRemovalWhoseSyncFailsFailsTheStatementBeforeItsWork)
{
    {
        beacon::testing::OtherDatabaseProgram other(path);
        // A small cache: the rows are written into the file before the commit.
        ASSERT_EQ(other("sql PRAGMA cache_size = 10; BEGIN; INSERT INTO ITEMS (Name, Qty) WITH RECURSIVE "
                        "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT 'plum' || i, i FROM n"),
                  "ok");
        other("die"); // ends at once, its journal left behind
    }
    ASSERT_TRUE(std::filesystem::exists(path.string() + "-journal"));
    arm(Fault::FolderSyncFails);
    EXPECT_THROW(server->execute("INSERT INTO ITEMS (Name, Qty) VALUES ('kiwi', 1)"), DbError);
    disarm();
    EXPECT_EQ(namesInAFreshOpen(), (std::vector<std::string>{"apple", "pear", "fig"}));
}

// After the engine has rolled the transaction back itself (a full disk
// under a write), its levels take no more work until they are ended: what
// would be written then would land on its own, outside any transaction.
TEST_F(TransactionFaults, LevelsTheEngineRolledBackTakeNoMoreWork)
{
    server->beginTrans();
    server->beginTrans();
    arm(Fault::DiskFullLasting);
    EXPECT_THROW(server->execute("INSERT INTO ITEMS (Name, Qty) VALUES ('kiwi', 1)"), DbError);
    disarm();
    ASSERT_NE(sqlite3_get_autocommit(server->session()->handle()), 0) << "the engine kept the transaction";
    EXPECT_THROW(server->execute("INSERT INTO ITEMS (Name, Qty) VALUES ('plum', 1)"), DbError);
    EXPECT_THROW(server->beginTrans(), DbError);
    EXPECT_EQ(server->transactionLevel(), 2);
    server->rollbackTrans();
    EXPECT_EQ(server->transactionLevel(), 0);
    EXPECT_EQ(namesInAFreshOpen(), (std::vector<std::string>{"apple", "pear", "fig"}));
    server->execute("INSERT INTO ITEMS (Name, Qty) VALUES ('lime', 1)");
    EXPECT_EQ(namesInAFreshOpen(), (std::vector<std::string>{"apple", "pear", "fig", "lime"}));
}

// A batch written back outside any transaction commits on its own: when
// another program's read keeps that commit out, none of it stays open, its
// rows stay pending, and written again later they land.
TEST_F(TransactionFaults, ABatchWhoseCommitIsKeptOutStaysPendingAndNothingOpen)
{
    auto items = detached();
    items->setValue("Qty", 9);
    items->update();
    items->setActiveConnection(server);
    arm(Fault::ReadHeld);
    EXPECT_THROW(items->updateBatch(), DbError);
    EXPECT_NE(sqlite3_get_autocommit(server->session()->handle()), 0) << "left inside a transaction";
    disarm();
    EXPECT_EQ(items->status(), RecordStatus::Modified);
    items->updateBatch();
    auto check = open(server, LockType::ReadOnly, "SELECT Qty FROM ITEMS WHERE Name = 'apple'", CommandType::Text);
    EXPECT_EQ(check->value(0).toInt32(), 9);
    EXPECT_EQ(namesInAFreshOpen(), (std::vector<std::string>{"apple", "pear", "fig"}));
}

const TransactionFault transactionFaults[] = {
    {"ReadHeldAtTheCommit", 1, Point::Start, Fault::ReadHeld},
    {"ReadHeldAtTheCommitOfANestedSave", 2, Point::Start, Fault::ReadHeld},
    {"WriteLockHeldAtTheWrite", 1, Point::Start, Fault::WriteHeld},
    {"IoErrorAtTheWrite", 1, Point::Write, Fault::IoErrorOnce},
    {"IoErrorAtTheWriteOfANestedSave", 2, Point::Write, Fault::IoErrorOnce},
    {"IoErrorAtTheCommit", 1, Point::OuterCommit, Fault::IoErrorOnce},
    {"LastingIoErrorAtTheCommit", 1, Point::OuterCommit, Fault::IoErrorLasting},
    {"LastingIoErrorAtTheOuterCommit", 2, Point::OuterCommit, Fault::IoErrorLasting},
    {"DiskFullAtTheWrite", 1, Point::Write, Fault::DiskFullLasting},
    {"DiskFullAtTheCommit", 1, Point::OuterCommit, Fault::DiskFullOnce},
    {"LastingDiskFullAtTheCommit", 1, Point::OuterCommit, Fault::DiskFullLasting},
    {"LastingDiskFullAtTheInnerCommit", 2, Point::InnerCommit, Fault::DiskFullLasting},
    {"JournalKeptAtTheCommit", 1, Point::OuterCommit, Fault::JournalKept},
    {"JournalKeptAtTheRollback", 1, Point::OuterRollback, Fault::JournalKept},
    {"FolderSyncFailsAtTheRollback", 1, Point::OuterRollback, Fault::FolderSyncFails},
    {"FolderSyncFailsAtTheRollbackOfANestedSave", 2, Point::OuterRollback, Fault::FolderSyncFails},
    {"IoErrorAtTheRollback", 2, Point::OuterRollback, Fault::IoErrorLasting},
    {"ReleaseRefusedAtTheCommit", 1, Point::OuterCommit, Fault::Refused},
    {"ReleaseRefusedAtTheInnerCommit", 2, Point::InnerCommit, Fault::Refused},
    {"RollbackRefusedAtTheInnerRollback", 2, Point::InnerRollback, Fault::Refused},
};

INSTANTIATE_TEST_SUITE_P(Transactions, TransactionFaults, ::testing::ValuesIn(transactionFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows added through a table opened for adding, inside a save's transaction
// whose commit fails: none of them is stored, and the save done again stores
// each once, after the rows the table held.
struct AddingFault {
    const char* name;
    bool batch; // the rows pending in a client-side set, written back before the commit
    Fault fault;
};

void PrintTo(const AddingFault& c, std::ostream* os) { *os << c.name; }

class AddingFaults : public FaultArming, public ::testing::WithParamInterface<AddingFault> {
protected:
    // As a store's save: opens the table for adding, adds the rows and
    // commits; the fault, if any, is armed just before the commit.
    void save(const std::vector<std::string>& names, std::optional<Fault> fault)
    {
        const bool batch = GetParam().batch;
        server->beginTrans();
        auto set = Recordset::create();
        set->openForAdding("ITEMS", batch ? client : server, batch ? LockType::BatchOptimistic : LockType::Optimistic);
        EXPECT_EQ(set->recordCount(), 0);
        for (const std::string& name : names) {
            set->addNew();
            set->setValue("Name", name);
            set->setValue("Qty", 1);
            set->update();
        }
        if (batch) set->updateBatch();
        if (fault) arm(*fault);
        server->commitTrans();
    }
};

TEST_P(AddingFaults, AFailedCommitStoresNoneAndTheSaveAgainStoresEachOnce)
{
    const std::vector<std::string> added = {"kiwi", "lime", "plum", "date", "sloe"};
    EXPECT_THROW(save(added, GetParam().fault), DbError);
    disarm();
    EXPECT_EQ(server->transactionLevel(), 0);
    const std::vector<std::string> stored = {"apple", "pear", "fig"};
    EXPECT_EQ(namesInAFreshOpen(), stored);

    save(added, std::nullopt);
    std::vector<std::string> expected = stored;
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(namesInAFreshOpen(), expected);
}

const AddingFault addingFaults[] = {
    {"WrittenThroughReadHeldAtTheCommit", false, Fault::ReadHeld},
    {"WrittenThroughDiskFullAtTheCommit", false, Fault::DiskFullLasting},
    {"WrittenThroughIoErrorAtTheCommit", false, Fault::IoErrorOnce},
    {"BatchReadHeldAtTheCommit", true, Fault::ReadHeld},
    {"BatchDiskFullAtTheCommit", true, Fault::DiskFullLasting},
    {"BatchIoErrorAtTheCommit", true, Fault::IoErrorOnce},
};

INSTANTIATE_TEST_SUITE_P(Adding, AddingFaults, ::testing::ValuesIn(addingFaults),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::db::testing
