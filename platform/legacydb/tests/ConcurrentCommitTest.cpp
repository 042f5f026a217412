// Readers and writers of one keyed table with memo file and index, in
// processes of their own: every read sees one whole committed version (the
// rows' numbers and their memo texts of one and the same commit), and no
// committed update is lost, also when writers are killed at any point and
// another writer finishes what a killed one recorded.
//
// BEACON_COMMIT_STRESS_SECONDS sets how long the run with killed writers
// lasts (a minute for a run by hand; a few seconds in the suite).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/CommitStress.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "platform/sys/FileFaults.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {
namespace concurrent {

using namespace keyed;
using Clock = std::chrono::steady_clock;

const char* const kCounted = "LOGBOOK";
constexpr int kRows = 24;

// The memo text of every row of version `v`: its length differs from the
// neighbouring versions', so that a memo file of another version gives
// other texts or pointers that miss.
std::string NoteOf(std::int64_t v)
{
    return std::string(40 + static_cast<std::size_t>(v % 5) * 900, static_cast<char>('a' + v % 26)) + "#" +
           std::to_string(v);
}

void WriteFirstVersion(const beacon::testing::TempDir& dir)
{
    ParadoxTable t = Logbook(1, 12, 0);
    for (int i = 0; i < kRows; ++i)
        t.rows.push_back({std::int64_t{1}, DateOf(i), std::string("08:00:00"), 0.0, NoteOf(0), std::string("v")});
    std::string message;
    ASSERT_EQ(WriteParadoxTable(dir.File("LOGBOOK.DB"), t, message), kOk) << message;
}

// Reads the table: its version, or -1 with `problem` when the rows are not
// one whole version (or the read failed).
std::int64_t ReadVersion(LegacyDatabase& db, std::string& problem)
{
    std::unique_ptr<Answer> answer;
    if (db.Query("SELECT BG, Note FROM {0}", {kCounted}, {}, answer) != kOk) {
        problem = "refused: " + db.LastMessage();
        return -1;
    }
    Row row;
    std::int64_t version = -1;
    int rows = 0;
    while (answer->NextRow(row) == kOk) {
        ++rows;
        const auto v = static_cast<std::int64_t>(AsNumber(row[0]));
        if (version < 0) version = v;
        if (v != version || IsBlank(row[1]) || AsText(row[1]) != NoteOf(v)) {
            problem = "row " + std::to_string(rows) + " of version " + std::to_string(v) + " beside version " +
                      std::to_string(version) + " has the memo text " +
                      (IsBlank(row[1]) ? std::string("<blank>") : AsText(row[1]).substr(0, 3) + "...");
            return -1;
        }
    }
    if (rows != kRows) {
        problem = std::to_string(rows) + " rows";
        return -1;
    }
    return version;
}

// One update: the next version of every row, in one transaction.
bool Bump(LegacyDatabase& db)
{
    if (db.BeginTransaction({kCounted}) != kOk) return false;
    std::unique_ptr<Answer> answer;
    Row row;
    if (db.Query("SELECT max(BG) FROM {0}", {kCounted}, {}, answer) != kOk || answer->NextRow(row) != kOk) {
        db.Rollback();
        return false;
    }
    const auto next = static_cast<std::int64_t>(AsNumber(row[0])) + 1;
    if (db.Execute("UPDATE {0} SET BG = ?, Note = ?", {kCounted}, Row{static_cast<double>(next), NoteOf(next)}) != kOk) {
        db.Rollback();
        return false;
    }
    return db.Commit() == kOk;
}

// A writer process: bumps the version until `until`, telling each commit
// through `report` (one byte each).
pid_t StartWriter(const std::string& folder, Clock::time_point until, int report)
{
    const pid_t child = ::fork();
    if (child != 0) return child;
    std::unique_ptr<LegacyDatabase> db;
    if (LegacyDatabase::Open(folder, db) != kOk) ::_exit(2);
    while (Clock::now() < until) {
        if (!Bump(*db)) ::_exit(3);
        if (::write(report, "c", 1) != 1) ::_exit(4);
    }
    ::_exit(0);
}

// Seconds from the environment, `fallback` when it does not say.
double Seconds(const char* variable, double fallback)
{
    const char* text = std::getenv(variable);
    return text && std::atof(text) > 0 ? std::atof(text) : fallback;
}

struct Run {
    double seconds;
    int writers;
    bool kill; // writers killed at random points and started anew
    bool tell; // the counts printed (a run by hand)
};

void ReadWhileWriting(const Run& run)
{
    beacon::testing::TempDir dir;
    WriteFirstVersion(dir);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::fcntl(report[0], F_SETFL, O_NONBLOCK), 0);
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(run.seconds * 1000));
    std::vector<pid_t> writers;
    for (int i = 0; i < run.writers; ++i) writers.push_back(StartWriter(dir.Path(), end, report[1]));

    std::unique_ptr<LegacyDatabase> reader;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader), kOk);
    std::mt19937 random(93);
    auto nextKill = Clock::now() + std::chrono::milliseconds(50 + random() % 300);
    long long reported = 0, reads = 0, kills = 0;
    std::int64_t seen = 0;
    std::vector<std::string> problems;
    auto drain = [&] {
        char bytes[256];
        ssize_t n;
        while ((n = ::read(report[0], bytes, sizeof bytes)) > 0) reported += n;
    };
    while (Clock::now() < end) {
        std::string problem;
        const std::int64_t version = ReadVersion(*reader, problem);
        ++reads;
        if (version < 0 && problems.size() < 5) problems.push_back(problem);
        if (version >= 0) {
            EXPECT_GE(version, seen) << "a read went back to an older version";
            seen = version;
        }
        drain();
        if (run.kill && Clock::now() > nextKill) {
            pid_t& victim = writers[random() % writers.size()];
            ::kill(victim, SIGKILL);
            ::waitpid(victim, nullptr, 0);
            ++kills;
            victim = StartWriter(dir.Path(), end, report[1]);
            nextKill = Clock::now() + std::chrono::milliseconds(50 + random() % 300);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed: " << status;
    }
    drain();
    ::close(report[0]);
    ::close(report[1]);

    EXPECT_TRUE(problems.empty()) << "of " << reads << " reads, the first not one whole version: " << problems.front();
    // A killed writer may have committed without telling it (killed after
    // its commit record): at most one such commit per kill.
    std::unique_ptr<LegacyDatabase> last;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), last), kOk);
    std::string problem;
    const std::int64_t version = ReadVersion(*last, problem);
    EXPECT_GE(version, reported) << problem << ": a committed update was lost";
    EXPECT_LE(version, reported + kills) << problem;
    if (run.tell)
        std::printf("%.0f s: %lld reads, %lld commits told, %lld writers killed, version %lld at the end\n", run.seconds,
                    reads, reported, kills, static_cast<long long>(version));
}

