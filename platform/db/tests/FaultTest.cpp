// Bad files and failing writes: a clear error every time, and no stored row lost.
#include <sqlite3.h>

#include <fstream>
#include <optional>

#include "platform/db/tests/ItemsTest.h"
#include "platform/sys/FileFaults.h"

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

} // namespace
} // namespace platform::db::testing
