// The checks of a database against this program's schema: a database the
// schema scripts made passes them, and the reference they build is gone
// afterwards. (The faults they find are shown where the broker and restore
// use them.)
#include <gtest/gtest.h>

#include "data/common/DatabaseCheck.h"
#include "data/common/DatabaseSchema.h"
#include "platform/db/tests/TempDir.h"
#include "platform/sys/Files.h"

namespace {

using platform::db::testing::TempDir;

TEST(DatabaseCheck, ADatabaseMadeByTheScriptsPassesAndExtraTablesAreLetBe)
{
    TempDir dir;
    const auto path = dir.path() / "Beacon.db";
    DatabaseSchema::createDatabase(path);
    auto connection = platform::db::Connection::create();
    connection->open(path);
    EXPECT_EQ(DatabaseCheck::ForeignFault(*connection), "");
    EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), "");
    connection->execute("CREATE TABLE NOTES (Text TEXT)");
    EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), "");
    // Blanks and comments in a definition are no difference.
    connection->executeScript("DROP TABLE PUMP; CREATE TABLE PUMP ( -- pumps\n PumpID INTEGER PRIMARY KEY "
                              "AUTOINCREMENT,InternalPatientID INTEGER, /* on or off */ PumpEnabled BOOLEAN "
                              "NOT NULL DEFAULT 0,\n\tActiveProfileNumber SMALLINT ) ; "
                              "CREATE INDEX PUMP_Patient ON PUMP (InternalPatientID);");
    EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), "");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".reference"));
}

// A trigger or a view would carry foreign behaviour into the database (a
// trigger that deletes physicians, a view that reads elsewhere), wherever it
// hangs: on one of this program's tables or on an extra one.
TEST(DatabaseCheck, AnExtraColumnIndexTriggerOrViewIsNotThisProgramsSchema)
{
    struct Case {
        const char* change;
        const char* fault;
    };
    const Case cases[] = {
        {"ALTER TABLE PUMP ADD COLUMN Colour TEXT",
         "column 5 of the table PUMP is not this program's (Colour TEXT 0 NULL 0)"},
        {"CREATE UNIQUE INDEX PUMP_Unique ON PUMP (PumpEnabled)",
         "the table PUMP has an index this program does not make (PUMP_Unique 1 0 PumpEnabled BINARY 0)"},
        {"CREATE TRIGGER PHYSICIAN_Wipe AFTER INSERT ON PHYSICIAN BEGIN DELETE FROM PHYSICIAN; END",
         "the file has a trigger this program does not make (PHYSICIAN_Wipe on PHYSICIAN)"},
        {"CREATE TABLE NOTES (Text TEXT); "
         "CREATE TRIGGER NOTES_Wipe AFTER INSERT ON NOTES BEGIN DELETE FROM PHYSICIAN; END",
         "the file has a trigger this program does not make (NOTES_Wipe on NOTES)"},
        {"CREATE VIEW PHYSICIANS AS SELECT * FROM PHYSICIAN",
         "the file has a view this program does not make (PHYSICIANS on PHYSICIANS)"},
        // What no column list shows: a collation, a CHECK, a foreign key.
        {"CREATE TABLE CUSTOM_UNIT_REBUILT (CustomUnitRecordID INTEGER PRIMARY KEY AUTOINCREMENT, "
         "MeasCategoryId SMALLINT, CustomUnitId SMALLINT, UnitName VARCHAR(20) COLLATE BINARY, "
         "UnitAbbr VARCHAR(4) COLLATE UNICODE_NOCASE, GramsPerUnit DOUBLE); "
         "DROP TABLE CUSTOM_UNIT; ALTER TABLE CUSTOM_UNIT_REBUILT RENAME TO CUSTOM_UNIT;",
         "the table CUSTOM_UNIT is not defined as this program defines it"},
        {"DROP TABLE PUMP; CREATE TABLE PUMP (PumpID INTEGER PRIMARY KEY AUTOINCREMENT, InternalPatientID INTEGER, "
         "PumpEnabled BOOLEAN NOT NULL DEFAULT 0, ActiveProfileNumber SMALLINT CHECK (ActiveProfileNumber < 0)); "
         "CREATE INDEX PUMP_Patient ON PUMP (InternalPatientID);",
         "the table PUMP is not defined as this program defines it"},
        {"DROP TABLE PUMP; CREATE TABLE PUMP (PumpID INTEGER PRIMARY KEY AUTOINCREMENT, "
         "InternalPatientID INTEGER REFERENCES PHYSICIAN ON DELETE CASCADE, "
         "PumpEnabled BOOLEAN NOT NULL DEFAULT 0, ActiveProfileNumber SMALLINT); "
         "CREATE INDEX PUMP_Patient ON PUMP (InternalPatientID);",
         "the table PUMP is not defined as this program defines it"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto path = dir.path() / "Beacon.db";
        DatabaseSchema::createDatabase(path);
        auto connection = platform::db::Connection::create();
        connection->open(path);
        connection->executeScript(c.change);
        EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), c.fault) << c.change;
    }
}

// The reference is made under a name of its own: a file of the user's that
// has the name it would take stays as it is.
TEST(DatabaseCheck, TheReferenceLeavesAFileOfTheSameNameAlone)
{
    TempDir dir;
    const auto path = dir.path() / "Beacon.db";
    DatabaseSchema::createDatabase(path);
    const std::string mine = path.string() + ".reference";
    ASSERT_EQ(platform::sys::WriteFileAtomically(mine, "my notes"), ERROR_SUCCESS);
    auto connection = platform::db::Connection::create();
    connection->open(path);
    EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), "");
    std::string content;
    EXPECT_EQ(platform::sys::ReadWholeFile(mine, content), ERROR_SUCCESS);
    EXPECT_EQ(content, "my notes");
    EXPECT_FALSE(std::filesystem::exists(mine + "-1"));
}

} // namespace
