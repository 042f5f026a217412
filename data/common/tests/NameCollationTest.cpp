// Names compare and sort without regard to case in every language, in new
// databases and in databases made before the Unicode collation.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "data/common/DatabaseSchema.h"
#include "platform/db/Recordset.h"
#include "platform/db/tests/TempDir.h"

namespace {

using platform::db::testing::openDatabase;
using platform::db::testing::TempDir;

// Every row of a query, each as its cells' texts joined by '|'.
std::vector<std::string> rowsOf(const std::shared_ptr<platform::db::Connection>& c, const std::string& sql,
                                std::initializer_list<platform::db::Value> parameters = {})
{
    auto rs = platform::db::Recordset::create();
    // Values bind to the question marks in their order. A query without matches gives an empty
    // vector, which the tests check with empty().
    rs->open(sql, c, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
             platform::db::CommandType::Text, std::vector<platform::db::Value>(parameters));
    std::vector<std::string> rows;
    for (; !rs->eof(); rs->moveNext()) {
        std::string row;
        // The separator goes before each cell but the first, so two cells "a" and "b" become
        // "a|b".
        for (int i = 0; i < rs->fieldCount(); ++i) row += (i ? "|" : "") + rs->value(i).toText();
        rows.push_back(row);
    }
    return rows;
}

// A database as the first release made it, at `path`.
std::shared_ptr<platform::db::Connection> versionOneDatabase(const std::filesystem::path& path)
{
    // Makes the file through platform::db, not DatabaseSchema::createDatabase, so that its schema
    // comes from the first script alone and a later upgrade still has work to do.
    platform::db::createDatabase(path);
    auto c = openDatabase(path);
    DatabaseSchema::upgrade(*c, DatabaseSchema::scripts().first(1));
    return c;
}

// `what` becomes the end of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores. `stored` is the order of insertion, which matters for names that
// differ only in case.
struct OrderCase {
    const char* what;
    std::vector<std::string> stored;
    std::vector<std::string> sorted;
};

// Holds no state: each case makes its own directory and database, so no rows carry over from one
// language to the next.
class NameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NameOrder, ListsSortAsReadersExpect)
{
    const OrderCase& c = GetParam();
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    DatabaseSchema::createDatabase(path);
    auto connection = openDatabase(path);
    // The order of insertion sets the order of the ids, which the query below uses to break ties.
    for (const std::string& name : c.stored)
        connection->execute("INSERT INTO PHYSICIAN (LastName) VALUES (?)", {platform::db::Value(name)});
    // "MÜLLER" and "Müller" are equal to the collation, so without the id as second key their
    // order would be open. With it, the one stored first comes first.
    EXPECT_EQ(rowsOf(connection, "SELECT LastName FROM PHYSICIAN ORDER BY LastName, InternalPhysicianID"), c.sorted);
}

