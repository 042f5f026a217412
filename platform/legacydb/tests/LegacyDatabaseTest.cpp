// The table engine over the older program's Paradox tables: name forms,
// missing tables, block reads, blank fields, live answers and block inserts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {

namespace fs = std::filesystem;

// Writes a Paradox table into `file`.
void MakeTable(const std::string& file, std::vector<ParadoxField> fields, std::vector<Row> rows = {})
{
    // A fresh data folder has no database folder yet, so the table's parent is made first.
    fs::create_directories(fs::path(file).parent_path());
    ParadoxTable table;
    table.fields = std::move(fields);
    table.rows = std::move(rows);
    std::string message;
    ASSERT_EQ(WriteParadoxTable(file, table, message), kOk) << message;
}

// Each test starts with a new data folder holding an empty logbook in a database folder and a
// filled GIDTAB at the top, both reached through one open database. The tables are written as
// files before opening, so the engine meets them as it would another program's.
class LegacyDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeTable(dir.File("DB000007/LOGBOOK.DB"),
                  {MakeField("ID", ParadoxType::Long), MakeField("Dat", ParadoxType::Date),
                   MakeField("Tim", ParadoxType::Time), MakeField("BG", ParadoxType::Number),
                   MakeField("Note", ParadoxType::Memo, 20)});
        MakeTable(dir.File("GIDTAB.DB"),
                  {MakeField("Name", ParadoxType::Alpha, 20), MakeField("NextID", ParadoxType::Long)},
                  {{std::string("Patient"), std::int64_t{57}}, {std::string("Se"), std::int64_t{0}}});
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
    }

    // Declared before `db` and so destroyed after it: the database is closed while its folder
    // still exists.
    beacon::testing::TempDir dir;
    std::unique_ptr<LegacyDatabase> db;
};

// The file on disk is in capitals, so the names in other cases must be matched without regard to
// case even where the file system tells cases apart. Quotes, either slash and the extension must
// make no difference either.
TEST_F(LegacyDatabaseTest, NamesResolveInEveryFormStatementsWrite)
{
    for (const char* name : {"DB000007\\LOGBOOK", "'DB000007\\LOGBOOK'", "db000007\\Logbook", "DB000007/logbook.db"}) {
        std::string path;
        EXPECT_EQ(db->ResolveTable(name, path), kOk) << name;
        EXPECT_EQ(fs::path(path), fs::path(dir.File("DB000007/LOGBOOK.DB"))) << name;
    }
    for (const char* name : {"GIDTAB", "'GIDTAB'", "GidTab"}) {
        std::string path;
        EXPECT_EQ(db->ResolveTable(name, path), kOk) << name;
    }
}

// The database folder exists, so only the table is missing. Reading and deleting must both say so
// with the same code, and neither may leave an empty table behind that a later statement would
// take for a real one.
TEST_F(LegacyDatabaseTest, MissingTableHasItsOwnCodeAndCreatesNoFile)
{
    std::unique_ptr<Answer> answer;
    EXPECT_EQ(db->Query("SELECT * FROM {0}", {"DB000007\\NOTE"}, {}, answer), kErrNoSuchTable);
    EXPECT_EQ(db->Execute("DELETE FROM {0}", {"LOCKS"}, {}), kErrNoSuchTable);
    EXPECT_FALSE(fs::exists(dir.File("DB000007/NOTE.DB")));
    EXPECT_FALSE(fs::exists(dir.File("LOCKS.DB")));
    EXPECT_EQ(EngineErrorText(kErrNoSuchTable), "Table does not exist.");
}

// A missing folder has a code other than that of a missing table, and opening must not create the
// folder.
TEST_F(LegacyDatabaseTest, MissingDataFolderIsAnUnknownDatabase)
{
    std::unique_ptr<LegacyDatabase> other;
    EXPECT_EQ(LegacyDatabase::Open(dir.File("nowhere"), other), kErrUnknownDatabase);
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));
}

