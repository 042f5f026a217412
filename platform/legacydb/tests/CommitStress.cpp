/*
 * Forks writer and reader processes onto one folder with two tables, kills writers with SIGKILL at
 * random moments, and counts whatever breaks the commit rules. A writer reads its tables inside a
 * transaction, writes the next version to their rows, commits, and only then acknowledges the
 * commit. Children send fixed-size messages through one pipe, which the runner drains into a
 * tally; who holds which table is kept in a shared mapping. Pipe and mapping must exist before the
 * first fork, so that the children inherit them. Once the children have ended, the final tables
 * are compared with the acknowledgements and the number of kills.
 */
#include "platform/legacydb/tests/CommitStress.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <thread>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "platform/sys/LeftFiles.h"
#include "testing/TempDir.h"

namespace platform::legacydb::stress {
namespace {

using Clock = std::chrono::steady_clock;

// Index t means the same table throughout, and bit 1 << t stands for it in a mask: 1 is the first
// table, 2 the second, 3 both. kTables has the names given to queries, kFiles the paths under the
// folder.
const char* const kTables[2] = {"LOGBOOK", "DB000001\\LOGBOOK"};
const char* const kFiles[2] = {"LOGBOOK.DB", "DB000001/LOGBOOK.DB"};
constexpr int kRows = 24;
// Only this many violation texts are kept; further ones are still counted.
constexpr std::size_t kTold = 5;

// The memo text of every row of version `v`: its length differs from the
// neighbouring versions', so that a memo file of another version gives
// other texts or pointers that miss.
std::string NoteOf(std::int64_t v)
{
    // Version 4 gives 3640 times 'e' and "#4", version 5 gives 40 times 'f' and "#5". Length and
    // letter together repeat after 130 versions, so the number at the end is what keeps versions 0
    // and 130 apart.
    return std::string(40 + static_cast<std::size_t>(v % 5) * 900, static_cast<char>('a' + v % 26)) + "#" +
           std::to_string(v);
}

// What a process tells the one that runs it, in one write (atomic on a pipe).
struct Message {
    char kind = 0; // 'c' commit, 'r' reads, 'v' violation
    char tables = 0; // of a commit: 1 the data folder's, 2 the database folder's, 3 both
    // Indexed like kTables; the entry of a table not in `tables` stays 0 and is not looked at.
    long long version[2] = {0, 0};
    long long pairs = 0; // two-table transactions, of a commit that made one
    long long reads = 0;
    char text[1000] = {};
};
// Writes of up to PIPE_BUF bytes are not mixed with those of other processes, so the runner can
// read the pipe in steps of one whole Message.
static_assert(sizeof(Message) < PIPE_BUF);

// Sends the struct as raw bytes, which works because both ends are forks of one program. Only an
// interrupted write is tried again; any other error drops the message.
void Tell(int pipe, Message message)
{
    // A full pipe waits: the runner reads it.
    while (::write(pipe, &message, sizeof message) < 0 && errno == EINTR) {
    }
}

// The files of the folder and its database folder, for a refusal's report.
std::string FilesOf(const std::string& folder)
{
    // A commit may rename or remove files while they are listed, so these calls take an error code
    // instead of throwing; a size that cannot be read prints as the largest uintmax_t.
    std::string text;
    std::error_code ec;
    for (const std::string& at : {folder, folder + "/DB000001"})
        for (const auto& entry : std::filesystem::directory_iterator(at, ec))
            if (entry.is_regular_file(ec))
                text += " " + entry.path().filename().string() + "(" + std::to_string(entry.file_size(ec)) + ")";
    return text;
}

// The pid in front tells which process complains. A text too long for the message is cut, still
// with its closing zero.
void Violation(int pipe, const std::string& text)
{
    Message m;
    m.kind = 'v';
    std::snprintf(m.text, sizeof m.text, "%d: %s", static_cast<int>(::getpid()), text.c_str());
    Tell(pipe, m);
}

// Which process holds each table, and the writers killed so far (named
// before the kill: a killed writer lets its lock go before it is seen to
// have ended), in memory the processes share.
struct Holders {
    // The pid of the writer holding each table, 0 for none. A killed writer's pid can stay here
    // until the runner or the next writer replaces it.
    std::atomic<int> table[2];
    std::atomic<int> killed[1024];
    // Counts on past the size of `killed`, which is used as a ring.
    std::atomic<unsigned> kills;