// Each row would come out differently in byte order. "Özil" would follow "Zimmer", but here it
// sorts among the O names, after "Otto" because z follows t. "Éva" precedes "Ève" because the
// letters a and e decide before the accents do. In the Japanese row katakana "サトウ" sorts by its
// sound between two hiragana names, where byte order would put it last.
INSTANTIATE_TEST_SUITE_P(
    Table, NameOrder,
    ::testing::Values(OrderCase{"umlauts",
                                {"Zimmer", "Özil", "MÜLLER", "Otto", "Müller"},
                                {"MÜLLER", "Müller", "Otto", "Özil", "Zimmer"}},
                      OrderCase{"accents", {"Éva", "Emil", "edgar", "Ève"}, {"edgar", "Emil", "Éva", "Ève"}},
                      OrderCase{"Greek", {"Ωμέγα", "βήτα", "ΆΛΦΑ", "άλφα"}, {"ΆΛΦΑ", "άλφα", "βήτα", "Ωμέγα"}},
                      OrderCase{"Cyrillic", {"Яков", "борис", "АЛЁНА", "алёна"}, {"АЛЁНА", "алёна", "борис", "Яков"}},
                      OrderCase{"Japanese", {"たなか", "サトウ", "あべ"}, {"あべ", "サトウ", "たなか"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.what); });

TEST(NameCollation, NamesMatchInAnotherCaseBeyondAscii)
{
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    DatabaseSchema::createDatabase(path);
    auto c = openDatabase(path);
    c->execute("INSERT INTO PATIENT (FirstName, LastName, City) VALUES (?, ?, ?)",
               {platform::db::Value("Ann"), platform::db::Value("Müller"), platform::db::Value("Göteborg")});
    // The query names no collation, so the comparison takes the one of the column. SQLite's
    // built-in NOCASE folds only ASCII letters and would not match "Ü" with "ü".
    EXPECT_EQ(rowsOf(c, "SELECT FirstName FROM PATIENT WHERE LastName = ?", {platform::db::Value("MÜLLER")}),
              std::vector<std::string>{"Ann"});
    EXPECT_EQ(rowsOf(c, "SELECT FirstName FROM PATIENT WHERE City = ?", {platform::db::Value("GÖTEBORG")}),
              std::vector<std::string>{"Ann"});
    // Accents still tell names apart.
    EXPECT_TRUE(rowsOf(c, "SELECT FirstName FROM PATIENT WHERE LastName = ?", {platform::db::Value("Muller")}).empty());
}

// Fills a version 1 database, takes a snapshot of four tables, upgrades it and compares. The rows
// must come through unchanged while the same search by name, empty before, now finds its row.
TEST(NameCollation, VersionOneDatabaseKeepsItsRowsAndComparesNamesWithoutCase)
{
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    // With a single script the upgrade would have nothing to do and the test would prove nothing.
    ASSERT_GE(DatabaseSchema::scripts().size(), 2u);
    auto c = versionOneDatabase(path);
    ASSERT_EQ(DatabaseSchema::version(*c), 1);
    c->execute("INSERT INTO PHYSICIAN (Title, FirstName, LastName, City) VALUES ('Dr.', 'Ann', 'Müller', 'Köln')");
    c->execute("INSERT INTO PHYSICIAN (Title, FirstName, LastName) VALUES ('Dr.', 'Zoë', 'Özil')");
    // Takes id 3 and gives it up again. The highest id left is then 2, so only a kept key sequence
    // can tell the rebuilt table that 3 was used; the check for "4" below relies on this.
    c->execute("INSERT INTO PHYSICIAN (LastName) VALUES ('Gone')");
    c->execute("DELETE FROM PHYSICIAN WHERE LastName = 'Gone'");
    c->execute("INSERT INTO PATIENT (PatientID, FirstName, LastName) VALUES ('P-1', 'Ελένη', 'Παπαδοπούλου')");
    c->execute("INSERT INTO CUSTOM_UNIT (MeasCategoryId, CustomUnitId, UnitName, UnitAbbr, GramsPerUnit) "
               "VALUES (1, 2, 'Scheibe', 'Sch', 12.5)");
    // GROUP is an SQL keyword, so the column's name must be quoted.
    c->execute("INSERT INTO REPORT (\"Group\", Sequence, RptGUID, Name, Version, Settings) VALUES (1, 7, 'g', "
               "'Übersicht', 2, 's')");
    // Taken before the upgrade with SELECT *, so the comparison also notices columns that changed
    // places or were added.
    const std::vector<std::pair<std::string, std::vector<std::string>>> before = {
        {"PHYSICIAN", rowsOf(c, "SELECT * FROM PHYSICIAN ORDER BY 1")},
        {"PATIENT", rowsOf(c, "SELECT * FROM PATIENT ORDER BY 1")},
        {"CUSTOM_UNIT", rowsOf(c, "SELECT * FROM CUSTOM_UNIT ORDER BY 1")},
        {"REPORT", rowsOf(c, "SELECT * FROM REPORT ORDER BY Sequence")},
    };
    // The control: in version 1 the other case finds nothing, so the match after the upgrade is
    // the upgrade's doing.
    EXPECT_TRUE(rowsOf(c, "SELECT FirstName FROM PHYSICIAN WHERE LastName = 'MÜLLER'").empty());

    DatabaseSchema::upgrade(*c);
    EXPECT_EQ(DatabaseSchema::version(*c), DatabaseSchema::latestVersion());
    for (const auto& [table, rows] : before) {
        SCOPED_TRACE(table);
        // Sorts as the snapshot did, REPORT by Sequence and the others by their first column;
        // another order would fail the comparison with the same rows.
        EXPECT_EQ(rowsOf(c, "SELECT * FROM " + table + (table == "REPORT" ? " ORDER BY Sequence" : " ORDER BY 1")),
                  rows);
    }
    EXPECT_EQ(rowsOf(c, "SELECT FirstName FROM PHYSICIAN WHERE LastName = 'MÜLLER' AND City = 'KÖLN'"),
              std::vector<std::string>{"Ann"});
    // The capitals keep the accent on "Έ", since the collation ignores case but not accents.
    EXPECT_EQ(rowsOf(c, "SELECT LastName FROM PATIENT WHERE FirstName = 'ΕΛΈΝΗ'"),
              std::vector<std::string>{"Παπαδοπούλου"});
    // The key of the deleted row stays unused after the rebuild.
    c->execute("INSERT INTO PHYSICIAN (LastName) VALUES ('New')");
    EXPECT_EQ(rowsOf(c, "SELECT InternalPhysicianID FROM PHYSICIAN WHERE LastName = 'New'"),
              std::vector<std::string>{"4"});
    // Every table is still there, with its columns in their order.
    EXPECT_EQ(rowsOf(c, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"),
              std::vector<std::string>{"29"});

    // Reopened, the database still compares the same way.
    c->close();
    // SQLite stores only a collation's name in the file, and the code behind it belongs to the
    // connection. A new connection must therefore be given it again, or sorting by such a column
    // fails.
    c = openDatabase(path);
    EXPECT_EQ(rowsOf(c, "SELECT LastName FROM PHYSICIAN ORDER BY LastName"),
              (std::vector<std::string>{"Müller", "New", "Özil"}));
}

// The indexes a database has, each as the statement that made it.
std::vector<std::string> indexesOf(const std::shared_ptr<platform::db::Connection>& c)
{
    // The indexes SQLite makes itself for primary keys and UNIQUE have no statement and are left
    // out. Sorting by name lets two databases be compared list against list.
    return rowsOf(c, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
}

// Dropping a table in SQLite drops its indexes too, so an upgrade that rebuilds a table has to
// create them again.
TEST(NameCollation, TablesRebuiltByTheUpgradeKeepTheirIndexes)
{
    TempDir dir;
    auto c = versionOneDatabase(dir.path() / "old.db");
    const std::vector<std::string> first = indexesOf(c);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(first.empty());
    DatabaseSchema::upgrade(*c);
    const std::vector<std::string> upgraded = indexesOf(c);
    for (const std::string& index : first)
        EXPECT_NE(std::find(upgraded.begin(), upgraded.end(), index), upgraded.end()) << index;

    const auto freshPath = dir.path() / "fresh.db";
    DatabaseSchema::createDatabase(freshPath);
    // Compares the statements as text, so the scripts must give a new database and an upgraded one
    // the same wording, not just equivalent indexes.
    EXPECT_EQ(indexesOf(openDatabase(freshPath)), upgraded);
}

// The upgrade must be all or nothing: when it fails midway, rows, version and file stay as they
// were, and a second try from version 1 succeeds.
TEST(NameCollation, AnUpgradeThatRunsOutOfSpaceLeavesTheDatabaseAsItWas)
{
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    auto c = versionOneDatabase(path);
    // Gives the table enough rows that copying it needs new pages.
    for (int i = 0; i < 50; ++i)
        c->execute("INSERT INTO PHYSICIAN (FirstName, LastName) VALUES (?, ?)",
                   {platform::db::Value("Ann " + std::to_string(i)), platform::db::Value(std::string(30, 'x'))});
    const auto before = rowsOf(c, "SELECT * FROM PHYSICIAN ORDER BY 1");
    const std::string pages = rowsOf(c, "PRAGMA page_count").front();
    // Caps the file at its present size, so the first page the upgrade needs beyond it fails as on
    // a full disk. The cap belongs to this connection, so the test keeps using `c` throughout.
    c->execute("PRAGMA max_page_count = " + pages); // the disk is full

    EXPECT_THROW(DatabaseSchema::upgrade(*c), platform::db::DbError);
    // Level 0 shows that the failed upgrade ended its transaction; one left open would hold the
    // lock and take in the statements that follow.
    EXPECT_EQ(c->transactionLevel(), 0);
    EXPECT_EQ(DatabaseSchema::version(*c), 1);
    EXPECT_EQ(rowsOf(c, "SELECT * FROM PHYSICIAN ORDER BY 1"), before);
    // integrity_check answers with the single row "ok" when it finds no damage, and otherwise with
    // a row for each problem.
    EXPECT_EQ(rowsOf(c, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

    c->execute("PRAGMA max_page_count = 1073741823"); // space again: the upgrade completes
    DatabaseSchema::upgrade(*c);
    EXPECT_EQ(DatabaseSchema::version(*c), DatabaseSchema::latestVersion());
    EXPECT_EQ(rowsOf(c, "SELECT * FROM PHYSICIAN ORDER BY 1"), before);
}

} // namespace