TEST_F(LegacyDatabaseTest, BlocksOfAHundredEndWithEndOfFile)
{
    std::vector<Row> rows;
    for (int i = 0; i < 250; ++i)
        rows.push_back({std::int64_t{1}, std::string("1999-01-01"), std::string("08:00:") + std::to_string(10 + i % 50),
                        double(i), std::monostate{}});
    // The seconds repeat after 50 rows, so each run of 50 gets a month of its own to keep ID, date
    // and time unique; a repeated key would be left out of the insert. Row 120 becomes 1999-03-01
    // at 08:00:30.
    for (int i = 0; i < 250; ++i) rows[i][1] = "1999-" + std::string(i / 50 < 9 ? "0" : "") + std::to_string(i / 50 + 1) + "-01";
    std::size_t written = 0;
    ASSERT_EQ(db->InsertBlock("DB000007\\LOGBOOK", {"ID", "Dat", "Tim", "BG", "Note"}, rows, written), kOk);
    ASSERT_EQ(written, 250u);

    std::unique_ptr<Answer> answer;
    ASSERT_EQ(db->Query("SELECT ID, Dat, BG FROM {0} ORDER BY rowid", {"DB000007\\LOGBOOK"}, {}, answer), kOk);
    ASSERT_EQ(answer->RecordCount(), 250u);
    std::vector<Row> block;
    // The third read returns its 50 rows together with the end-of-file code, so a caller must take
    // the rows before it acts on the code. Reading again after the end gives an empty block and
    // the same code.
    const struct {
        std::size_t got;
        int result;
    } expected[] = {{100, kOk}, {100, kOk}, {50, kErrEndOfFile}, {0, kErrEndOfFile}};
    for (const auto& e : expected) {
        EXPECT_EQ(answer->ReadBlock(100, block), e.result);
        EXPECT_EQ(block.size(), e.got);
    }
    answer->Rewind();
    ASSERT_EQ(answer->ReadBlock(1, block), kOk);
    // FieldOf counts fields from 1, so field 3 is BG, which is 0 in the first row inserted.
    EXPECT_EQ(AsNumber(FieldOf(block[0], 3)), 0.0);

    // The same rows handed over block by block as they are read.
    std::vector<std::size_t> sizes;
    // Counts on across the blocks, so a row lost, repeated or out of order where two blocks meet
    // would show. The 250 rows arrive as 100, 100 and 50, with no empty block to finish and kOk as
    // the result.
    double next = 0;
    ASSERT_EQ(db->QueryBlocks("SELECT ID, Dat, BG FROM {0} ORDER BY rowid", {"DB000007\\LOGBOOK"}, {}, 100,
                              [&](const std::vector<Row>& taken) {
                                  sizes.push_back(taken.size());
                                  for (const Row& row : taken) EXPECT_EQ(AsNumber(FieldOf(row, 3)), next++);
                              }),
              kOk);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
}