TEST(ConcurrentCommitTest, AReaderSeesOneWholeVersionWhileAWriterCommits)
{
    ReadWhileWriting({1.5, 1, false, false});
}

TEST(ConcurrentCommitTest, ThreeWritersKilledAtRandomLoseNoCommitAndTheReaderSeesWholeVersions)
{
    ReadWhileWriting({Seconds("BEACON_COMMIT_STRESS_SECONDS", 2.5), 3, true, std::getenv("BEACON_COMMIT_STRESS_SECONDS") != nullptr});
}

// A commit renames the memo file while a reader reads the table beside it,
// then renames the table's file and removes its record while the reader
// checks what it read: the read is of no one version, and the reader must
// find that out and read the new version whole.
TEST(ConcurrentCommitTest, ACommitEndingWhileTheReaderChecksItsReadMakesItReadAgain)
{
    beacon::testing::TempDir dir;
    WriteFirstVersion(dir);
    std::unique_ptr<LegacyDatabase> reader, writer;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader), kOk);
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), writer), kOk);
    auto inode = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    const std::string table = dir.File("LOGBOOK.DB"), memo = dir.File("LOGBOOK.MB");
    const ino_t oldTable = inode(table), oldMemo = inode(memo);

    enum class Stage { Reading, MemoRenamed, Finishing, Committed } stage = Stage::Reading;
    std::mutex mutex;
    std::condition_variable moved;
    auto reach = [&](Stage next) {
        std::lock_guard<std::mutex> lock(mutex);
        stage = next;
        moved.notify_all();
    };
    auto await = [&](Stage wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        moved.wait(lock, [&] { return stage >= wanted; });
    };
    bool committed = false;
    std::thread commit;
    // The writer stops once its memo file is in place and its table's file not yet.
    SetCommitStepHook([&](CommitStep step) {
        if (step != CommitStep::FileRenamed || inode(memo) == oldMemo || inode(table) != oldTable) return;
        reach(Stage::MemoRenamed);
        await(Stage::Finishing);
    });
    const std::thread::id readerThread = std::this_thread::get_id();
    const std::string record = dir.File("BEACON.commit");
    platform::sys::ScopedFileFault steps([&](platform::sys::FileOperation operation, const std::string& from,
                                             const std::string&) -> DWORD {
        if (operation != platform::sys::FileOperation::Read || std::this_thread::get_id() != readerThread)
            return ERROR_SUCCESS;
        std::unique_lock<std::mutex> lock(mutex);
        const Stage now = stage;
        lock.unlock();
        if (now == Stage::Reading && from == memo && !commit.joinable()) {
            // The reader opens the memo file: the commit goes as far as that file.
            commit = std::thread([&] {
                committed = Bump(*writer);
                reach(Stage::Committed);
            });
            await(Stage::MemoRenamed);
        } else if (now == Stage::MemoRenamed && from == record) {
            // The reader looks at the record again: the commit ends first.
            reach(Stage::Finishing);
            await(Stage::Committed);
        }
        return ERROR_SUCCESS;
    });

    std::string problem;
    const std::int64_t version = ReadVersion(*reader, problem);
    if (commit.joinable()) {
        reach(Stage::Finishing);
        commit.join();
    }
    SetCommitStepHook({});
    ASSERT_TRUE(committed) << writer->LastMessage();
    EXPECT_EQ(version, 1) << problem;
}