    bool Killed(int pid) const
    {
        const unsigned count = std::min<unsigned>(kills.load(), std::size(killed));
        for (unsigned i = 0; i < count; ++i)
            if (killed[i].load() == pid) return true;
        return false;
    }
    // The 1025th kill overwrites the first slot. The pid is stored before this returns, so the
    // runner can send the signal afterwards knowing that the other processes can find it.
    void Kill(int pid) { killed[kills++ % std::size(killed)].store(pid); }
    // Whether `pid` holds a table still: a writer not killed, running.
    bool Holding(int pid) const { return pid != 0 && !Killed(pid) && platform::sys::ProcessRunning(pid); }
};

// One table as read: its version and pairs, or why it is not one whole version.
struct TableState {
    // -1 until a first row is read; `pairs` is also -1 when that row's Name is blank.
    std::int64_t version = -1;
    std::int64_t pairs = -1;
    int rows = 0;
    std::string problem;
};

// Adds one row to the state; BG, Note and Name stand at `at` and the two places after it. The
// first row sets the version and pairs that the later ones must match.
void Take(TableState& state, const Row& row, std::size_t at)
{
    ++state.rows;
    const auto v = static_cast<std::int64_t>(AsNumber(row[at]));
    const std::string pairs = IsBlank(row[at + 2]) ? std::string() : AsText(row[at + 2]);
    const std::int64_t k = pairs.empty() ? -1 : std::atoll(pairs.c_str());
    if (state.rows == 1) {
        state.version = v;
        state.pairs = k;
    }
    // The first problem is kept, while rows are still counted above.
    if (!state.problem.empty()) return;
    if (v != state.version || k != state.pairs)
        state.problem = "row " + std::to_string(state.rows) + " of version " + std::to_string(v) + "/" +
                        std::to_string(k) + " beside version " + std::to_string(state.version) + "/" +
                        std::to_string(state.pairs);
    else if (IsBlank(row[at + 1]) || AsText(row[at + 1]) != NoteOf(v))
        state.problem = "row " + std::to_string(state.rows) + " of version " + std::to_string(v) +
                        " has the memo text " +
                        (IsBlank(row[at + 1]) ? std::string("<blank>") : AsText(row[at + 1]).substr(0, 3) + "...");
}

// Reads the tables `which` (1, 2 or 3 for both in one statement); false
// with `problem` when what was read is not whole.
bool Read(LegacyDatabase& db, int which, TableState (&state)[2], std::string& problem)
{
    // Rows are added up in the state, so it must start empty.
    state[0] = state[1] = {};
    std::unique_ptr<Answer> answer;
    // The constant first column tells which table a row came from. UNION ALL matters: all rows of
    // a whole version agree in the selected columns, and a plain UNION would fold the 24 into one.
    const int rc = which == 3 ? db.Query("SELECT 0, BG, Note, Name FROM {0} UNION ALL SELECT 1, BG, Note, Name FROM {1}",
                                         {kTables[0], kTables[1]}, {}, answer)
                              : db.Query(std::string("SELECT ") + (which == 1 ? "0" : "1") + ", BG, Note, Name FROM {0}",
                                         {kTables[which - 1]}, {}, answer);
    if (rc != kOk) {
        problem = "refused (" + std::to_string(rc) + "): " + db.LastMessage();
        return false;
    }
    // The loop ends at any code but kOk, so an answer that breaks off early shows up below as too
    // few rows.
    Row row;
    while (answer->NextRow(row) == kOk) Take(state[AsInteger(row[0]) ? 1 : 0], row, 1);
    for (int t = 0; t < 2; ++t) {
        if (!(which & (1 << t))) continue;
        // This also catches an empty table, for which Take never ran and so set no problem.
        if (state[t].problem.empty() && state[t].rows != kRows)
            state[t].problem = std::to_string(state[t].rows) + " rows";
        if (!state[t].problem.empty()) {
            problem = std::string(kFiles[t]) + ": " + state[t].problem;
            return false;
        }
    }
    // Only a read of both tables in one statement can be held to this. One-table writers carry the
    // number over unchanged, so 7 in one table beside 8 in the other means that a two-table commit
    // was seen half done.
    if (which == 3 && state[0].pairs != state[1].pairs) {
        problem = "half a transaction: " + std::to_string(state[0].pairs) + " two-table transactions in " + kFiles[0] +
                  ", " + std::to_string(state[1].pairs) + " in " + kFiles[1];
        return false;
    }
    return true;
}

// Both tables start at version 0 with 0 pairs. CheckEnd relies on it: with one added per commit, a
// table's version equals the number of commits made to it.
void WriteFirstVersion(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/DB000001");
    ParadoxTable t = keyed::Logbook(1, 12, 0);
    for (int i = 0; i < kRows; ++i)
        t.rows.push_back({std::int64_t{1}, keyed::DateOf(i), std::string("08:00:00"), 0.0, NoteOf(0), std::string("0")});
    std::string message;
    for (const char* file : kFiles)
        if (WriteParadoxTable(folder + "/" + file, t, message) != kOk)
            std::fprintf(stderr, "cannot write %s: %s\n", file, message.c_str());
}

// The tables a writer's transactions take: 1, 2 or 3.
struct Writer {
    int tables;
    // Replaced by the successor's pid after each kill.
    pid_t pid;
};

// Lives in the forked child only. A transaction runs as begin, Enter, read, update, commit; Leave
// comes from the commit hook, or from Fail when a step goes wrong.
class WriterProcess {
public:
    WriterProcess(int tables, int report, Holders& holders) : tables_(tables), report_(report), holders_(holders) {}

