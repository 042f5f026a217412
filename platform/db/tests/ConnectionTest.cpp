// Connections: opening by path, transactions, the exclusive lock and online backup.
#include <sys/mount.h>
#include <sys/wait.h>
#include <fstream>
#include <unistd.h>

#include "platform/db/tests/ItemsTest.h"
#include "platform/sys/WinError.h"

namespace platform::db::testing {
namespace {

TEST(Connection, OpensOnlyExistingDatabases)
{
    TempDir dir;
    auto c = Connection::create();
    EXPECT_THROW(c->open(dir.path() / "missing.db"), DbError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.db")); // never created by an open
    EXPECT_EQ(c->errors().size(), 1u);
    EXPECT_THROW(c->open(dir.path()), DbError); // a folder
    const auto path = makeDatabase(dir, "CREATE TABLE T (A INTEGER)");
    c->open(path);
    EXPECT_TRUE(c->isOpen());
    EXPECT_TRUE(c->errors().empty());
    EXPECT_THROW(c->open(path), DbError);
    EXPECT_THROW(createDatabase(path), DbError); // never overwritten
    c->close();
    EXPECT_EQ(c->state(), ObjectState::Closed);
    EXPECT_THROW(c->execute("SELECT 1"), DbError);
}

TEST(Connection, PathIsAFileNameNotAConnectionString)
{
    TempDir dir;
    const auto path = makeDatabase(dir, "CREATE TABLE T (A INTEGER)", "file:odd?mode=memory");
    auto c = Connection::create();
    c->open(path);
    c->execute("INSERT INTO T VALUES (1)");
    c->close();
    c->open(path);
    auto rs = Recordset::create();
    rs->open("T", c, CursorType::Static, LockType::ReadOnly, CommandType::Table);
    EXPECT_EQ(rs->recordCount(), 1);
}

TEST_F(ItemsTest, NestedTransactionsReportTheirLevelAndRollBack)
{
    EXPECT_EQ(server->beginTrans(), 1);
    server->execute("DELETE FROM ITEMS WHERE Name = 'fig'");
    EXPECT_EQ(server->beginTrans(), 2);
    server->execute("DELETE FROM ITEMS WHERE Name = 'pear'");
    server->rollbackTrans();
    EXPECT_EQ(server->transactionLevel(), 1);
    server->commitTrans();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"apple", "pear"}));
    EXPECT_THROW(server->commitTrans(), DbError);
    EXPECT_THROW(server->rollbackTrans(), DbError);
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A transaction rolled back, or a batch that fails outside one, leaves the
// file as it was to the byte: nothing is committed, not even the header.
TEST_F(ItemsTest, RolledBackWritesLeaveTheFileByteForByte)
{
    const std::string before = fileBytes(path);
    server->beginTrans();
    server->execute("INSERT INTO ITEMS (Name) VALUES ('kiwi')");
    server->beginTrans();
    server->execute("DELETE FROM ITEMS WHERE Name = 'apple'");
    server->rollbackTrans();
    server->rollbackTrans();
    EXPECT_EQ(fileBytes(path), before);

    server->beginTrans();
    server->execute("INSERT INTO ITEMS (Name) VALUES ('kiwi')");
    server->close();
    EXPECT_EQ(fileBytes(path), before);

    auto set = detached();
    set->addNew();
    set->setValue("Name", Value("kiwi"));
    set->update();
    client->execute("CREATE TRIGGER NoPlums BEFORE INSERT ON ITEMS WHEN NEW.Name = 'plum' "
                    "BEGIN SELECT RAISE(ABORT, 'no plums'); END");
    const std::string withTrigger = fileBytes(path);
    set->addNew();
    set->setValue("Name", Value("plum"));
    set->update();
    set->setActiveConnection(client);
    EXPECT_THROW(set->updateBatch(), DbError);
    EXPECT_EQ(fileBytes(path), withTrigger);
}

TEST_F(ItemsTest, ClientWriteBackJoinsTheServerTransaction)
{
    // A save writes pending client-side rows back inside the server-side
    // connection's transaction; both connections share one session, so
    // neither waits for the other and a rollback takes back both.
    auto rs = detached();
    rs->setValue("Qty", 42);
    rs->update();
    server->beginTrans();
    auto stored = open(server, LockType::Optimistic);
    stored->addNew();
    stored->setValue("Name", "kiwi");
    stored->update();
    rs->setActiveConnection(client);
    rs->updateBatch();
    auto seen = open(client, LockType::ReadOnly, "SELECT Qty FROM ITEMS WHERE Name = 'apple'", CommandType::Text);
    EXPECT_EQ(seen->value(0).toInt32(), 42);
    server->rollbackTrans();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"apple", "pear", "fig"}));
    seen->requery();
    EXPECT_EQ(seen->value(0).toInt32(), 3);
}

