// Transactions over a shared table of the data folder and a table of a
// database folder, ended by a crash at each step of their commit; commit
// records that are no regular file of a record's size; and commits that
// follow one another in one process.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/CrashedCommit.h"
#include "platform/legacydb/tests/IrregularCommitRecords.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {
namespace transactions {

namespace fs = std::filesystem;
using namespace keyed;
using namespace crashed;

const char* const kShared = "LOGBOOK";
const char* const kOwn = "DB000007\\LOGBOOK";

void WriteTables(const beacon::testing::TempDir& dir)
{
    fs::create_directories(dir.File("DB000007"));
    ParadoxTable t = Logbook(1, 12, 0);
    for (int i = 0; i < 60; ++i)
        t.rows.push_back({std::int64_t{1}, DateOf(i), std::string("08:00:00"), 100.0 + i,
                          i % 5 ? FieldValue() : FieldValue(std::string(40, 'm')), std::string("0")});
    std::string message;
    ASSERT_EQ(WriteParadoxTable(dir.File("LOGBOOK.DB"), t, message), kOk) << message;
    ASSERT_EQ(WriteParadoxTable(dir.File("DB000007/LOGBOOK.DB"), t, message), kOk) << message;
}

// One transaction over both tables: rows added, memos grown, the number of
// the transaction written into both.
bool ChangeBoth(const std::string& folder)
{
    std::unique_ptr<LegacyDatabase> db;
    if (LegacyDatabase::Open(folder, db) != kOk || db->BeginTransaction({kShared, kOwn}) != kOk) return false;
    for (const char* table : {kShared, kOwn}) {
        for (int i = 0; i < 60; i += 3)
            if (db->Execute("INSERT INTO {0} (ID, Dat, Tim, BG, Name) VALUES (1, ?, '12:30:00', 5, '1')", {table},
                            {DateOf(i)}) != kOk)
                return false;
        if (db->Execute("UPDATE {0} SET Name = '1', Note = ? WHERE BG > 130", {table}, {std::string(3000, 'n')}) != kOk)
            return false;
    }
    return db->Commit() == kOk;
}

// Both tables as one statement reads them.
std::string BothTables(LegacyDatabase& db)
{
    return RowsRead(db,
                    "SELECT 'shared', Dat, Tim, BG, Note, Name FROM {0} UNION ALL "
                    "SELECT 'own', Dat, Tim, BG, Note, Name FROM {1} ORDER BY 1, 2, 3",
                    {kShared, kOwn});
}

// Whatever step a two-table commit ends at, a reader finds both tables old
// or both new; a writer of one table then commits it and a writer of the
// other table after it, and neither loses the other's update.
TEST(TransactionCommitTest, ACrashAtAnyStepOfATwoTableCommitLeavesBothTablesOldOrBothNew)
{
    beacon::testing::TempDir expected;
    WriteTables(expected);
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(expected.Path(), db), kOk);
    const std::string oldRows = BothTables(*db);
    ASSERT_TRUE(ChangeBoth(expected.Path()));
    const std::string newRows = BothTables(*db);
    ASSERT_NE(oldRows, newRows);