    // Leaves by ::_exit, so that destructors and exit handlers copied from the parent do not run
    // here. Codes: 0 at the deadline, 2 when the folder does not open, 3 after a failed
    // transaction.
    [[noreturn]] void Run(const std::string& folder, Clock::time_point until)
    {
        // The hold ends once the commit is recorded: from there the commit
        // counts as made, and the lock is let go right after its renames.
        SetCommitStepHook([this](CommitStep step) {
            if (step == CommitStep::RecordWritten) Leave();
        });
        std::unique_ptr<LegacyDatabase> db;
        if (LegacyDatabase::Open(folder, db) != kOk) {
            Violation(report_, "a writer cannot open the folder");
            ::_exit(2);
        }
        // The deadline is looked at between transactions, so one already begun is carried through.
        while (Clock::now() < until)
            if (!Commit(*db)) ::_exit(3);
        ::_exit(0);
    }

private:
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int t = 0; t < 2; ++t)
            if (tables_ & (1 << t)) names.push_back(kTables[t]);
        return names;
    }

    // To be called only once the transaction has begun; a writer still waiting for the table would
    // otherwise be taken for a holder.
    void Enter()
    {
        const int self = static_cast<int>(::getpid());
        for (int t = 0; t < 2; ++t) {
            if (!(tables_ & (1 << t))) continue;
            // Swapping in one step means that of two writers entering together, one is sure to see
            // the other's pid. A pid left by a killed or ended writer is no violation.
            const int before = holders_.table[t].exchange(self);
            if (before != self && holders_.Holding(before))
                Violation(report_, std::string("two writers hold ") + kFiles[t] + " at once (also " +
                                       std::to_string(before) + ")");
        }
        entered_ = true;
    }

    void Leave()
    {
        // Fail may call this after the hook has already let go, or before Enter when the begin was
        // refused; there is nothing to release then.
        if (!entered_) return;
        entered_ = false;
        int self = static_cast<int>(::getpid());
        for (int t = 0; t < 2; ++t) {
            // When the exchange fails, `expected` receives the pid found instead, which the report
            // names. The slot is cleared only if it still has this writer's pid, so another's
            // entry is not wiped; a 0 found there counts as nobody.
            int expected = self;
            if ((tables_ & (1 << t)) && !holders_.table[t].compare_exchange_strong(expected, 0) &&
                holders_.Holding(expected))
                Violation(report_, std::string("another writer took ") + kFiles[t] + " while this one held it (" +
                                       std::to_string(expected) + ")");
        }
    }

