// Replacing a keyed table's files (table, memo file, index) ended by a
// crash at each of its steps: a later open finds the whole old table or the
// whole new one, read alike by the engine and by pxlib, and no file left
// over; a commit record that names other files changes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/CrashedCommit.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {

namespace fs = std::filesystem;
using namespace keyed;
using namespace crashed;

const char* const kTable = "DB000007\\LOGBOOK";

// A logbook in 1 KiB blocks, some memos in its memo file.
void WriteOld(const beacon::testing::TempDir& dir)
{
    fs::create_directories(dir.File("DB000007"));
    ParadoxTable t = Logbook(1, 12, 0);
    for (int i = 0; i < 300; ++i)
        t.rows.push_back({std::int64_t{1}, DateOf(i), std::string("08:00:00"), 100.0 + i % 100,
                          i % 7 ? FieldValue() : FieldValue(std::string(30, 'm')), std::string("Jäger")});
    std::string message;
    ASSERT_EQ(WriteParadoxTable(dir.File("DB000007/LOGBOOK.DB"), t, message), kOk) << message;
}

// The change a crash interrupts: rows added between the others, memos
// grown, rows removed.
bool Change(const std::string& folder)
{
    std::unique_ptr<LegacyDatabase> db;
    if (LegacyDatabase::Open(folder, db) != kOk || db->BeginTransaction({kTable}) != kOk) return false;
    for (int i = 0; i < 300; i += 2)
        if (db->Execute("INSERT INTO {0} (ID, Dat, Tim, BG) VALUES (1, ?, '12:30:00', 5)", {kTable}, {DateOf(i)}) != kOk)
            return false;
    return db->Execute("UPDATE {0} SET Note = ? WHERE BG > 150", {kTable}, {std::string(5000, 'n')}) == kOk &&
           db->Execute("DELETE FROM {0} WHERE BG < 110 AND BG > 5", {kTable}, {}) == kOk && db->Commit() == kOk;
}

// The table as the engine reads it, its memos included.
std::string RowsOf(const std::string& file)
{
    ParadoxTable t;
    std::string message;
    if (ReadParadoxTable(file, t, message) != kOk) return "refused: " + message;
    std::string text;
    for (const Row& row : t.rows) {
        for (const FieldValue& value : row) text += (IsBlank(value) ? std::string("-") : AsText(value)) + "|";
        text += "\n";
    }
    return text;
}

// Where a commit's process ends: at which occurrence of which step, and
// whether the replacement then counts as made.
struct CrashPoint {
    const char* name;
    CommitStep step;
    int occurrence;
    bool replaced;
};

