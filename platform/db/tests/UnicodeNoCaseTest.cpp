// Texts compare without regard to case beyond ASCII, the same way in SQL
// (the UNICODE_NOCASE collation of every handle) and in Sort, Filter and Find.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/db/Recordset.h"
#include "platform/db/tests/TempDir.h"

namespace platform::db::testing {
namespace {

// Each test builds its own small database of Latin, Greek and Cyrillic names and asks the same
// question by several routes: Filter, Find and Sort on an opened set, WHERE and ORDER BY in SQL,
// and compareValues directly. The fixture opens the connection and hands out sets, and names()
// turns a set into a list that can be compared whole. Later tests add bytes that are not UTF-8 and
// texts with awkward case rules, and check indexes as well as query results.
constexpr const char* kPeopleSchema = R"(
CREATE TABLE PEOPLE (PersonID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(40) COLLATE UNICODE_NOCASE UNIQUE);
INSERT INTO PEOPLE (Name) VALUES ('Zimmer');
INSERT INTO PEOPLE (Name) VALUES ('MÜLLER');
INSERT INTO PEOPLE (Name) VALUES ('Özil');
INSERT INTO PEOPLE (Name) VALUES ('Otto');
INSERT INTO PEOPLE (Name) VALUES ('Ελένη');
INSERT INTO PEOPLE (Name) VALUES ('Алёна');
)";

using Names = std::vector<std::string>;

// The framework makes a new fixture for each test, so names inserted by one test are not there in
// the next.
class PeopleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = makeDatabase(dir, kPeopleSchema);
        connection = Connection::create();
        connection->setCursorLocation(CursorLocation::Client);
        connection->open(path);
    }

    // Each call gives a separate set, so a filter or sort put on one leaves the others alone. The
    // default order is that of the inserts in the schema.
    std::shared_ptr<Recordset> open(std::string_view sql = "SELECT * FROM PEOPLE ORDER BY PersonID")
    {
        auto rs = Recordset::create();
        rs->open(sql, connection, CursorType::Static, LockType::BatchOptimistic, CommandType::Text);
        return rs;
    }

    // Walks the set under whatever filter and sort are in force, and leaves it at its end; a
    // caller that needs a current row must move again.
    static Names names(Recordset& rs)
    {
        Names out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out.push_back(rs.value("Name").toText());
        return out;
    }

    // Declared before the connection so that it is destroyed after it: the folder is removed once
    // the fixture has let go of its connection.
    TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<Connection> connection;
};

// The criteria must hold a single quoted value with the closing quote as the last character,
// because the test cuts the SQL parameter out of it. The names stand in PersonID order, as the
// first is also the row Find must stop on.
struct MatchCase {
    const char* criteria;
    Names matched;
};

class PeopleFilter : public PeopleTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(PeopleFilter, MatchesNamesInAnyCase)
{
    const MatchCase& c = GetParam();
    auto rs = open();
    rs->setFilter(c.criteria);
    EXPECT_EQ(names(*rs), c.matched);
    // Find stops on the same first row.
    auto all = open();
    ASSERT_EQ(all->find(c.criteria), !c.matched.empty());
    if (!c.matched.empty()) {
        EXPECT_EQ(all->value("Name").toText(), c.matched.front());
    }
    // And SQL agrees with both.
    const std::string value = std::string(c.criteria).substr(std::string(c.criteria).find('\'') + 1);
    auto sql = Recordset::create();
    // The bound value is the criteria's text without its quotes: "Name = 'müller'" was cut to
    // "müller'" after the first quote, and dropping the last character leaves "müller".
    sql->open("SELECT * FROM PEOPLE WHERE Name = ? ORDER BY PersonID", connection, CursorType::Static,
              LockType::ReadOnly, CommandType::Text, {Value(std::string_view(value).substr(0, value.size() - 1))});
    EXPECT_EQ(names(*sql), c.matched);
}

INSTANTIATE_TEST_SUITE_P(Table, PeopleFilter,
                         ::testing::Values(MatchCase{"Name = 'müller'", {"MÜLLER"}},
                                           MatchCase{"Name = 'özil'", {"Özil"}}, MatchCase{"Name = 'ΕΛΈΝΗ'", {"Ελένη"}},
                                           MatchCase{"Name = 'алёна'", {"Алёна"}},
                                           MatchCase{"Name = 'Muller'", {}}, // accents count
                                           MatchCase{"Name = 'Ozil'", {}}));

