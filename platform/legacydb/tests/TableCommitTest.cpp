// Replacing a keyed table's files (table, memo file, index) ended by a
// crash at each of its steps: a later open finds the whole old table or the
// whole new one, read alike by the engine and by pxlib, and no file left
// over; a commit met by a fault at each of its calls; what a writer's open
// sweeps away and what a commit on a read-only medium or after a fork leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
#include "platform/legacydb/tests/IrregularCommitRecords.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "testing/FileCallFaults.h"
#include "testing/FreshProcess.h"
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

// The rows read before and after the change, in a folder of their own.
void QueriedVersions(std::string& oldRows, std::string& newRows)
{
    beacon::testing::TempDir expected;
    WriteOld(expected);
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(expected.Path(), db), kOk);
    oldRows = QueriedRows(*db);
    ASSERT_TRUE(Change(expected.Path()));
    ASSERT_EQ(LegacyDatabase::Open(expected.Path(), db), kOk);
    newRows = QueriedRows(*db);
    ASSERT_NE(oldRows, newRows);
}

// The commit with each call it asks the file seam for met in turn by an
// I/O error, a full disk, a power cut or an I/O error and then a power cut
// (each piece and flush of its new files, the check of its renames, the
// sync of their folder, the record's creation, write, flush, rename and
// folder sync, each file's rename, their folder's sync), and a commit that
// ends cut just after: told as failed only before its record is on disk,
// when the folder then holds the old table; told as made after, when every
// reader, this process's included, reads the new one, whatever cut
// follows. The next commit works, and once it has run, the folder holds
// the table's files and nothing else.
TEST(TableCommitTest, ACommitMetByAFaultAtAnyCallIsToldAsItEnds)
{
    using beacon::testing::CallFault;
    std::string oldRows, newRows;
    ASSERT_NO_FATAL_FAILURE(QueriedVersions(oldRows, newRows));
    // What the commit told, kept outside the swept folder: a cut does not take it back.
    beacon::testing::TempDir toldDir;
    const std::string toldFile = toldDir.File("told");

    int runs = 0;
    // The journaled model of a cut is swept by hand (BEACON_FULL_SWEEPS):
    // its runs cost the most here.
    for (const CallFault fault : beacon::testing::CostlySweepFaults()) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            beacon::testing::TempDir dir;
            WriteOld(dir);
            fs::remove(toldFile);
            const bool struck = beacon::testing::RunWithCallFault(
                dir.Path(), nth, fault, [&] { std::ofstream(toldFile) << Change(dir.Path()); });
            const std::string told = beacon::testing::ReadFile(toldFile);
            const bool made = told == "1";
            if (!struck) {
                EXPECT_TRUE(made);
                // Told made, then a cut just after it: a fresh start reads the new table.
                std::unique_ptr<LegacyDatabase> reader;
                ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
                EXPECT_EQ(QueriedRows(*reader), newRows);
                break;
            }
            ++runs;
            // What a cut process left has lain a while by the next start.
            for (const std::string& folder : {dir.Path(), dir.File("DB000007")})
                for (const auto& entry : fs::directory_iterator(folder))
                    fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
            std::unique_ptr<LegacyDatabase> reader;
            ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
            const std::string read = QueriedRows(*reader);
            if (made)
                EXPECT_EQ(read, newRows) << "told as made";
            else if (told.empty())
                EXPECT_TRUE(read == oldRows || read == newRows) << read; // cut before it was told
            else
                EXPECT_EQ(read, oldRows) << "told as failed";
            // The next commit, on whichever table the folder holds.
            std::unique_ptr<LegacyDatabase> next;
            ASSERT_EQ(LegacyDatabase::Open(dir.Path(), next), kOk);
            ASSERT_EQ(next->BeginTransaction({kTable}), kOk);
            ASSERT_EQ(next->Execute("UPDATE {0} SET Name = 'next'", {kTable}, {}), kOk);
            EXPECT_EQ(next->Commit(), kOk) << next->LastMessage();
            next.reset();
            EXPECT_EQ(Names(dir.File("DB000007")), (std::vector<std::string>{"LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX"}));
            EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"DB000007"}));
        }
    }
    // Each new file's pieces and flush, three checks, their folder's sync,
    // the record's five calls, three renames and their folder's sync: each
    // met three ways; the three folder syncs also failed before a cut.
    EXPECT_GT(runs, 3 * 19 + 3);
    ::testing::Test::RecordProperty("runs", runs);
}