    const struct {
        const char* name;
        CommitStep step;
        int occurrence;
        bool replaced;
    } cases[] = {
        {"after_the_new_files", CommitStep::FilesWritten, 1, false},
        {"after_the_record", CommitStep::RecordWritten, 1, true},
        {"after_one_file", CommitStep::FileRenamed, 1, true},
        {"after_one_table", CommitStep::FileRenamed, 3, true},
        {"after_four_files", CommitStep::FileRenamed, 4, true},
        {"after_every_file", CommitStep::FileRenamed, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir;
        WriteTables(dir);
        ASSERT_NO_FATAL_FAILURE(CrashedChange([&] { return ChangeBoth(dir.Path()); }, c.step, c.occurrence,
                                              {dir.Path(), dir.File("DB000007")}));
        std::unique_ptr<LegacyDatabase> reader;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
        EXPECT_EQ(BothTables(*reader), c.replaced ? newRows : oldRows);

        // Each table alone, then the other: both updates stay.
        std::unique_ptr<LegacyDatabase> writer;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), writer), kOk);
        ASSERT_EQ(writer->Execute("UPDATE {0} SET Name = '2'", {kOwn}, {}), kOk) << writer->LastMessage();
        ASSERT_EQ(writer->Execute("UPDATE {0} SET Name = '3'", {kShared}, {}), kOk) << writer->LastMessage();
        std::unique_ptr<LegacyDatabase> last;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), last), kOk);
        std::unique_ptr<Answer> answer;
        Row row;
        ASSERT_EQ(last->Query("SELECT (SELECT group_concat(DISTINCT Name) FROM {0}), "
                              "(SELECT group_concat(DISTINCT Name) FROM {1}), "
                              "(SELECT count(*) FROM {0}), (SELECT count(*) FROM {1})",
                              {kShared, kOwn}, {}, answer),
                  kOk)
            << last->LastMessage();
        ASSERT_EQ(answer->NextRow(row), kOk);
        EXPECT_EQ(AsText(row[0]), "3");
        EXPECT_EQ(AsText(row[1]), "2");
        EXPECT_EQ(AsInteger(row[2]), c.replaced ? 80 : 60);
        EXPECT_EQ(AsInteger(row[3]), c.replaced ? 80 : 60);
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"DB000007", "LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX"}));
        EXPECT_EQ(Names(dir.File("DB000007")), (std::vector<std::string>{"LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX"}));
    }
}

// What a run against a folder with a damaged record came to: "" when every
// read and write was refused with a message naming the record, else what
// went otherwise.
std::string RefusedAround(const std::string& folder, const std::string& record)
{
    auto names = [&](const std::string& message) { return message.find(record) != std::string::npos; };
    std::unique_ptr<LegacyDatabase> reader;
    if (LegacyDatabase::Open(folder, reader, LegacyDatabase::Access::ReadOnly) != kOk) return "no read-only open";
    std::unique_ptr<Answer> answer;
    if (reader->Query("SELECT count(*) FROM {0}", {kOwn}, {}, answer) != kErrStatement || !names(reader->LastMessage()))
        return "a read: " + reader->LastMessage();
    if (reader->Unfinished().empty() || !names(reader->Unfinished().front())) return "the record is not told";
    std::unique_ptr<LegacyDatabase> writer;
    if (LegacyDatabase::Open(folder, writer) != kOk) return "no open for writing";
    if (writer->Execute("UPDATE {0} SET Name = '9'", {kShared}, {}) == kOk || !names(writer->LastMessage()))
        return "a write: " + writer->LastMessage();
    return {};
}

// A commit record this engine cannot follow (no regular file of a record's
// size, of another form, not whole, naming files that are no regular files
// really inside the data folder) is damage: reads and writes are refused
// at once with a message naming it, and nothing in the folder or outside
// it changes: the record and every file it names stay for a person to
// look at.
TEST(TransactionCommitTest, ARecordThatCannotBeFollowedIsRefusedAtOnceAndKeptWithAllItNames)
{
    for (const auto& c : irregular::IrregularRecords()) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir, outside;
        WriteTables(dir);
        const std::string record = dir.File("BEACON.commit");
        ASSERT_NO_FATAL_FAILURE(c.make(record, outside.Path()));
        const auto before = beacon::testing::FolderContents(dir.Path());
        const auto outsideBefore = beacon::testing::FolderContents(outside.Path());
        const auto namesBefore = Names(dir.Path());
        // In a process of its own, so that a hang or a crash is told.
        int answer[2];
        ASSERT_EQ(::pipe(answer), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            const std::string result = RefusedAround(dir.Path(), record);
            ::_exit(::write(answer[1], result.data(), result.size()) < 0 ? 5 : 0);
        }
        ::close(answer[1]);
        pollfd wait{answer[0], POLLIN, 0};
        const bool ended = ::poll(&wait, 1, 10000) == 1;
        if (!ended) ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::string result(4096, '\0');
        const ssize_t got = ::read(answer[0], result.data(), result.size());
        ::close(answer[0]);
        ASSERT_TRUE(ended) << "hung";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended with " << status;
        EXPECT_EQ(result.substr(0, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "");
        EXPECT_EQ(beacon::testing::FolderContents(dir.Path()), before);
        EXPECT_EQ(Names(dir.Path()), namesBefore);
        EXPECT_EQ(beacon::testing::FolderContents(outside.Path()), outsideBefore);
    }
}

