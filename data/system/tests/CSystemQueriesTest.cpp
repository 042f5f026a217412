// The store's statements against the database schema: each one runs, reads
// the rows it names, and takes its values as parameters, so that names with
// quotes or statement text in them are plain values.
#include <gtest/gtest.h>

#include <functional>

#include "data/common/DatabaseSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "store/CSystemQueries.h"
#include "testing/TempDir.h"

using namespace OrviaData;

namespace {

// Each test gets its own new database with the same few rows, so deletions in one test do not
// reach another.
class SystemQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseSchema::createDatabase(dir.File("Beacon.db"));
        connection = platform::db::Connection::create();
        connection->open(dir.File("Beacon.db"));
        // The doubled quote stores the name O'Hara. The tests expect row ids in order of
        // insertion, so he is physician 1 and Lee is 2; the reports below are 1 to 3 in the same
        // way.
        connection->execute("INSERT INTO PHYSICIAN (Title, FirstName, LastName) VALUES ('Dr.', 'Sean', 'O''Hara'), "
                            "('Dr.', 'Ann', 'Lee')");
        // Group is a keyword of SQL and needs the quotes as a column name. One report is in group
        // 1 and two are in group 2.
        connection->execute("INSERT INTO REPORT (\"Group\", Sequence, RptGUID, Name) VALUES (1, 1, 'g1', 'A'), "
                            "(2, 2, 'g2', 'B'), (2, 3, 'g3', 'C')");
        connection->execute("INSERT INTO MY_ORVIA (ItemSequence, ItemType) VALUES (2, 1), (1, 2)");
        // The higher id goes in first, here and for the tips, so that a read without sorting would
        // give the rows in the wrong order. The unit of category 3 must stay out of the results
        // for category 12.
        connection->execute("INSERT INTO CUSTOM_UNIT (MeasCategoryId, CustomUnitId, UnitName) VALUES (12, 101, 'b'), "
                            "(12, 100, 'a'), (3, 102, 'c')");
        connection->execute("INSERT INTO CUSTOM_TIP_MESSAGES (TipMessageID, TipText) VALUES (101, 'b'), (100, 'a')");
    }
    // Runs a statement; the number of rows it gives (-1: it gives none, as a deletion).
    long Run(const Statement& statement)
    {
        auto set = platform::db::Recordset::create();
        // The values travel apart from the statement text, as parameters. Opening the set also
        // carries out a deletion; it then stays closed, which gives the -1.
        set->open(statement.sql, connection, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text, statement.parameters);
        return set->isOpen() ? set->recordCount() : -1;
    }
    // A table name cannot be bound as a parameter, so it is joined to the text; the callers pass
    // fixed names.
    long Count(const char* table) { return Run({std::string("SELECT * FROM ") + table, {}}); }

    // Declared before the connection so that it is destroyed after it: the connection lets go of
    // the database before its folder's object goes.
    beacon::testing::TempDir dir;
    std::shared_ptr<platform::db::Connection> connection;
};

TEST_F(SystemQueriesTest, EveryReadingStatementRuns)
{
    // The counts follow from the rows of SetUp, except for the database info and the key sequence,
    // where creating the schema already provides a row. Display units and system configuration are
    // empty in a new database, so their statements need only run.
    const struct {
        const char* name;
        Statement statement;
        long rows;
    } cases[] = {
        {"database info", CSystemQueries::SelectAll(4), 1},
        {"display units", CSystemQueries::SelectAll(7), 0},
        {"system configuration", CSystemQueries::SelectAll(24), 0},
        {"carbohydrate units", CSystemQueries::CustomUnitsOfCategory(12), 2},
        {"one unit", CSystemQueries::CustomUnit(102), 1},
        {"tips", CSystemQueries::CustomTips(), 2},
        {"one tip", CSystemQueries::CustomTip(100), 1},
        {"shortcut items", CSystemQueries::ShortcutItems(), 2},
        {"one shortcut item", CSystemQueries::ShortcutItem(2), 1},
        {"physicians", CSystemQueries::Physicians(), 2},
        {"one physician", CSystemQueries::Physician(2), 1},
        {"reports", CSystemQueries::Reports(), 3},
        {"one report", CSystemQueries::Report(3), 1},
        {"reports of a group", CSystemQueries::ReportsOfGroup(2), 2},
        {"key sequence", CSystemQueries::LastKeyGiven(18), 1},
    };
    // The statement text goes into the message, since a failure usually lies in the SQL.
    for (const auto& c : cases) EXPECT_EQ(Run(c.statement), c.rows) << c.name << ": " << c.statement.sql;
}