// A folder opened for reading only is left byte for byte as it was, a
// crash at any step of a replacement included: the replacement once
// recorded is read as made, the table as it was before that, and what was
// left unfinished is told, file by file.
TEST(TableCommitTest, AFolderOpenedForReadingOnlyIsReadAsCommittedAndLeftAsItWas)
{
    std::string oldRows, newRows;
    ASSERT_NO_FATAL_FAILURE(QueriedVersions(oldRows, newRows));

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

// Names that look like a temporary file left by a writer that is gone: the
// sweep of an open for writing removes only such regular files really
// inside the data folder, never one reached through a link, nor a link,
// folder or pipe of such a name.
TEST(TableCommitTest, TheSweepRemovesOnlyRegularFilesReallyInsideTheDataFolder)
{
    using irregular::kGoneWriter;
    using irregular::Put;
    const struct {
        const char* name;
        // Puts the file at `left` (in the data folder `data`), parts of it in `outside`.
        void (*make)(const fs::path& data, const fs::path& outside, const fs::path& left);
        bool removed;
    } cases[] = {
        {"a_regular_file", [](const fs::path&, const fs::path&, const fs::path& left) { Put(left, "left"); }, true},
        {"in_a_linked_database_folder",
         [](const fs::path& data, const fs::path& outside, const fs::path& left) {
             Put(outside / left.filename(), "outside");
             fs::create_directory_symlink(outside, data / "DB000099");
         },
         false},
        {"a_link_to_a_file_outside",
         [](const fs::path&, const fs::path& outside, const fs::path& left) {
             Put(outside / "target", "outside");
             fs::create_symlink(outside / "target", left);
         },
         false},
        {"a_folder", [](const fs::path&, const fs::path&, const fs::path& left) { Put(left / "inside", "kept"); },
         false},
        {"a_pipe",
         [](const fs::path&, const fs::path&, const fs::path& left) { ASSERT_EQ(::mkfifo(left.c_str(), 0600), 0); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir, outside;
        WriteOld(dir);
        const bool linkedFolder = std::string(c.name) == "in_a_linked_database_folder";
        const fs::path left =
            fs::path(dir.File(linkedFolder ? "DB000099" : "DB000007")) / (std::string("LOGBOOK.DB") + kGoneWriter);
        ASSERT_NO_FATAL_FAILURE(c.make(dir.Path(), outside.Path(), left));
        const auto outsideBefore = beacon::testing::FolderContents(outside.Path());
        std::unique_ptr<LegacyDatabase> db;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
        std::error_code ec;
        EXPECT_EQ(!fs::exists(fs::symlink_status(left, ec)), c.removed);
        EXPECT_EQ(beacon::testing::FolderContents(outside.Path()), outsideBefore);
    }
}

// The data folder bound read-only onto itself while the object lives, as
// a medium that cannot be written; Ok() false where this process may not
// mount.
class ReadOnlyMedium {
public:
    explicit ReadOnlyMedium(const std::string& folder) : folder_(folder)
    {
        mounted_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        ok_ = mounted_ &&
              ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMedium()
    {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Ok() const { return ok_; }

private:
    std::string folder_;
    bool mounted_ = false;
    bool ok_ = false;
};

// On a medium that cannot be written a commit is refused with a message
// naming the read-only file system, whether a crashed commit's record is
// there to finish or not; nothing changes.
TEST(TableCommitTest, ACommitOnAReadOnlyMediumNamesTheReadOnlyFileSystem)
{
    for (const bool crashed : {true, false}) {
        SCOPED_TRACE(crashed ? "with_an_unfinished_record" : "without_a_record");
        beacon::testing::TempDir dir;
        WriteOld(dir);
        if (crashed) {
            ASSERT_NO_FATAL_FAILURE(
                CrashedChange([&] { return Change(dir.Path()); }, CommitStep::RecordWritten, 1, {dir.File("DB000007")}));
        }
        const auto before = beacon::testing::FolderContents(dir.Path());
        {
            ReadOnlyMedium medium(dir.Path());
            if (!medium.Ok()) GTEST_SKIP() << "this process cannot mount a folder read-only";
            std::unique_ptr<LegacyDatabase> db;
            ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
            EXPECT_NE(db->Execute("DELETE FROM {0}", {kTable}, {}), kOk);
            EXPECT_NE(db->LastMessage().find(std::strerror(EROFS)), std::string::npos) << db->LastMessage();
        }
        EXPECT_EQ(beacon::testing::FolderContents(dir.Path()), before);
    }
}

// A child forked while its parent holds the writers' lock shares the lock
// through its copy of the descriptor: the parent's commit lets the lock go
// all the same, and the next writer takes it at once.
TEST(TableCommitTest, AChildForkedWhileTheLockIsHeldKeepsNoWriterOut)
{
    beacon::testing::TempDir dir;
    WriteOld(dir);
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
    ASSERT_EQ(db->BeginTransaction({kTable}), kOk) << db->LastMessage();
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Lives on with its copies until the parent closes the pipe.
        char c;
        ::close(held[1]);
        while (::read(held[0], &c, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(held[0]);
    EXPECT_EQ(db->Execute("DELETE FROM {0} WHERE BG > 150", {kTable}, {}), kOk) << db->LastMessage();
    EXPECT_EQ(db->Commit(), kOk) << db->LastMessage();

    const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0) << "the folder is still locked";
    ::close(folder);
    ::close(held[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

// Links put in advance where a writer's temporary files go (the names a
// process of a number that can be guessed gives them), pointing outside
// the data folder: the commit never writes through them, and nothing
// outside changes: the commit takes names of its own.
TEST(TableCommitTest, ACommitNeverWritesThroughALinkWhereItsTemporaryFileGoes)
{
    beacon::testing::InFreshProcess([] {
        beacon::testing::TempDir dir, outside;
        WriteOld(dir);
        irregular::Put(outside.File("target"), "outside");
        for (const char* file : {"LOGBOOK.DB", "LOGBOOK.MB", "LOGBOOK.PX"})
            for (int n = 1; n <= 64; ++n)
                fs::create_symlink(outside.File("target"), dir.File("DB000007/") + file + ".new" +
                                                               std::to_string(::getpid()) + "_" + std::to_string(n));
        const auto before = beacon::testing::FolderContents(outside.Path());
        beacon::testing::TempDir expected;
        WriteOld(expected);
        ASSERT_TRUE(Change(expected.Path()));
        EXPECT_TRUE(Change(dir.Path()));
        EXPECT_EQ(beacon::testing::FolderContents(outside.Path()), before);
        EXPECT_EQ(RowsOf(dir.File("DB000007/LOGBOOK.DB")), RowsOf(expected.File("DB000007/LOGBOOK.DB")));
    });
}

// A table reached through a link below the data folder (its database
// folder, or its file) is read, but never written: what the link leads to
// lies outside the data folder and stays as it was.
TEST(TableCommitTest, ATableReachedThroughALinkIsNeverWritten)
{
    const struct {
        const char* name;
        const char* table;
        void (*link)(const beacon::testing::TempDir& dir, const std::string& outside);
    } cases[] = {
        {"its_database_folder", "DB000099\\LOGBOOK",
         [](const beacon::testing::TempDir& dir, const std::string& outside) {
             fs::copy(dir.File("DB000007"), outside);
             fs::create_directory_symlink(outside, dir.File("DB000099"));
         }},
        {"its_file", "DB000007\\LOGBOOK",
         [](const beacon::testing::TempDir& dir, const std::string& outside) {
             fs::rename(dir.File("DB000007/LOGBOOK.DB"), outside + "/LOGBOOK.DB");
             fs::create_symlink(outside + "/LOGBOOK.DB", dir.File("DB000007/LOGBOOK.DB"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir, outside;
        WriteOld(dir);
        c.link(dir, outside.Path());
        const auto before = beacon::testing::FolderContents(outside.Path());
        const auto outsideNames = Names(outside.Path());
        const auto namesBefore = Names(dir.File("DB000007"));
        std::unique_ptr<LegacyDatabase> db;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
        EXPECT_EQ(RowsRead(*db, "SELECT count(*) FROM {0}", {c.table}), "300|\n");
        EXPECT_NE(db->Execute("DELETE FROM {0}", {c.table}, {}), kOk);
        EXPECT_NE(db->LastMessage().find("symbolic link"), std::string::npos) << db->LastMessage();
        EXPECT_EQ(beacon::testing::FolderContents(outside.Path()), before);
        EXPECT_EQ(Names(outside.Path()), outsideNames);
        EXPECT_EQ(Names(dir.File("DB000007")), namesBefore);
    }
}

} // namespace
} // namespace platform::legacydb
