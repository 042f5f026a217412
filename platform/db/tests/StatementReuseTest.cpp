// Statements kept for reuse: the same insert, update and re-read run row
// after row must behave as freshly prepared ones, a failed run must not
// spoil the next, and closing must let go of the file.
#include <filesystem>

#include "platform/db/tests/ItemsTest.h"

namespace platform::db::testing {
namespace {

TEST(StatementReuse, RowAfterRowEachWriteStoresItsOwnValues)
{
    TempDir dir;
    const auto path = makeDatabase(dir, "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, A INTEGER, B TEXT)");
    auto c = Connection::create();
    c->open(path);
    auto rs = Recordset::create();
    rs->open("SELECT * FROM T WHERE 0", c, CursorType::Static, LockType::Optimistic, CommandType::Text);
    for (int i = 0; i < 200; ++i) {
        rs->addNew();
        rs->setValue("A", Value(std::int32_t{i}));
        if (i % 2) rs->setValue("B", Value(std::string_view("odd"))); // another text of the insert
        rs->update();
        EXPECT_EQ(rs->value("ID").toInt64(), i + 1); // read back after each insert
    }
    rs->moveFirst();
    rs->move(10);
    rs->setValue("A", Value(std::int32_t{-10}));
    rs->update();
    auto check = Recordset::create();
    check->open("SELECT COUNT(*), SUM(A), COUNT(B) FROM T", c, CursorType::Static, LockType::ReadOnly,
                CommandType::Text);
    EXPECT_EQ(check->value(0).toInt64(), 200);
    EXPECT_EQ(check->value(1).toInt64(), 199 * 200 / 2 - 20);
    EXPECT_EQ(check->value(2).toInt64(), 100);
}

TEST(StatementReuse, AFailedRunLeavesTheStatementUsable)
{
    TempDir dir;
    const auto path = makeDatabase(dir, "CREATE TABLE T (A INTEGER UNIQUE)");
    auto c = Connection::create();
    c->open(path);
    c->execute("INSERT INTO T VALUES (1)");
    EXPECT_THROW(c->execute("INSERT INTO T VALUES (1)"), DbError);
    EXPECT_THROW(c->execute("INSERT INTO T VALUES (1)"), DbError); // the same text, kept from the failure
    c->execute("INSERT INTO T VALUES (2)");
    auto check = Recordset::create();
    check->open("SELECT COUNT(*) FROM T", c, CursorType::Static, LockType::ReadOnly, CommandType::Text);
    EXPECT_EQ(check->value(0).toInt64(), 2);
}

TEST(StatementReuse, ClosingLetsGoOfTheFile)
{
    TempDir dir;
    const auto path = makeDatabase(dir, "CREATE TABLE T (A INTEGER)");
    {
        auto c = Connection::create();
        c->open(path);
        c->execute("INSERT INTO T VALUES (1)");
        c->close();
    }
    // Replaced while no connection is open, as a restore does: the next open reads the new file.
    std::filesystem::remove(path);
    const auto again = makeDatabase(dir, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (7), (8)");
    auto c = Connection::create();
    c->open(again);
    c->execute("INSERT INTO T VALUES (1)");
    auto check = Recordset::create();
    check->open("SELECT COUNT(*), SUM(A) FROM T", c, CursorType::Static, LockType::ReadOnly, CommandType::Text);
    EXPECT_EQ(check->value(0).toInt64(), 3);
    EXPECT_EQ(check->value(1).toInt64(), 16);
}

} // namespace
} // namespace platform::db::testing