// A logbook of another layout holds the patient's ID but DATE and TIME for
// the identity's Dat and Tim: it has no key, so rows repeating one stay, yet
// a patient's rows are found through an index on the ID rather than by
// reading every row for each patient. The file written back stays as it
// was made: every row, no key.
TEST_F(LegacyDatabaseTest, ATableHoldingOnlyTheIdentitysFirstColumnIsLookedUpByIt)
{
    const std::string file = dir.File("LOGBOOK.DB");
    // Used twice in the table and inserted once more below, so the row must be kept each time
    // although nothing tells the copies apart.
    const Row repeated{std::int64_t{1}, std::string("2024-01-02"), std::int64_t{480}, std::int64_t{100}};
    MakeTable(file,
              {MakeField("ID", ParadoxType::Long), MakeField("DATE", ParadoxType::Date),
               MakeField("TIME", ParadoxType::Long), MakeField("BG", ParadoxType::Long)},
              {repeated, {std::int64_t{2}, std::string("2024-01-02"), std::int64_t{480}, std::int64_t{90}}, repeated});
    const auto count = [&](LegacyDatabase& database, std::int64_t id) -> double {
        std::unique_ptr<Answer> answer;
        Row row;
        if (database.Query("SELECT count(*) FROM {0} WHERE ID = ?", {"LOGBOOK"}, {id}, answer) != kOk ||
            answer->NextRow(row) != kOk)
            return -1;
        return AsNumber(FieldOf(row, 1));
    };
    EXPECT_EQ(count(*db, 1), 2);

    std::unique_ptr<Answer> plan;
    // The plan is asked for with SELECT * because a count could be answered from the index alone,
    // which SQLite words as USING COVERING INDEX, and the search below would miss that.
    ASSERT_EQ(db->Query("EXPLAIN QUERY PLAN SELECT * FROM {0} WHERE ID = ?", {"LOGBOOK"}, {std::int64_t{1}}, plan),
              kOk);
    std::string steps;
    // SQLite puts the wording of a plan step in the fourth column.
    for (Row step; plan->NextRow(step) == kOk;) steps += AsText(FieldOf(step, 4)) + "\n";
    EXPECT_NE(steps.find("USING INDEX"), std::string::npos) << steps;

    ASSERT_EQ(db->Execute("INSERT INTO {0} (ID, DATE, TIME, BG) VALUES (?, ?, ?, ?)", {"LOGBOOK"}, repeated), kOk);
    // A second database object has to read the table from its file, so this count shows that the
    // insert reached the disk: two copies before and one added make 3.
    std::unique_ptr<LegacyDatabase> again;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), again), kOk);
    EXPECT_EQ(count(*again, 1), 3);
    ParadoxTable written;
    std::string message;
    ASSERT_EQ(ReadParadoxTable(file, written, message), kOk) << message;
    EXPECT_EQ(written.keyFields, 0);
    // Three copies for ID 1 and the one row for ID 2.
    EXPECT_EQ(written.rows.size(), 4u);
}

// A blank goes in as std::monostate and must come back as a blank, not as zero or an empty date.
// The note carries letters beyond ASCII through the memo field and back.
TEST_F(LegacyDatabaseTest, BlankFieldsAndNullDates)
{
    ASSERT_EQ(db->Execute("INSERT INTO {0} (ID, Dat, Tim, BG, Note) VALUES (?, ?, ?, ?, ?)", {"DB000007\\LOGBOOK"},
                          {std::int64_t{3}, std::monostate{}, std::string("07:30:05"), std::monostate{},
                           std::string("Grüße")}),
              kOk);
    std::unique_ptr<Answer> answer;
    // An equality with a blank value matches a blank column (IS).
    ASSERT_EQ(db->Query("SELECT Dat, Tim, BG, Note FROM {0} WHERE ID = ? AND Dat IS ?", {"DB000007\\LOGBOOK"},
                        {std::int64_t{3}, std::monostate{}}, answer),
              kOk);
    ASSERT_EQ(answer->RecordCount(), 1u);
    Row row;
    ASSERT_EQ(answer->NextRow(row), kOk);
    EXPECT_TRUE(IsBlank(FieldOf(row, 1)));
    EXPECT_EQ(AsText(FieldOf(row, 2)), "07:30:05");
    EXPECT_TRUE(IsBlank(FieldOf(row, 3)));
    EXPECT_EQ(AsText(FieldOf(row, 4)), "Grüße");
    // Only four fields were selected; asking for one past the end gives a blank instead of
    // failing.
    EXPECT_TRUE(IsBlank(FieldOf(row, 9)));
}