TEST_F(ItemsTest, DetachedSetStaysReadableAfterItsConnectionCloses)
{
    auto rs = detached(LockType::ReadOnly);
    client->close();
    server->close();
    EXPECT_EQ(names(*rs), (std::vector<std::string>{"apple", "pear", "fig"}));
    auto attached = Recordset::create();
    EXPECT_THROW(attached->open("ITEMS", server, CursorType::Static, LockType::ReadOnly, CommandType::Table), DbError);
}

TEST(Connection, ShareExclusiveKeepsEveryOtherOpenerOut)
{
    TempDir dir;
    const auto lock = makeDatabase(dir, "", "lock.db");
    auto first = Connection::create();
    first->setMode(ConnectMode::ShareExclusive);
    first->open(lock);
    EXPECT_THROW(first->setMode(ConnectMode::Read), DbError);

    auto second = Connection::create();
    second->setMode(ConnectMode::ShareExclusive);
    EXPECT_THROW(second->open(lock), DbError); // same process, another opener

    const pid_t child = fork();
    if (child == 0) {
        auto other = Connection::create();
        other->setMode(ConnectMode::ShareExclusive);
        try {
            other->open(lock);
            _exit(0);
        } catch (const DbError&) {
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);

    first->close();
    second->open(lock);
    EXPECT_TRUE(second->isOpen());
}

TEST_F(ItemsTest, BackupCopiesTheOpenDatabase)
{
    auto open = this->open(server, LockType::ReadOnly); // the database stays in use meanwhile
    const auto copy = dir.path() / "backup.db";
    std::filesystem::create_directories(copy.parent_path());
    {
        std::ofstream old(copy);
        old << "an older backup";
    }
    client->backupTo(copy);
    EXPECT_FALSE(std::filesystem::exists(copy.string() + ".partial"));
    auto c = Connection::create();
    c->open(copy);
    auto rs = Recordset::create();
    rs->open("ITEMS", c, CursorType::Static, LockType::ReadOnly, CommandType::Table);
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_THROW(client->backupTo(dir.path() / "no-such-folder" / "b.db"), DbError);
}

// A backup onto a disk that takes the copy's file but no file more (its
// files all taken, as a stick's may be): the engine cannot make the
// copy's journal, and the failure tells that cause, a full disk, not a
// file it did not find. Needs the right to mount.
TEST_F(ItemsTest, ABackupWhoseJournalCannotBeMadeTellsItsCause)
{
    const auto stick = dir.path() / "stick";
    std::filesystem::create_directories(stick);
    // The folder itself and the copy: no room for the journal.
    if (::mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=4m,nr_inodes=2") != 0)
        GTEST_SKIP() << "no right to mount here";
    DWORD cause = 0;
    try {
        client->backupTo(stick / "backup.db");
    } catch (const DbError& e) {
        cause = causeOf(e.error());
    }
    const auto left = std::distance(std::filesystem::directory_iterator(stick), std::filesystem::directory_iterator());
    ::umount(stick.c_str());
    EXPECT_EQ(cause, DWORD{ERROR_DISK_FULL});
    EXPECT_EQ(left, 0) << "nothing of the backup stays";
}

} // namespace
} // namespace platform::db::testing