    // Leave comes before Rollback: once the tables are free another writer may enter, and it must
    // not find this pid still there. The false returned makes Run end the process with 3.
    bool Fail(LegacyDatabase& db, const std::string& what)
    {
        Violation(report_, what + ": " + db.LastMessage());
        Leave();
        if (db.InTransaction()) db.Rollback();
        return false;
    }

    // One transaction: the next version of every row of its tables (and,
    // of both tables, the next number of two-table transactions).
    bool Commit(LegacyDatabase& db)
    {
        const std::vector<std::string> names = Names();
        if (db.BeginTransaction(names) != kOk) return Fail(db, "begin");
        Enter();
        TableState state[2];
        std::string problem;
        // Read under the transaction's hold, so the version found is the one to build on; a writer
        // checks wholeness just as a reader does.
        if (!Read(db, tables_, state, problem)) return Fail(db, "a writer read " + problem);
        Message done;
        done.kind = 'c';
        done.tables = static_cast<char>(tables_);
        for (int t = 0; t < 2; ++t) {
            if (!(tables_ & (1 << t))) continue;
            const std::int64_t next = state[t].version + 1;
            // From version 7 with 3 pairs, a one-table writer writes 8 and 3, a two-table writer 8
            // and 4. Versions of the two tables may differ, their pairs may not.
            const std::int64_t pairs = state[t].pairs + (tables_ == 3 ? 1 : 0);
            // No WHERE: every row moves to the next version together.
            if (db.Execute("UPDATE {0} SET BG = ?, Note = ?, Name = ?", {kTables[t]},
                           Row{static_cast<double>(next), NoteOf(next), std::to_string(pairs)}) != kOk)
                return Fail(db, "update");
            done.version[t] = next;
            done.pairs = pairs;
        }
        if (db.Commit() != kOk) return Fail(db, "commit");
        // Sent only after Commit returned kOk. A writer killed between its commit record and this
        // line leaves a commit nobody acknowledged, which is why CheckEnd allows one per kill.
        Tell(report_, done);
        return true;
    }

    int tables_;
    int report_;
    Holders& holders_;
    bool entered_ = false;
};

// Only the parent gets to the return, since Run does not come back in the child.
pid_t StartWriter(int tables, const std::string& folder, Clock::time_point until, int report, Holders& holders)
{
    const pid_t child = ::fork();
    if (child == 0) WriterProcess(tables, report, holders).Run(folder, until);
    return child;
}

// A reader: reads of one table and of both, in turn, each never older than
// the one before.
class Reader {
public:
    Reader(int report, std::string folder) : report_(report), folder_(std::move(folder)) {}

    void ReadOnce(LegacyDatabase& db)
    {
        // Goes round the masks 2, 3, 1 as reads_ counts 1, 2, 3. Reads that fail are counted too.
        const int which = static_cast<int>(++reads_ % 3) + 1;
        TableState state[2];
        std::string problem;
        if (!Read(db, which, state, problem)) {
            Violation(report_, "read of " + std::to_string(which) + ": " + problem + ";" + FilesOf(folder_));
            return;
        }
        for (int t = 0; t < 2; ++t) {
            if (!(which & (1 << t))) continue;
            // The same version again is fine, as no commit need have come between two reads.
            if (state[t].version < seen_[t] || state[t].pairs < pairs_[t])
                Violation(report_, std::string("a read of ") + kFiles[t] + " went back to version " +
                                       std::to_string(state[t].version) + " from " + std::to_string(seen_[t]));
            // Keeps the highest seen, so that after one step back further old reads are reported
            // as well.
            seen_[t] = std::max(seen_[t], state[t].version);
            pairs_[t] = std::max(pairs_[t], state[t].pairs);
        }
    }

    long long Reads() const { return reads_; }

private:
    int report_;
    std::string folder_;
    long long reads_ = 0;
    std::int64_t seen_[2] = {0, 0};
    std::int64_t pairs_[2] = {0, 0};
};