// Readers, one-table and two-table writers on one folder, writers killed
// at random: every read is one whole committed version of each table and
// of each transaction, no acknowledged update is lost and no two writers
// hold a table at once (CommitStress.h; platform_legacydb_commit_stress
// runs it by hand for longer).
TEST(ConcurrentCommitTest, OneAndTwoTableWritersKilledAtRandomLeaveEveryReadWholeAndLoseNothing)
{
    stress::Options options;
    options.seconds = Seconds("BEACON_COMMIT_STRESS_SECONDS", 4);
    const stress::Counts counts = stress::RunCommitStress(options);
    std::string told;
    for (const std::string& violation : counts.firstViolations) told += "\n  " + violation;
    EXPECT_EQ(counts.violations, 0) << stress::Describe(options, counts) << told;
    EXPECT_GT(counts.commits, 0) << stress::Describe(options, counts);
    EXPECT_GT(counts.kills, 0) << stress::Describe(options, counts);
}

// A writer ends right after recording its commit while B waits for the
// table; B finishes that commit and must then hold the table's lock on the
// file it put in place, so that C waits for B instead of committing beside it.
TEST(ConcurrentCommitTest, AWriterThatFinishesAnotherOnesCommitKeepsTheNextWriterWaiting)
{
    beacon::testing::TempDir dir;
    WriteFirstVersion(dir);
    std::unique_ptr<LegacyDatabase> b, c;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), b), kOk);
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), c), kOk);
    int toA[2], fromA[2];
    ASSERT_EQ(::pipe(toA), 0);
    ASSERT_EQ(::pipe(fromA), 0);
    const pid_t a = ::fork();
    ASSERT_NE(a, -1);
    if (a == 0) {
        SetCommitStepHook([&](CommitStep step) {
            char go = 0;
            if (step == CommitStep::FilesWritten && (::write(fromA[1], "w", 1) != 1 || ::read(toA[0], &go, 1) != 1))
                ::_exit(5);
            if (step == CommitStep::RecordWritten) ::_exit(0);
        });
        std::unique_ptr<LegacyDatabase> own;
        ::_exit(LegacyDatabase::Open(dir.Path(), own) == kOk && Bump(*own) ? 3 : 4);
    }
    char seen = 0;
    ASSERT_EQ(::read(fromA[0], &seen, 1), 1) << "A did not reach its commit";
    // A goes on (to its record and its end) once B waits for the table.
    int status = 0;
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(::write(toA[1], "g", 1), 1);
        EXPECT_EQ(::waitpid(a, &status, 0), a);
    });
    const int begun = b->BeginTransaction({kCounted});
    release.join();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "A did not end after its record";
    ASSERT_EQ(begun, kOk) << b->LastMessage();

    std::unique_ptr<Answer> answer;
    Row row;
    ASSERT_EQ(b->Query("SELECT max(BG) FROM {0}", {kCounted}, {}, answer), kOk) << b->LastMessage();
    ASSERT_EQ(answer->NextRow(row), kOk);
    EXPECT_EQ(AsNumber(row[0]), 1.0) << "A's recorded commit counts";
    ASSERT_EQ(b->Execute("UPDATE {0} SET BG = ?, Note = ?", {kCounted}, Row{AsNumber(row[0]) + 1, NoteOf(2)}), kOk)
        << b->LastMessage();
    bool bumped = false;
    std::thread writerC([&] { bumped = Bump(*c); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(b->Commit(), kOk) << b->LastMessage();
    writerC.join();
    EXPECT_TRUE(bumped) << c->LastMessage();

    std::unique_ptr<LegacyDatabase> last;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), last), kOk);
    std::string problem;
    EXPECT_EQ(ReadVersion(*last, problem), 3) << problem;
}

} // namespace concurrent
} // namespace
} // namespace platform::legacydb