TEST_F(PeopleTest, SortAndOrderByAgree)
{
    // Ö sorts among the O names, by the letters that follow: "Otto" before "Özil", both before
    // "Zimmer". Plain byte order would put "Özil" after "Zimmer".
    const Names expected{"MÜLLER", "Otto", "Özil", "Zimmer", "Ελένη", "Алёна"};
    auto rs = open();
    rs->setSort("Name");
    EXPECT_EQ(names(*rs), expected);
    EXPECT_EQ(names(*open("SELECT * FROM PEOPLE ORDER BY Name")), expected);
    // The sort stays in force under the filter. "Otto" equals 'otto' here, so the strict
    // comparison leaves it out.
    rs->setFilter("Name > 'otto'");
    EXPECT_EQ(names(*rs), (Names{"Özil", "Zimmer", "Ελένη", "Алёна"}));
}

TEST_F(PeopleTest, UniqueNamesRefuseAnotherCase)
{
    // The UNIQUE constraint compares with the column's collation, so "Müller" collides with the
    // stored "MÜLLER", while "Muller" differs by its accent and goes in as one row.
    EXPECT_THROW(connection->execute("INSERT INTO PEOPLE (Name) VALUES (?)", {Value("Müller")}), DbError);
    EXPECT_EQ(connection->execute("INSERT INTO PEOPLE (Name) VALUES (?)", {Value("Muller")}), 1);
}

TEST_F(PeopleTest, BackupCopyComparesTheSameWay)
{
    // A database file stores a collation by name only; the code behind it belongs to each
    // connection. The copy is therefore read through a new connection, which must supply the
    // collation itself.
    const auto copy = dir.path() / "copy.db";
    connection->backupTo(copy);
    auto reopened = Connection::create();
    reopened->open(copy);
    auto rs = Recordset::create();
    rs->open("SELECT Name FROM PEOPLE WHERE Name = 'özil'", reopened, CursorType::Static, LockType::ReadOnly,
             CommandType::Text);
    EXPECT_EQ(names(*rs), (Names{"Özil"}));
    rs->close();
    // The check also walks the index behind UNIQUE, whose entries must be in the order this
    // connection's collation gives.
    rs->open("PRAGMA integrity_check", reopened, CursorType::Static, LockType::ReadOnly, CommandType::Text);
    EXPECT_EQ(rs->value(0).toText(), "ok");
}

TEST_F(PeopleTest, InvalidUtf8IsStoredAndComparedWithoutCrashing)
{
    const std::string latin1 = "M\xFCller"; // not UTF-8
    connection->execute("INSERT INTO PEOPLE (Name) VALUES (?)", {Value(latin1)});
    connection->execute("INSERT INTO PEOPLE (Name) VALUES (?)", {Value("M\xDCLLER")}); // unlike the first by its bytes
    auto rs = open();
    rs->setSort("Name");
    const Names sorted = names(*rs);
    ASSERT_EQ(sorted.size(), 8u);
    EXPECT_EQ(sorted[0], "MÜLLER");
    // 0xDC is below 0xFC, which decides the order of the two; no case folding joins them, or
    // UNIQUE would have refused the second insert.
    EXPECT_EQ(sorted[6], "M\xDCLLER"); // after every valid name, by bytes
    EXPECT_EQ(sorted[7], latin1);
    rs->setFilter("Name = 'M\xFCller'");
    EXPECT_EQ(names(*rs), Names{latin1});
    EXPECT_EQ(names(*open("SELECT * FROM PEOPLE ORDER BY Name")), sorted);
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

class TextValues : public ::testing::TestWithParam<CompareCase> {};

TEST_P(TextValues, CompareWithoutCaseButWithAccents)
{
    const CompareCase& c = GetParam();
    const auto order = compareValues(Value(c.a), Value(c.b));
    EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.sign) << c.a << " vs " << c.b;
}