// The parent returns at once with the pid; the child reads until the deadline and sends its count
// once, at the end, which is enough because readers are not killed.
pid_t StartReader(const std::string& folder, Clock::time_point until, int report)
{
    const pid_t child = ::fork();
    if (child != 0) return child;
    std::unique_ptr<LegacyDatabase> db;
    if (LegacyDatabase::Open(folder, db, LegacyDatabase::Access::ReadOnly) != kOk) {
        Violation(report, "a reader cannot open the folder");
        ::_exit(2);
    }
    Reader reader(report, folder);
    while (Clock::now() < until) reader.ReadOnce(*db);
    Message m;
    m.kind = 'r';
    m.reads = reader.Reads();
    Tell(report, m);
    ::_exit(0);
}

// What the runner gathers from its processes.
class Tally {
public:
    // Writes straight into the caller's Counts, which must outlive it; CheckEnd also reads the
    // kills from there.
    explicit Tally(Counts& counts) : counts_(counts) {}

    void Violation(const std::string& text)
    {
        ++counts_.violations;
        if (counts_.firstViolations.size() < kTold) counts_.firstViolations.push_back(text);
    }

    void Take(const Message& m)
    {
        if (m.kind == 'v') Violation(std::string(m.text, strnlen(m.text, sizeof m.text)));
        if (m.kind == 'r') counts_.reads += m.reads;
        if (m.kind != 'c') return;
        ++counts_.commits;
        for (int t = 0; t < 2; ++t) {
            if (!(m.tables & (1 << t))) continue;
            // insert tells whether the version was new. Two writers acknowledging the same version
            // both built on the same one before it, so one update covered the other.
            if (!acknowledged_[t].insert(m.version[t]).second)
                Violation("version " + std::to_string(m.version[t]) + " of " + kFiles[t] + " acknowledged twice");
        }
        if (m.tables == 3 && !pairs_.insert(m.pairs).second)
            Violation("two-table transaction " + std::to_string(m.pairs) + " acknowledged twice");
    }

    // The tables at the end against what was acknowledged: every
    // acknowledged commit there, and at most one more per kill.
    void CheckEnd(const TableState (&end)[2])
    {
        for (int t = 0; t < 2; ++t) {
            const auto& acked = acknowledged_[t];
            const auto count = static_cast<long long>(acked.size());
            // With 1, 2 and 4 acknowledged, a final version of 3 means that 4 was lost.
            if ((!acked.empty() && end[t].version < *acked.rbegin()) || end[t].version < count)
                Violation(std::string("an acknowledged update of ") + kFiles[t] + " was lost: version " +
                          std::to_string(end[t].version) + " at the end, " + std::to_string(count) +
                          " acknowledged up to " + std::to_string(acked.empty() ? 0 : *acked.rbegin()));
            // With 1, 2 and 4 acknowledged and version 4 at the end, one commit went untold: right
            // after one kill, a violation after none.
            if (end[t].version > count + counts_.kills)
                Violation(std::string(kFiles[t]) + " holds " + std::to_string(end[t].version - count) +
                          " unacknowledged commits after " + std::to_string(counts_.kills) + " kills");
        }
        const auto pairs = static_cast<long long>(pairs_.size());
        // Looking at the first table is enough, as Read has already found both numbers equal.
        if (end[0].pairs < pairs || end[0].pairs > pairs + counts_.kills)
            Violation(std::to_string(end[0].pairs) + " two-table transactions at the end, " + std::to_string(pairs) +
                      " acknowledged, " + std::to_string(counts_.kills) + " kills");
    }

private:
    Counts& counts_;
    std::set<long long> acknowledged_[2];
    std::set<long long> pairs_;
};

} // namespace