// A change made through a live answer lasts only if the answer is closed. The first pass closes it
// and keeps 58; the second destroys it without closing, and 99 must be gone.
TEST_F(LegacyDatabaseTest, LiveAnswerModifiesTheCurrentRow)
{
    std::unique_ptr<LiveAnswer> live;
    ASSERT_EQ(db->OpenLive("GIDTAB", {"NextID"}, "Name = ?", {std::string("Patient")}, live), kOk);
    ASSERT_EQ(live->RecordCount(), 1u);
    Row row;
    ASSERT_EQ(live->NextRecord(row), kOk);
    EXPECT_EQ(AsInteger(row[0]), 57);
    // PutField counts from 1 among the fields asked for, while the row is indexed from 0, so both
    // lines mean NextID.
    live->PutField(1, std::int64_t{58});
    ASSERT_EQ(live->ModifyRecord(), kOk);
    ASSERT_EQ(live->Close(), kOk);

    // Not closed: the change is taken back.
    ASSERT_EQ(db->OpenLive("GIDTAB", {"NextID"}, "Name = ?", {std::string("Patient")}, live), kOk);
    ASSERT_EQ(live->NextRecord(row), kOk);
    live->PutField(1, std::int64_t{99});
    ASSERT_EQ(live->ModifyRecord(), kOk);
    live.reset();

    std::unique_ptr<Answer> answer;
    ASSERT_EQ(db->Query("SELECT NextID FROM {0} WHERE Name = 'Patient'", {"GIDTAB"}, {}, answer), kOk);
    Row value;
    ASSERT_EQ(answer->NextRow(value), kOk);
    EXPECT_EQ(AsInteger(value[0]), 58);
    // The abandoned answer must not leave its transaction open, or later statements would run
    // inside it.
    EXPECT_FALSE(db->InTransaction());
}

// The block insert returns kOk even when it leaves a row out, so `written` is the only sign of it
// here: 2 of 3 rows. With the row stored beforehand the table then holds 3. The duplicate stands
// in the middle to show that the rows after it are still written.
TEST_F(LegacyDatabaseTest, BlockInsertLeavesOutADuplicateAndWritesTheRest)
{
    ASSERT_EQ(db->Execute("INSERT INTO {0} (ID, Dat, Tim) VALUES (1, '1999-01-02', '08:00:00')", {"DB000007\\LOGBOOK"},
                          {}),
              kOk);
    std::vector<Row> rows = {
        {std::int64_t{1}, std::string("1999-01-01"), std::string("08:00:00")},
        {std::int64_t{1}, std::string("1999-01-02"), std::string("08:00:00")}, // the stored one's key
        {std::int64_t{1}, std::string("1999-01-03"), std::string("08:00:00")},
    };
    std::size_t written = 0;
    ASSERT_EQ(db->InsertBlock("DB000007\\LOGBOOK", {"ID", "Dat", "Tim"}, rows, written), kOk);
    EXPECT_EQ(written, 2u);
    std::unique_ptr<Answer> answer;
    ASSERT_EQ(db->Query("SELECT Dat FROM {0} ORDER BY Dat", {"DB000007\\LOGBOOK"}, {}, answer), kOk);
    EXPECT_EQ(answer->RecordCount(), 3u);
}

// The two tables lie in different folders and are both named when the transaction begins. The
// update has no condition, so without the rollback the first count would be 2, and the second
// would be 1 for the inserted row.
TEST_F(LegacyDatabaseTest, TransactionTakesBackEveryTable)
{
    ASSERT_EQ(db->BeginTransaction({"GIDTAB", "DB000007\\LOGBOOK"}), kOk);
    ASSERT_EQ(db->Execute("UPDATE {0} SET NextID = 1", {"GIDTAB"}, {}), kOk);
    ASSERT_EQ(db->Execute("INSERT INTO {0} (ID) VALUES (5)", {"DB000007\\LOGBOOK"}, {}), kOk);
    ASSERT_EQ(db->Rollback(), kOk);
    std::unique_ptr<Answer> answer;
    ASSERT_EQ(db->Query("SELECT COUNT(*) FROM {0} WHERE NextID = 1", {"GIDTAB"}, {}, answer), kOk);
    Row row;
    ASSERT_EQ(answer->NextRow(row), kOk);
    EXPECT_EQ(AsInteger(row[0]), 0);
    ASSERT_EQ(db->Query("SELECT COUNT(*) FROM {0}", {"DB000007\\LOGBOOK"}, {}, answer), kOk);
    ASSERT_EQ(answer->NextRow(row), kOk);
    EXPECT_EQ(AsInteger(row[0]), 0);
}