TEST(TableCommitTest, ACrashAtAnyStepLeavesTheWholeOldOrTheWholeNewTable)
{
    beacon::testing::TempDir expected;
    WriteOld(expected);
    const std::string oldRows = RowsOf(expected.File("DB000007/LOGBOOK.DB"));
    ASSERT_TRUE(Change(expected.Path()));
    const std::string newRows = RowsOf(expected.File("DB000007/LOGBOOK.DB"));
    ASSERT_NE(oldRows, newRows);

    // Index, memo file and table are renamed in this order.
    const CrashPoint cases[] = {
        {"after_the_new_files", CommitStep::FilesWritten, 1, false},
        {"after_the_record", CommitStep::RecordWritten, 1, true},
        {"after_the_index", CommitStep::FileRenamed, 1, true},
        {"after_the_memo_file", CommitStep::FileRenamed, 2, true},
        {"after_the_table", CommitStep::FileRenamed, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir;
        WriteOld(dir);
        ASSERT_NO_FATAL_FAILURE(CrashedChange([&] { return Change(dir.Path()); }, c.step, c.occurrence, {dir.File("DB000007")}));
        std::unique_ptr<LegacyDatabase> db;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
        const std::string file = dir.File("DB000007/LOGBOOK.DB");
        EXPECT_EQ(RowsOf(file), c.replaced ? newRows : oldRows);
        std::unique_ptr<Answer> answer;
        EXPECT_EQ(db->Query("SELECT COUNT(*) FROM {0}", {kTable}, {}, answer), kOk) << db->LastMessage();

        std::vector<std::string> keys, throughIndex;
        const auto blocks = BlocksByPxlib(file, keys);
        std::vector<PrimaryIndexEntry> ours;
        std::string message, damage;
        ASSERT_EQ(ReadPrimaryIndex(file, ours, message, &damage), kOk) << damage;
        EXPECT_EQ(Describe(ours), Describe(blocks));
        for (std::size_t i = 0; i < ours.size() && i < blocks.size(); ++i) EXPECT_EQ(ours[i].key, blocks[i].key);
        EXPECT_EQ(Describe(IndexByPxlib(dir.File("DB000007/LOGBOOK.PX"), file, throughIndex)), Describe(blocks));
        EXPECT_EQ(throughIndex, keys);
        EXPECT_EQ(Names(dir.File("DB000007")), (std::vector<std::string>{"LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX"}));
    }
}

// The table's rows as a statement reads them.
std::string QueriedRows(LegacyDatabase& db)
{
    return crashed::RowsRead(db, "SELECT * FROM {0} ORDER BY ID, Dat, Tim", {kTable});
}

// A folder opened for reading only is left byte for byte as it was, a
// crash at any step of a replacement included: the replacement once
// recorded is read as made, the table as it was before that, and what was
// left unfinished is told, file by file.
TEST(TableCommitTest, AFolderOpenedForReadingOnlyIsReadAsCommittedAndLeftAsItWas)
{
    beacon::testing::TempDir expected;
    WriteOld(expected);
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(expected.Path(), db), kOk);
    const std::string oldRows = QueriedRows(*db);
    ASSERT_TRUE(Change(expected.Path()));
    ASSERT_EQ(LegacyDatabase::Open(expected.Path(), db), kOk);
    const std::string newRows = QueriedRows(*db);
    ASSERT_NE(oldRows, newRows);

    const struct {
        CrashPoint at;
        std::vector<const char*> told; // the starts of the names told
    } cases[] = {
        {{"after_the_new_files", CommitStep::FilesWritten, 1, false},
         {"DB000007/LOGBOOK.DB.new", "DB000007/LOGBOOK.MB.new", "DB000007/LOGBOOK.PX.new"}},
        {{"after_the_record", CommitStep::RecordWritten, 1, true},
         {"BEACON.commit", "DB000007/LOGBOOK.DB.new", "DB000007/LOGBOOK.MB.new", "DB000007/LOGBOOK.PX.new"}},
        {{"after_the_memo_file", CommitStep::FileRenamed, 2, true}, {"BEACON.commit", "DB000007/LOGBOOK.DB.new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.name);
        beacon::testing::TempDir dir;
        WriteOld(dir);
        ASSERT_NO_FATAL_FAILURE(
            CrashedChange([&] { return Change(dir.Path()); }, c.at.step, c.at.occurrence, {dir.File("DB000007")}));
        const auto before = beacon::testing::FolderContents(dir.Path());

        std::unique_ptr<LegacyDatabase> reader;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
        EXPECT_EQ(QueriedRows(*reader), c.at.replaced ? newRows : oldRows);
        EXPECT_EQ(reader->BeginTransaction({kTable}), kErrNotSupported);
        EXPECT_EQ(reader->Execute("DELETE FROM {0}", {kTable}, {}), kErrNotSupported);
        ASSERT_EQ(reader->Unfinished().size(), c.told.size());
        for (std::size_t i = 0; i < c.told.size(); ++i)
            EXPECT_EQ(reader->Unfinished()[i].rfind(dir.File(c.told[i]), 0), 0u)
                << reader->Unfinished()[i];
        EXPECT_EQ(beacon::testing::FolderContents(dir.Path()), before);
    }
}

// A commit record this engine did not write whole, or one naming files no
// replacement makes, is removed without renaming anything.
TEST(TableCommitTest, ARecordNamingOtherFilesChangesNothing)
{
    const struct {
        const char* name;
        const char* record;
        const char* temporary; // a file the record names, made beforehand (in the data folder)
    } cases[] = {
        {"beyond_the_data_folder", "beacon table commit 2\ncommit 999999999 0 1\n../x.DB.new1_1\t../x.DB\nend\n",
         "../x.DB.new1_1"},
        {"another_files_temporary",
         "beacon table commit 2\ncommit 999999999 0 1\nDB000007/LOGBOOK.MB.new1_1\tDB000007/LOGBOOK.DB\nend\n",
         "DB000007/LOGBOOK.MB.new1_1"},
        {"not_a_table_file",
         "beacon table commit 2\ncommit 999999999 0 1\nDB000007/note.txt.new1_1\tDB000007/note.txt\nend\n",
         "DB000007/note.txt.new1_1"},
        {"without_its_end",
         "beacon table commit 2\ncommit 999999999 0 1\nDB000007/LOGBOOK.DB.new1_1\tDB000007/LOGBOOK.DB\n",
         "DB000007/LOGBOOK.DB.new1_1"},
        {"garbage", "\x01\x02garbage", "DB000007/LOGBOOK.DB.new1_1"},
        {"beside_a_number_no_process_has", "garbage", "DB000007/LOGBOOK.DB.new99999999999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir; // the data folder is a folder of it
        const std::string data = dir.File("data");
        fs::create_directories(data + "/DB000007");
        ParadoxTable t = Logbook(4, 12, 0);
        t.rows = {{std::int64_t{1}, DateOf(1), std::string("08:00:00")}};
        std::string message;
        ASSERT_EQ(WriteParadoxTable(data + "/DB000007/LOGBOOK.DB", t, message), kOk) << message;
        const std::string before = beacon::testing::ReadFile(data + "/DB000007/LOGBOOK.DB");
        const std::string temporary = (fs::path(data) / c.temporary).lexically_normal().string();
        fs::create_directories(fs::path(temporary).parent_path());
        { std::ofstream(temporary) << "not a table"; }
        { std::ofstream(data + "/BEACON.commit", std::ios::binary) << c.record; }

        std::unique_ptr<LegacyDatabase> db;
        ASSERT_EQ(LegacyDatabase::Open(data, db), kOk);
        EXPECT_FALSE(fs::exists(data + "/BEACON.commit"));
        EXPECT_EQ(beacon::testing::ReadFile(data + "/DB000007/LOGBOOK.DB"), before);
        if (std::string(c.record).rfind("beacon", 0) == 0 && std::string(c.name) != "without_its_end") {
            EXPECT_EQ(beacon::testing::ReadFile(temporary), "not a table");
        }
    }
}

// A temporary file without a record whose process is not seen here may be
// the work under way of a computer sharing the folder: it is kept until it
// has lain there a while.
TEST(TableCommitTest, ATemporaryFileIsRemovedOnlyWhenLeftForAWhile)
{
    beacon::testing::TempDir dir;
    WriteOld(dir);
    const std::string temporary = dir.File("DB000007/LOGBOOK.DB.new999999999");
    { std::ofstream(temporary) << "under way elsewhere"; }
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
    EXPECT_TRUE(fs::exists(temporary));
    fs::last_write_time(temporary, fs::last_write_time(temporary) - std::chrono::hours(1));
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
    EXPECT_FALSE(fs::exists(temporary));
}

} // namespace
} // namespace platform::legacydb