Counts RunCommitStress(const Options& options)
{
    Counts counts;
    Tally tally(counts);
    beacon::testing::TempDir dir;
    const std::string folder = dir.Path();
    WriteFirstVersion(folder);
    void* shared = ::mmap(nullptr, sizeof(Holders), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        tally.Violation("no shared memory");
        return counts;
    }
    // Built in place before any fork, so that parent and children work on the same atomics.
    auto* holders = new (shared) Holders{};
    int report[2];
    // Only the read end is non-blocking: drain must come back when the pipe is empty, while
    // writers wait when it is full.
    if (::pipe(report) != 0 || ::fcntl(report[0], F_SETFL, O_NONBLOCK) != 0) {
        tally.Violation("no pipe");
        return counts;
    }
    auto drain = [&] {
        Message m;
        while (::read(report[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m)) tally.Take(m);
    };
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long long>(options.seconds * 1000));
    std::vector<Writer> writers;
    // Masks alternate 1, 2, 1, 2, so one-table writers are spread over both tables.
    for (int i = 0; i < options.oneTableWriters; ++i) writers.push_back({1 + i % 2, 0});
    for (int i = 0; i < options.twoTableWriters; ++i) writers.push_back({3, 0});
    for (Writer& writer : writers) writer.pid = StartWriter(writer.tables, folder, end, report[1], *holders);
    std::vector<pid_t> readers;
    for (int i = 0; i < options.readers; ++i) readers.push_back(StartReader(folder, end, report[1]));

    // This process reads too, and kills.
    std::unique_ptr<LegacyDatabase> db;
    LegacyDatabase::Open(folder, db, LegacyDatabase::Access::ReadOnly);
    Reader reader(report[1], folder);
    // A fixed seed repeats the sequence of numbers, not the run: timing still decides where a kill
    // lands.
    std::mt19937 random(96);
    // Between 20 and 219 ms from now.
    auto nextKill = Clock::now() + std::chrono::milliseconds(20 + random() % 200);
    while (Clock::now() < end) {
        reader.ReadOnce(*db);
        drain();
        if (!options.kill || writers.empty() || Clock::now() < nextKill) continue;
        Writer& victim = writers[random() % writers.size()];
        holders->Kill(static_cast<int>(victim.pid));
        ::kill(victim.pid, SIGKILL);
        ::waitpid(victim.pid, nullptr, 0);
        ++counts.kills;
        // Clears the victim's pid only where it still stands; another writer may have entered in
        // the meantime.
        for (auto& holder : holders->table) {
            int expected = static_cast<int>(victim.pid);
            holder.compare_exchange_strong(expected, 0);
        }
        victim.pid = StartWriter(victim.tables, folder, end, report[1], *holders);
        nextKill = Clock::now() + std::chrono::milliseconds(20 + random() % 200);
    }
    // Added directly, as this process sends no 'r' message for its own reader.
    counts.reads += reader.Reads();
    auto reap = [&](pid_t pid, const char* what) {
        int status = 0;
        // Polls instead of blocking: a child waiting on a full pipe could not end unless the
        // runner kept draining it.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Prints the raw wait status, not the exit code; on Linux an exit with 3 shows as 768.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            tally.Violation(std::string("a ") + what + " ended with " + std::to_string(status));
    };
    // Only the latest pids are here; killed writers were already waited for in the loop.
    for (const Writer& writer : writers) reap(writer.pid, "writer");
    for (pid_t pid : readers) reap(pid, "reader");
    // Takes what the children sent after the last drain in reap; they have all ended, so nothing
    // can follow.
    drain();
    ::close(report[0]);
    ::close(report[1]);
    ::munmap(shared, sizeof(Holders));

    // A writer opening the folder finishes what the last kill left.
    std::unique_ptr<LegacyDatabase> last;
    TableState state[2];
    std::string problem;
    // The order of the tests matters: `last` is used only once Open has succeeded.
    if (LegacyDatabase::Open(folder, last) != kOk || !Read(*last, 3, state, problem))
        tally.Violation("the tables at the end: " + problem);
    else
        tally.CheckEnd(state);
    return counts;
}

std::string Describe(const Options& options, const Counts& counts)
{
    char text[256];
    // Seconds are rounded to whole ones, and a line longer than the buffer is cut.
    std::snprintf(text, sizeof text,
                  "%.0f s, %d one-table and %d two-table writers, %d readers and the killer: %lld reads, %lld "
                  "commits acknowledged, %lld writers killed, %lld violations",
                  options.seconds, options.oneTableWriters, options.twoTableWriters, options.readers, counts.reads,
                  counts.commits, counts.kills, counts.violations);
    return text;
}

} // namespace platform::legacydb::stress