// SQLite's own case functions change only ASCII letters, so Ü and ü meet only through FOLD. A
// result of 1 from instr means that the note begins with the text sought.
TEST_F(LegacyDatabaseTest, FoldComparesCaseBeyondAscii)
{
    ASSERT_EQ(db->Execute("INSERT INTO {0} (ID, Note) VALUES (1, 'Müller')", {"DB000007\\LOGBOOK"}, {}), kOk);
    std::unique_ptr<Answer> answer;
    ASSERT_EQ(db->Query("SELECT ID FROM {0} WHERE instr(FOLD(Note), FOLD(?)) = 1", {"DB000007\\LOGBOOK"},
                        {std::string("MÜ")}, answer),
              kOk);
    EXPECT_EQ(answer->RecordCount(), 1u);
}

// A reader holding the versions it read keeps seeing them while another
// connection commits, tells that they are no longer current, and reads the
// new ones once it forgets them.
TEST_F(LegacyDatabaseTest, HeldVersionsStayUntilForgottenAndTellACommitAfterThem)
{
    auto nextId = [](LegacyDatabase& reader) {
        std::unique_ptr<Answer> answer;
        EXPECT_EQ(reader.Query("SELECT NextID FROM {0} WHERE Name = 'Patient'", {"GIDTAB"}, {}, answer), kOk)
            << reader.LastMessage();
        Row row;
        // EXPECT_EQ does not stop after a failure, so the answer is checked for null before it is
        // used.
        return answer && answer->NextRow(row) == kOk ? AsInteger(row.at(0)) : -1;
    };
    std::unique_ptr<LegacyDatabase> reader;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
    reader->HoldVersions(true);
    EXPECT_EQ(nextId(*reader), 57);
    std::unique_ptr<Answer> logbook;
    // A second table is read as well, so the reader holds versions of two tables while only one of
    // them changes; that one change is enough to make the versions no longer current.
    ASSERT_EQ(reader->Query("SELECT COUNT(*) FROM {0}", {"DB000007\\LOGBOOK"}, {}, logbook), kOk);
    EXPECT_TRUE(reader->VersionsCurrent());

    // Two commits, so that the reader is shown to stay at 57 and not to move up to 58 when 59 is
    // written. The read comes before the check, so reading again does not make the held versions
    // current.
    for (std::int64_t next : {58, 59}) {
        ASSERT_EQ(db->Execute("UPDATE {0} SET NextID = ? WHERE Name = 'Patient'", {"GIDTAB"}, {next}), kOk)
            << db->LastMessage();
        EXPECT_EQ(nextId(*reader), 57) << "the version first read stays";
        EXPECT_FALSE(reader->VersionsCurrent());
    }
    reader->ForgetVersions();
    // The reader goes straight from 57 to 59; the version between them is never seen.
    EXPECT_EQ(nextId(*reader), 59);
    ASSERT_EQ(reader->Query("SELECT COUNT(*) FROM {0}", {"DB000007\\LOGBOOK"}, {}, logbook), kOk);
    EXPECT_TRUE(reader->VersionsCurrent());

    // Without holding, each statement reads the version committed.
    reader->HoldVersions(false);
    ASSERT_EQ(db->Execute("UPDATE {0} SET NextID = 60 WHERE Name = 'Patient'", {"GIDTAB"}, {}), kOk);
    // The new value is seen without a call to ForgetVersions.
    EXPECT_EQ(nextId(*reader), 60);
}

} // namespace
} // namespace platform::legacydb