// Only the first row is checked: with two rows in the result and 101 stored before 100, finding
// 100 first settles the order.
TEST_F(SystemQueriesTest, OrderedReadsComeInOrder)
{
    auto set = platform::db::Recordset::create();
    const Statement units = CSystemQueries::CustomUnitsOfCategory(12);
    set->open(units.sql, connection, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
              platform::db::CommandType::Text, units.parameters);
    ASSERT_EQ(set->recordCount(), 2);
    EXPECT_EQ(set->value("CustomUnitId").toInt32(), 100);
    const Statement tips = CSystemQueries::CustomTips();
    // The same set is used again, so it is closed before the next statement is opened in it.
    set->close();
    set->open(tips.sql, connection, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
              platform::db::CommandType::Text, tips.parameters);
    EXPECT_EQ(set->value("TipMessageID").toInt32(), 100);
}

TEST_F(SystemQueriesTest, DeletionsRemoveWhatTheyName)
{
    // The cases work on one database in this order, and the counts build on each other: REPORT
    // goes from 3 to 2 with report 1 and then to 0 with the two of group 2. A moved or added case
    // changes the numbers after it.
    const struct {
        const char* name;
        Statement statement;
        const char* table;
        long left;
    } cases[] = {
        {"one unit", CSystemQueries::DeleteCustomUnit(101), "CUSTOM_UNIT", 2},
        {"one tip", CSystemQueries::DeleteCustomTip(101), "CUSTOM_TIP_MESSAGES", 1},
        {"one shortcut item", CSystemQueries::DeleteShortcutItem(1), "MY_ORVIA", 1},
        {"all shortcut items", CSystemQueries::DeleteShortcutItems(), "MY_ORVIA", 0},
        {"one physician", CSystemQueries::DeletePhysician(1), "PHYSICIAN", 1},
        {"one report", CSystemQueries::DeleteReport(1), "REPORT", 2},
        {"reports of a group", CSystemQueries::DeleteReportsOfGroup(2), "REPORT", 0},
    };
    for (const auto& c : cases) {
        // -1 shows that the statement gave no rows; what it removed is seen only from the count
        // that follows.
        EXPECT_EQ(Run(c.statement), -1) << c.name;
        EXPECT_EQ(Count(c.table), c.left) << c.name;
    }
}

TEST_F(SystemQueriesTest, NamesAreValuesNeverStatementText)
{
    // Last names match without regard to case, so o'hara finds O'Hara. The other two would change
    // the meaning of a statement if they were pasted into it; as values they are just names that
    // nobody has.
    const struct {
        const char* last;
        long rows;
    } cases[] = {{"O'Hara", 1}, {"o'hara", 1}, {"x' OR '1'='1", 0}, {"Lee' --", 0}};
    for (const auto& c : cases) {
        // The first name and title fit an existing row in each case, so the last name alone
        // decides. "Lee' --" is tried with Ann for that reason: Ann Lee exists and must still not
        // be found.
        const Statement statement = CSystemQueries::PhysicianByName(c.last[0] == 'L' ? "Ann" : "Sean", c.last, "Dr.");
        // The name must not appear in the statement text at all, whether or not a row matches.
        EXPECT_EQ(statement.sql.find(c.last), std::string::npos);
        EXPECT_EQ(Run(statement), c.rows) << c.last;
    }
    EXPECT_EQ(Count("PHYSICIAN"), 2);
}

} // namespace
