// A folder left mid-commit by the engine's earlier form of the commit
// record: "X.DB.commit" beside each table of a transaction, naming all of
// its files relative to its own folder, the temporary files
// "X.DB.new<process>". Until a writer finishes it nobody reads the tables
// (the read would be half old, half new); the next writer finishes it, and
// never sweeps a file it names. One it cannot follow is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

const char* const kShared = "LOGBOOK";
const char* const kOwn = "DB000007\\LOGBOOK";
// The earlier form's temporary tail, of a writer that is gone.
const char* const kTail = ".new3999999";

// The shared table and a database folder's table, `rows` rows each.
void WriteTables(const std::string& folder, int rows)
{
    fs::create_directories(folder + "/DB000007");
    ParadoxTable t = Logbook(1, 12, 0);
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({std::int64_t{1}, DateOf(i), std::string("08:00:00"), 100.0 + i,
                          i % 5 ? FieldValue() : FieldValue(std::string(40, 'm')), std::string("0")});
    std::string message;
    ASSERT_EQ(WriteParadoxTable(folder + "/LOGBOOK.DB", t, message), kOk) << message;
    ASSERT_EQ(WriteParadoxTable(folder + "/DB000007/LOGBOOK.DB", t, message), kOk) << message;
}

std::string BothTables(LegacyDatabase& db)
{
    return RowsRead(db, "SELECT 'shared', count(*) FROM {0} UNION ALL SELECT 'own', count(*) FROM {1}",
                    {kShared, kOwn});
}

// The files of the transaction, relative to the data folder, in the order
// the earlier form recorded them.
const std::vector<std::string> kFiles = {"LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX",
                                         "DB000007/LOGBOOK.DB", "DB000007/LOGBOOK.MB", "DB000007/LOGBOOK.PX"};

// The earlier form's record of the transaction, for the record in `folder`
// ("" for the data folder, "DB000007").
std::string EarlierRecord(const std::string& folder)
{
    std::string text = "beacon table commit 1\nwriter 3999999 0\n";
    for (const std::string& file : kFiles) {
        const std::string name = folder.empty() ? file : fs::path(file).lexically_relative(folder).string();
        text += name + kTail + "\t" + name + "\n";
    }
    return text + "end\n";
}

// Where the earlier form's commit stopped.
struct Stop {
    const char* name;
    std::vector<const char*> records; // the records written ("" for the data folder's)
    std::size_t renamed;              // how many files were renamed, from the last one back
};

// The data folder `dir` holds the old tables, the new ones under the
// earlier form's temporary names, the records and the renames of `stop`,
// every file an hour old.
void LeaveEarlierCommit(const std::string& dir, const std::string& changed, const Stop& stop)
{
    for (const std::string& file : kFiles) fs::copy_file(changed + "/" + file, dir + "/" + file + kTail);
    for (std::size_t i = 0; i < stop.renamed; ++i) {
        const std::string& file = kFiles[kFiles.size() - 1 - i];
        fs::rename(dir + "/" + file + kTail, dir + "/" + file);
    }
    for (const std::string folder : stop.records)
        std::ofstream(dir + "/" + (folder.empty() ? "" : folder + "/") + "LOGBOOK.DB.commit") << EarlierRecord(folder);
    for (const std::string& folder : {dir, dir + "/DB000007"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
}

TEST(EarlierRecordTest, AFolderLeftMidCommitByTheEarlierFormIsReadByNobodyAndFinishedByTheNextWriter)
{
    beacon::testing::TempDir old, changed;
    WriteTables(old.Path(), 60);
    WriteTables(changed.Path(), 80);
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(old.Path(), db), kOk);
    const std::string oldRows = BothTables(*db);
    ASSERT_EQ(LegacyDatabase::Open(changed.Path(), db), kOk);
    const std::string newRows = BothTables(*db);
    ASSERT_NE(oldRows, newRows);

    const Stop stops[] = {
        {"after_both_records", {"", "DB000007"}, 0},
        {"after_one_record", {""}, 0},
        {"after_the_database_folders_table", {"", "DB000007"}, 3},
        {"after_every_file", {"", "DB000007"}, 6},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        beacon::testing::TempDir dir;
        WriteTables(dir.Path(), 60);
        ASSERT_NO_FATAL_FAILURE(LeaveEarlierCommit(dir.Path(), changed.Path(), stop));
        const auto before = beacon::testing::FolderContents(dir.Path());

        std::unique_ptr<LegacyDatabase> reader;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
        const std::string read = BothTables(*reader);
        EXPECT_EQ(read.rfind("refused: ", 0), 0u) << read;
        EXPECT_NE(read.find("LOGBOOK.DB.commit"), std::string::npos) << read;
        ASSERT_FALSE(reader->Unfinished().empty());
        EXPECT_NE(reader->Unfinished().front().find("LOGBOOK.DB.commit"), std::string::npos);
        EXPECT_EQ(beacon::testing::FolderContents(dir.Path()), before);

        std::unique_ptr<LegacyDatabase> writer;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), writer), kOk);
        EXPECT_EQ(BothTables(*writer), newRows);
        EXPECT_EQ(BothTables(*reader), newRows);
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"DB000007", "LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX"}));
        EXPECT_EQ(Names(dir.File("DB000007")), (std::vector<std::string>{"LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX"}));
    }
}

// An earlier form's record this engine cannot follow (not whole, naming
// files beyond the data folder, of a writer that still runs) is refused to
// readers and writers with a message naming it, and nothing is touched:
// neither the record nor any file it may name.
TEST(EarlierRecordTest, AnEarlierRecordThatCannotBeFollowedIsRefusedAndKeptWithAllItNames)
{
    const struct {
        const char* name;
        const char* record; // in DB000007
    } cases[] = {
        {"not_whole", "beacon table commit 1\nwriter 3999999 0\nLOGBOOK.DB.new3999999\tLOGBOOK.DB\n"},
        {"garbage", "\x01\x02garbage"},
        {"beyond_the_data_folder",
         "beacon table commit 1\nwriter 3999999 0\n../../LOGBOOK.DB.new3999999\t../../LOGBOOK.DB\nend\n"},
        {"of_a_writer_that_still_runs", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir;
        WriteTables(dir.Path(), 60);
        const std::string record = dir.File("DB000007/LOGBOOK.DB.commit");
        const std::string text =
            c.record ? std::string(c.record)
                     : "beacon table commit 1\nwriter " + std::to_string(::getpid()) +
                           " 0\nLOGBOOK.DB.new3999999\tLOGBOOK.DB\nend\n";
        std::ofstream(record, std::ios::binary) << text;
        fs::copy_file(dir.File("DB000007/LOGBOOK.DB"), dir.File("DB000007/LOGBOOK.DB.new3999999"));
        for (const auto& entry : fs::directory_iterator(dir.File("DB000007")))
            fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
        const auto before = beacon::testing::FolderContents(dir.Path());

        std::unique_ptr<LegacyDatabase> reader, writer;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
        EXPECT_NE(BothTables(*reader).find(record), std::string::npos);
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), writer), kOk);
        EXPECT_NE(writer->Execute("UPDATE {0} SET Name = '9'", {kShared}, {}), kOk);
        EXPECT_NE(writer->LastMessage().find(record), std::string::npos) << writer->LastMessage();
        EXPECT_EQ(beacon::testing::FolderContents(dir.Path()), before);
    }
}

} // namespace
} // namespace platform::legacydb