// "Müller" follows "Muller" because the accent decides between otherwise equal texts. "M\xFC"
// follows "Zimmer" although M precedes Z: a text that is not valid UTF-8 comes after the valid
// ones.
INSTANTIATE_TEST_SUITE_P(Table, TextValues,
                         ::testing::Values(CompareCase{"müller", "MÜLLER", 0}, CompareCase{"Müller", "Muller", 1},
                                           CompareCase{"Otto", "Özil", -1}, CompareCase{"Özil", "Zimmer", -1},
                                           CompareCase{"ΣΟΦΊΑ", "σοφία", 0}, CompareCase{"ЁЖИК", "ёжик", 0},
                                           CompareCase{"M\xFC", "M\xDC", 1}, CompareCase{"M\xFC", "Zimmer", 1}));

// Texts where case rules are hard (ß and SS, the four Turkish i, combining
// marks, an embedded zero, bytes that are no UTF-8, a megabyte): SQL and
// the set's own comparison answer alike for every pair, and the index a
// query uses finds what a scan finds, from any thread.
TEST_F(PeopleTest, SqlAndTheSetCompareHardTextsAlike)
{
    // The length 3 keeps the text from ending at its embedded zero. The two long texts differ only
    // in case until their last letters, so a comparison has to run through the whole megabyte.
    const Names texts = {"Straße",
                         "STRASSE",
                         "ı",
                         "I",
                         "i",
                         "İ",
                         "Mu\xCC\x88ller",
                         "MÜLLER",
                         {"a\0b", 3},
                         "ab",
                         "M\xC3",
                         "\xFF",
                         std::string(1 << 20, 'x') + "ß",
                         std::string(1 << 20, 'X') + "SS"};
    connection->execute("CREATE TABLE HARD (ID INTEGER PRIMARY KEY, Name TEXT COLLATE UNICODE_NOCASE)");
    for (const std::string& t : texts) connection->execute("INSERT INTO HARD (Name) VALUES (?)", {Value(t)});
    auto pairs = Recordset::create();
    // The subtraction yields 1, 0 or -1, the same sign the loop derives from compareValues.
    // Joining the 14 texts with themselves gives 196 pairs, each in both orders.
    pairs->open("SELECT a.Name, b.Name, (a.Name > b.Name) - (a.Name < b.Name) FROM HARD a, HARD b", connection,
                CursorType::Static, LockType::ReadOnly, CommandType::Text);
    ASSERT_EQ(pairs->recordCount(), static_cast<long>(texts.size() * texts.size()));
    for (; !pairs->eof(); pairs->moveNext()) {
        const std::weak_ordering mine = compareValues(pairs->value(0), pairs->value(1));
        const long sql = static_cast<long>(pairs->value(2).toInt64());
        EXPECT_EQ(sql, mine < 0 ? -1 : (mine > 0 ? 1 : 0))
            << pairs->value(0).toText().substr(0, 12) << " / " << pairs->value(1).toText().substr(0, 12);
    }

    connection->execute("CREATE INDEX HARD_Name ON HARD (Name)");
    std::thread other([&] {
        for (const std::string& t : texts) {
            auto byIndex = Recordset::create();
            // INDEXED BY makes the query fail rather than fall back to a scan, and NOT INDEXED
            // below rules the index out, so the two counts come from different paths.
            byIndex->open("SELECT ID FROM HARD INDEXED BY HARD_Name WHERE Name = ?", connection, CursorType::Static,
                          LockType::ReadOnly, CommandType::Text, {Value(t)});
            auto byScan = Recordset::create();
            byScan->open("SELECT ID FROM HARD NOT INDEXED WHERE Name = ? ORDER BY ID", connection, CursorType::Static,
                         LockType::ReadOnly, CommandType::Text, {Value(t)});
            EXPECT_EQ(byIndex->recordCount(), byScan->recordCount()) << t.substr(0, 12);
            // Each text must at least find its own row; otherwise two empty results would pass as
            // agreement.
            EXPECT_GE(byScan->recordCount(), 1);
        }
        auto check = Recordset::create();
        check->open("PRAGMA integrity_check", connection, CursorType::Static, LockType::ReadOnly, CommandType::Text);
        EXPECT_EQ(check->value(0).toText(), "ok");
    });
    // The thread borrows the texts and the connection by reference, so it must finish before they
    // go away. Waiting here also keeps this thread off the connection meanwhile.
    other.join();
}

} // namespace
} // namespace platform::db::testing