// A record damaged after the first table of a two-table commit was renamed
// (the second table's new files still waiting under their temporary
// names) is kept with every file: reads and writes are refused naming it,
// so that neither reads one table new and the other old nor makes that
// half of the transaction permanent.
TEST(TransactionCommitTest, ARecordDamagedHalfWayThroughATransactionIsKeptAndRefusedWithEveryFile)
{
    const struct {
        const char* name;
        void (*damage)(const std::string& record);
    } cases[] = {
        {"cut_short", [](const std::string& record) { fs::resize_file(record, fs::file_size(record) / 2); }},
        {"overwritten", [](const std::string& record) { std::ofstream(record) << "\x01\x02garbage"; }},
        {"emptied", [](const std::string& record) { fs::resize_file(record, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir;
        WriteTables(dir);
        ASSERT_NO_FATAL_FAILURE(CrashedChange([&] { return ChangeBoth(dir.Path()); }, CommitStep::FileRenamed, 3,
                                              {dir.Path(), dir.File("DB000007")}));
        const std::string record = dir.File("BEACON.commit");
        c.damage(record);
        const auto before = beacon::testing::FolderContents(dir.Path());
        EXPECT_EQ(RefusedAround(dir.Path(), record), "");
        EXPECT_EQ(beacon::testing::FolderContents(dir.Path()), before);
    }
}

// Two commits of one process: each has a record and temporary files of its
// own, so that a reader held up across both tells them apart.
TEST(TransactionCommitTest, TwoCommitsOfOneProcessRecordAndNameTheirFilesApart)
{
    beacon::testing::TempDir dir;
    WriteTables(dir);
    struct Seen {
        std::string records;           // every commit record's name and text
        std::set<std::string> temporary; // the temporary files' names
    };
    std::vector<Seen> seen;
    SetCommitStepHook([&](CommitStep step) {
        if (step != CommitStep::RecordWritten) return;
        Seen now;
        for (const std::string& folder : {dir.Path(), dir.File("DB000007")}) {
            for (const std::string& name : Names(folder)) {
                if (name.find(".commit") != std::string::npos && name.find(".tmp") == std::string::npos)
                    now.records += name + ":" + beacon::testing::ReadFile(folder + "/" + name) + "\n";
                if (name.find(".new") != std::string::npos) now.temporary.insert(folder + "/" + name);
            }
        }
        seen.push_back(now);
    });
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
    EXPECT_EQ(db->Execute("UPDATE {0} SET Name = '1'", {kOwn}, {}), kOk) << db->LastMessage();
    EXPECT_EQ(db->Execute("UPDATE {0} SET Name = '2'", {kOwn}, {}), kOk) << db->LastMessage();
    SetCommitStepHook({});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].records.empty());
    EXPECT_NE(seen[0].records, seen[1].records);
    ASSERT_FALSE(seen[0].temporary.empty());
    for (const std::string& name : seen[1].temporary) EXPECT_EQ(seen[0].temporary.count(name), 0u) << name;
}

} // namespace transactions
} // namespace
} // namespace platform::legacydb
