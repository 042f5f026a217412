// The schema: every table with its columns in the order the stores bind them.
#include <gtest/gtest.h>

#include <map>

#include "data/common/DatabaseSchema.h"
#include "platform/db/Recordset.h"
#include "platform/db/tests/TempDir.h"

namespace {

using platform::db::testing::openDatabase;
using platform::db::testing::TempDir;

// Reads the names from the fields of an opened record set, so they come in the order in which the
// stores see them by index. It works on an empty table; for a missing one open() throws, which
// UpgradeAppliesOnlyNewScripts uses to show that a table is not there.
std::vector<std::string> columnsOf(const std::shared_ptr<platform::db::Connection>& c, const std::string& table)
{
    auto rs = platform::db::Recordset::create();
    rs->open(table, c, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
             platform::db::CommandType::Table);
    std::vector<std::string> names;
    for (int i = 0; i < rs->fieldCount(); ++i) names.push_back(rs->fieldInfo(i).name);
    return names;
}

// The database format: table by table, the columns in binding order.
const std::map<std::string, std::vector<std::string>> kTables = {
    {"BASAL_PROFILE", {"BasalProfileID", "InternalPatientID", "ProfileNumber", "ProfileDateTime", "Insulin"}},
    {"BASAL_PROFILE_SEGMENTS", {"SegmentID", "InternalPatientID", "ProfileNumber", "StartTime", "FlowRate"}},
    {"CUSTOM_TIP_MESSAGES", {"CustomTipMessagesID", "TipMessageID", "TipText"}},
    {"CUSTOM_UNIT", {"CustomUnitRecordID", "MeasCategoryId", "CustomUnitId", "UnitName", "UnitAbbr", "GramsPerUnit"}},
    {"DATABASE_INFO", {"SchemaVersion", "CollationVersion", "ImportedDataVersion"}},
    {"DEFAULT_CATEGORY", {"DefaultCategoryID"}},
    {"DIARY_DATA", {"DiaryRecordID", "InternalPatientID",
                    "DateTime",      "DayOfWeek",
                    "BgValue",       "Insulin1",
                    "Dose1",         "Insulin2",
                    "Dose2",         "Insulin3",
                    "Dose3",         "Insulin4",
                    "Dose4",         "CarbValue",
                    "MealTag",       "Exercise",
                    "ExerMinutes",   "EventA",
                    "EventB",        "EventC",
                    "EventD",        "Control",
                    "MeterRange",    "MeterFlags"}},
    {"DISPLAY_UNIT", {"DisplayUnitID", "MeasCategoryID", "UnitOfMeas"}},
    {"IMPORTED_DATA", {"DataDigest"}},
    {"METER_LANGUAGE", {"MeterLanguageID", "InternalPatientID", "LanguageID", "IsMeterLanguage"}},
    {"METER_OPTIONS",
     {"MeterOptionsID", "InternalPatientID", "BGUnits", "DateFormat", "TimeFormat", "DecimalFormat", "BacklightOn",
      "BeeperOn", "InsulinIncrement", "TipMsgsEnabled"}},
    {"METER_TIP_MESSAGES", {"MeterTipMessagesID", "InternalPatientID", "TipMessageID"}},
    {"MY_ORVIA", {"ItemSequence", "ItemType", "ItemId", "ItemOrder"}},
    {"PARAMETER_DATA",
     {"ParamRecordID", "InternalPatientID", "MeasCategory", "DateTime", "DayOfWeek", "ParamValue", "MeterRange",
      "MeterFlags"}},
    {"PATIENT",
     {"InternalPatientID", "PatientID", "FirstName", "LastName", "MiddleInitial", "DateOfBirth", "AddrLine1",
      "AddrLine2", "City", "StateOrProv", "PostalCode", "Country", "Phone"}},
    {"PATIENT_EVENTS", {"PatientEventsID", "InternalPatientID", "Event"}},
    {"PATIENT_INSULINS",
     {"PatientInsulinsID", "InternalPatientID", "InsulinType1", "InsulinAbbr1", "InsulinType2", "InsulinAbbr2",
      "InsulinType3", "InsulinAbbr3", "InsulinType4", "InsulinAbbr4", "UsesInsulin"}},
    {"PATIENT_METER", {"PatientMeterID", "InternalPatientID", "Model", "SerialNo", "MeterName"}},
    {"PATIENT_PHYSICIAN", {"PatientPhysicianID", "InternalPatientID", "InternalPhysicianID"}},
    {"PHYSICIAN",
     {"InternalPhysicianID", "Title", "FirstName", "LastName", "AddrLine1", "AddrLine2", "City", "StateOrProv",
      "PostalCode", "Phone", "EmergPhone", "Fax", "Email"}},
    {"PUMP", {"PumpID", "InternalPatientID", "PumpEnabled", "ActiveProfileNumber"}},
    {"PUMP_DATA",
     {"PumpDataID", "InternalPatientID", "PumpDataType", "DateTime", "DayOfWeek", "Insulin", "Dose", "FlowRate",
      "Duration"}},
    {"REGIMEN",
     {"RegimenID", "InternalPatientID", "TimeBlock", "Ins1Dose", "Ins2Dose", "Ins3Dose", "Ins4Dose", "Carbohydrates",
      "ExerciseType", "ExerciseDuration", "EventA", "EventB", "EventC", "EventD"}},
    {"REMINDER", {"ReminderID"}},
    {"REPORT", {"Group", "Sequence", "RptGUID", "Name", "Version", "Settings"}},
    {"SYS_CONFIG", {"MeterSerialPort", "ExportDirectory", "ImportDirectory", "BackupDirectory"}},
    {"TARGETS", {"TargetsID", "InternalPatientID", "MeasParam", "HighLevel", "LowLevel", "HypoLevel"}},
    {"TIME_BLOCKS", {"TimeBlocksID", "InternalPatientID", "TimeBlock", "StartTime"}},
    {"WORKDAYS",
     {"WorkdaysID", "InternalPatientID", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
};

TEST(DatabaseSchema, CreatesEveryTableWithItsColumnOrder)
{
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    DatabaseSchema::createDatabase(path);
    auto c = openDatabase(path);
    EXPECT_EQ(DatabaseSchema::version(*c), DatabaseSchema::latestVersion());
    auto tables = platform::db::Recordset::create();
    // SQLite's own tables, such as the sqlite_sequence it keeps for AUTOINCREMENT keys, are left
    // out of the count.
    tables->open("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", c,
                 platform::db::CursorType::Static, platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    // The number of entries in kTables. The loop below finds a table that is missing or differs,
    // but not one that kTables does not list; this count does. A new table needs a change in both
    // places.
    EXPECT_EQ(tables->recordCount(), 29);
    for (const auto& [table, columns] : kTables) {
        SCOPED_TRACE(table);
        // Comparing vectors checks number and order as well as names, so two swapped columns fail
        // here.
        EXPECT_EQ(columnsOf(c, table), columns);
    }
}

TEST(DatabaseSchema, ColumnsHaveTheTypesTheStoresBind)
{
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    DatabaseSchema::createDatabase(path);
    auto c = openDatabase(path);
    auto rs = platform::db::Recordset::create();
    rs->open("PATIENT", c, platform::db::CursorType::Static, platform::db::LockType::Optimistic,
             platform::db::CommandType::Table);
    // The indexes follow the PATIENT entry in kTables: 0 is InternalPatientID, 4 is MiddleInitial
    // and 5 is DateOfBirth.
    EXPECT_TRUE(rs->fieldInfo(0).autoIncrement);
    EXPECT_EQ(rs->fieldInfo(4).definedSize, 1);
    EXPECT_EQ(rs->fieldInfo(5).type, platform::db::DataType::Date);
    rs->addNew();
    rs->setValue("FirstName", "Ann");
    // The apostrophe would end a string literal early if update() pasted values into its SQL text.
    rs->setValue("LastName", "O'Neill");
    rs->update();
    // The key the database assigned can be read from the current row straight after update(),
    // without opening the set again.
    EXPECT_EQ(rs->value(0).toInt32(), 1);
    // Emptying the table is what makes the next key telling: a plain SQLite integer key would
    // start again at 1, while AUTOINCREMENT remembers the highest key given and goes on to 2.
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue("LastName", "Berg");
    rs->update();
    EXPECT_EQ(rs->value(0).toInt32(), 2); // keys are never reused

    auto found = platform::db::Recordset::create();
    found->open("SELECT * FROM PATIENT WHERE LastName = ?", c, platform::db::CursorType::Static,
                platform::db::LockType::ReadOnly, platform::db::CommandType::Text, {platform::db::Value("BERG")});
    EXPECT_EQ(found->recordCount(), 1); // names compare without regard to case

    auto info = platform::db::Recordset::create();
    info->open("DATABASE_INFO", c, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
               platform::db::CommandType::Table);
    // This stored SchemaVersion is not the number DatabaseSchema::version() returns: that one
    // counts the upgrade steps, of which there are at least four.
    EXPECT_DOUBLE_EQ(info->value(0).toDouble(), 1.0);

    auto workdays = platform::db::Recordset::create();
    workdays->open("WORKDAYS", c, platform::db::CursorType::Static, platform::db::LockType::Optimistic,
                   platform::db::CommandType::Table);
    // Column 2 is Monday, the first of the seven day columns.
    EXPECT_EQ(workdays->fieldInfo(2).type, platform::db::DataType::Boolean);
    workdays->addNew();
    workdays->setValue("InternalPatientID", 2);
    // The day columns are left unset, so the value read below is the column's default, which must
    // be false and not null.
    workdays->update();
    EXPECT_EQ(workdays->value("Sunday"), platform::db::Value(false));
}

TEST(DatabaseSchema, UpgradeAppliesOnlyNewScripts)
{
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    DatabaseSchema::createDatabase(path);
    auto c = openDatabase(path);
    DatabaseSchema::upgrade(*c); // nothing to do
    const int latest = DatabaseSchema::latestVersion();
    EXPECT_EQ(DatabaseSchema::version(*c), latest);

    // A copy of the program's scripts, to which the test adds steps of its own; upgrade() takes
    // such a list in place of the built-in one.
    std::vector<SchemaScript> later(DatabaseSchema::scripts().begin(), DatabaseSchema::scripts().end());
    later.push_back({latest + 1, "ALTER TABLE REMINDER ADD COLUMN Note VARCHAR(40);"});
    // The database already stands at the latest step, so the added script is the one that runs.
    DatabaseSchema::upgrade(*c, later);
    EXPECT_EQ(DatabaseSchema::version(*c), latest + 1);
    // The new column comes last, so the indexes of the columns before it do not move.
    EXPECT_EQ(columnsOf(c, "REMINDER"), (std::vector<std::string>{"ReminderID", "Note"}));

    // A failing script leaves the database as it was before that script.
    later.push_back({latest + 2, "CREATE TABLE EXTRA (A INTEGER); CREATE TABLE EXTRA (B INTEGER);"});
    // The list still holds the steps already applied, and those are passed over. In the new one
    // the first CREATE succeeds and the second fails because EXTRA then exists, so there is
    // something to undo.
    EXPECT_THROW(DatabaseSchema::upgrade(*c, later), platform::db::DbError);
    // The step before the failing one stays applied; the failure does not take back earlier
    // upgrades.
    EXPECT_EQ(DatabaseSchema::version(*c), latest + 1);
    // EXTRA cannot be opened, so the first CREATE of the failed script was undone along with the
    // rest.
    EXPECT_THROW(columnsOf(c, "EXTRA"), platform::db::DbError);

    // A database newer than the program is refused.
    EXPECT_THROW(DatabaseSchema::upgrade(*c), platform::db::DbError);
}

// Pages left free by deleted rows stay for later rows unless the upgrade
// compacts the file, which it does only after a script that rebuilt a
// table (whose old pages it freed): not for a new table or a new index.
TEST(DatabaseSchema, AnUpgradeCompactsOnlyAfterARebuiltTable)
{
    // One database of an older step and what the upgrade should do to its free pages.
    struct Case {
        int from;       // the schema step of the database found
        bool compacted; // whether its free pages are gone afterwards
    };
    // An upgrade from step 1 compacts and one from step 2 does not, so the script that rebuilds a
    // table is the one leading to step 2. A later script that rebuilds a table would change the
    // expected values here.
    for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE("from step " + std::to_string(c.from));
        TempDir dir;
        const auto path = dir.path() / "beacon.db";
        // The platform's function is used here, not DatabaseSchema's, which would bring the file
        // to the latest step at once.
        platform::db::createDatabase(path);
        auto db = openDatabase(path);
        // first(n) takes the leading n scripts of the list, so from = 2 leaves a database on which
        // the first two have run.
        DatabaseSchema::upgrade(*db, DatabaseSchema::scripts().first(static_cast<std::size_t>(c.from)));
        // The recursive query counts from 1 to 5000 and stores a diary row for each number;
        // deleting them all moves their pages to the file's free list without shrinking the file.
        db->executeScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                          " INSERT INTO DIARY_DATA (InternalPatientID, BgValue) SELECT 1, i FROM n;"
                          "DELETE FROM DIARY_DATA;");
        const auto freePages = [&] {
            auto rs = platform::db::Recordset::create();
            rs->open("PRAGMA freelist_count", db, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                     platform::db::CommandType::Text);
            return rs->value(0).toInt64();
        };
        const auto before = freePages();
        // With few or no free pages to begin with, the checks after the upgrade would prove
        // nothing, so the test stops here.
        ASSERT_GT(before, 10);
        DatabaseSchema::upgrade(*db);
        EXPECT_EQ(DatabaseSchema::version(*db), DatabaseSchema::latestVersion());
        // Compacting leaves no free page at all. Without it the upgrade's new tables and indexes
        // may still take some of the free pages, so the other branch asks for more than half and
        // not for the same number: of 60 free pages, at least 31 must remain.
        if (c.compacted)
            EXPECT_EQ(freePages(), 0);
        else
            EXPECT_GT(freePages(), before / 2);
    }
}

TEST(DatabaseSchema, CreateNeverOverwrites)
{
    TempDir dir;
    const auto path = dir.path() / "beacon.db";
    DatabaseSchema::createDatabase(path);
    auto c = openDatabase(path);
    c->execute("INSERT INTO PHYSICIAN (LastName) VALUES ('Keep')");
    // Closed first, so that the refusal below comes from the file being there and not from a
    // connection that holds it open.
    c->close();
    EXPECT_THROW(DatabaseSchema::createDatabase(path), platform::db::DbError);
    c->open(path);
    // execute() returns the number of rows changed; 1 shows that the row stored before the refused
    // call is still in the file.
    EXPECT_EQ(c->execute("DELETE FROM PHYSICIAN WHERE LastName = 'Keep'"), 1);
}

} // namespace
