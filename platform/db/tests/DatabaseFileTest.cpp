// A database file moved by name while another program holds it in each way
// the engine knows (a process of its own: locks are per process). The move
// either lands with the file standing alone, so every fresh reader of the
// new name finds exactly the file's committed rows, or is refused with the
// sharing violation and leaves the file as it was and usable.
#include "platform/db/DatabaseFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/tests/TempDir.h"
#include "testing/AsAccount.h"
#include "testing/OtherDatabaseProgram.h"

namespace platform::db::testing {
namespace {

namespace fs = std::filesystem;
using beacon::testing::OtherDatabaseProgram;

// The rows of table t as a fresh handle reads them, in order; the engine's
// message when it cannot.
std::string rowsOf(const fs::path& database)
{
    sqlite3* db = nullptr;
    std::string rows;
    int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(
            db, "SELECT substr(x, 1, 1) FROM t ORDER BY rowid",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "?";
                return 0;
            },
            &rows, nullptr);
    if (rc != SQLITE_OK) rows = std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
}

void WriteFile(const std::string& path, const std::string& data)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// Whether the file's bytes hold `bytes`.
bool Holds(const fs::path& file, const std::string& bytes)
{
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data.find(bytes) != std::string::npos;
}

// Another program makes `change` with a small cache, so that it is written
// into the file before it commits, and is killed: its hot journal stays.
// `written` starts a changed row, as the file now holds it.
void KillWriterPartWay(const fs::path& file, const std::string& change, const std::string& written)
{
    OtherDatabaseProgram writer(file);
    ASSERT_EQ(writer("sql PRAGMA cache_size = 10; BEGIN; " + change), "ok");
    writer("die");
    ASSERT_TRUE(fs::exists(file.string() + "-journal"));
    ASSERT_TRUE(Holds(file, written + std::string(4, '\0')));
}

std::string companionsOf(const fs::path& database)
{
    std::string found;
    for (const fs::path& companion : companionFiles(database))
        if (fs::exists(companion)) found += companion.filename().string() + " ";
    return found;
}

enum class Hold {
    None,
    IdleHandle,   // opened, no transaction
    Read,         // a read transaction held open
    WriteLock,    // BEGIN IMMEDIATE with a change not committed
    WalCommitted, // switched to a write-ahead log, a change committed in it, kept open
    WalEnded,     // the same, then the program ended (the file stays in log mode)
    HotJournal,   // a writer killed part way through writing its change into the file
    LeftFiles,    // a journal and a log index that belong to no one
};

struct HoldCase {
    const char* name;
    Hold hold;
    bool moves;
    char firstRow; // what a fresh reader finds in the file's first row, moved or not (199 rows "b" follow)
};

std::string rowsStartingWith(char first) { return first + std::string(199, 'b'); }

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class MoveHeldDatabase : public ::testing::TestWithParam<HoldCase> {
protected:
    void SetUp() override
    {
        // Rows long enough that a writer with a small cache writes into the file before it commits.
        database = makeDatabase(dir, "CREATE TABLE t (x TEXT);"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                     "INSERT INTO t SELECT (CASE i WHEN 1 THEN 'a' ELSE 'b' END) || zeroblob(2000) "
                                     "FROM n;");
        other = makeDatabase(dir, "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('o');", "other.db");
        aside = dir.path() / "aside.db";
        const HoldCase& c = GetParam();
        switch (c.hold) {
        case Hold::None: break;
        case Hold::IdleHandle: program.emplace(database); break;
        case Hold::Read:
            program.emplace(database);
            ASSERT_EQ((*program)("sql BEGIN; SELECT count(*) FROM t;"), "ok");
            break;
        case Hold::WriteLock:
            program.emplace(database);
            ASSERT_EQ((*program)("sql BEGIN IMMEDIATE; UPDATE t SET x = 'w' WHERE rowid = 1;"), "ok");
            break;
        case Hold::WalCommitted:
        case Hold::WalEnded:
            program.emplace(database);
            ASSERT_EQ((*program)("sql PRAGMA journal_mode = WAL; UPDATE t SET x = 'w' WHERE rowid = 1;"), "ok");
            ASSERT_TRUE(fs::exists(database.string() + "-wal"));
            if (c.hold == Hold::WalEnded) program.reset();
            break;
        case Hold::HotJournal: KillWriterPartWay(database, "UPDATE t SET x = 'h' || x", "hb"); break;
        case Hold::LeftFiles:
            WriteFile(database.string() + "-journal", "");
            WriteFile(database.string() + "-shm", std::string(32768, '\0'));
            break;
        }
    }

    // After a refusal: the file as it was, and the other program goes on with it.
    void ExpectUnchangedAndUsable(const fs::path& file)
    {
        const HoldCase& c = GetParam();
        if (program) {
            EXPECT_EQ((*program)(c.hold == Hold::Read || c.hold == Hold::WriteLock ? "sql COMMIT" : "sql SELECT 1"),
                      "ok");
            program.reset();
        }
        EXPECT_EQ(rowsOf(file), rowsStartingWith(c.hold == Hold::WriteLock ? 'w' : c.firstRow));
    }

    TempDir dir;
    fs::path database, other, aside;
    std::optional<OtherDatabaseProgram> program;
};

TEST_P(MoveHeldDatabase, MovesWholeOrIsRefused)
{
    const HoldCase& c = GetParam();
    const DWORD result = moveDatabaseFile(database, aside, false);
    if (!c.moves) {
        EXPECT_EQ(result, ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(fs::exists(aside));
        EXPECT_EQ(rowsOf(database), rowsStartingWith(c.firstRow));
        ExpectUnchangedAndUsable(database);
        return;
    }
    ASSERT_EQ(result, ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(database));
    EXPECT_EQ(companionsOf(database), "");
    EXPECT_EQ(companionsOf(aside), "");
    EXPECT_EQ(rowsOf(aside), rowsStartingWith(c.firstRow));
    // An idle handle of another program on the file cannot write into it after the move.
    if (program) {
        EXPECT_NE((*program)("sql UPDATE t SET x = 'z'"), "ok");
    }
    program.reset();
    EXPECT_EQ(rowsOf(aside), rowsStartingWith(c.firstRow));
    EXPECT_EQ(companionsOf(aside), "");
}

TEST_P(MoveHeldDatabase, ReplacesWholeOrIsRefused)
{
    const HoldCase& c = GetParam();
    const DWORD result = moveDatabaseFile(other, database, true);
    if (!c.moves) {
        EXPECT_EQ(result, ERROR_SHARING_VIOLATION);
        EXPECT_TRUE(fs::exists(other));
        ExpectUnchangedAndUsable(database);
        return;
    }
    ASSERT_EQ(result, ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(companionsOf(database), "");
    EXPECT_EQ(rowsOf(database), "o");
    program.reset();
    EXPECT_EQ(rowsOf(database), "o");
    EXPECT_EQ(companionsOf(database), "");
}

const HoldCase c_holds[] = {
    {"NoOtherProgram", Hold::None, true, 'a'},
    {"IdleHandle", Hold::IdleHandle, true, 'a'},
    {"ReadHeld", Hold::Read, false, 'a'},
    {"WriteLockHeld", Hold::WriteLock, false, 'a'},
    {"WriteAheadLogWithACommittedChange", Hold::WalCommitted, false, 'w'},
    {"WriteAheadLogOfAnEndedProgram", Hold::WalEnded, true, 'w'},
    {"HotJournalOfAKilledWriter", Hold::HotJournal, true, 'a'},
    {"JournalAndIndexOfNoOne", Hold::LeftFiles, true, 'a'},
};

INSTANTIATE_TEST_SUITE_P(Holds, MoveHeldDatabase, ::testing::ValuesIn(c_holds),
                         [](const auto& info) { return std::string(info.param.name); });

// A log under the new name without its database would be read over the
// moved file: the move is refused and nothing moves.
TEST(MoveDatabaseFile, ALogUnderTheNewNameWithoutItsDatabaseIsRefused)
{
    TempDir dir;
    const fs::path database = makeDatabase(dir, "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('a');");
    const fs::path target = dir.path() / "target.db";
    WriteFile(target.string() + "-wal", "");
    EXPECT_EQ(moveDatabaseFile(database, target, true), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(rowsOf(database), "a");
    EXPECT_FALSE(fs::exists(target));
}

// A backup written over an older one that a killed writer left with a hot
// journal: the journal goes with the file it belongs to, so opening the new
// backup never writes the older one's pages over it.
TEST(MoveDatabaseFile, ABackupOverAFileWithAHotJournalStandsAlone)
{
    TempDir dir;
    const fs::path database = makeDatabase(dir, "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('n');");
    const fs::path older = makeDatabase(dir,
                                        "CREATE TABLE t (x TEXT);"
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                        "INSERT INTO t SELECT 'o' || zeroblob(2000) FROM n;",
                                        "older.db");
    KillWriterPartWay(older, "UPDATE t SET x = 'h' || x", "ho");

    auto connection = Connection::create();
    connection->open(database);
    connection->backupTo(older);
    EXPECT_EQ(companionsOf(older), "");
    EXPECT_EQ(rowsOf(older), "n");
}

// What a cut replacement left, as its marker says and as the files are
// found: the next start puts the database in place from the marker alone
// (device and file numbers may have changed since), puts a missing database
// back whenever the kept one is there, and never removes the kept one.
struct SettleCase {
    const char* name;
    const char* marker; // the marker's lines after its head; %K the kept file, %C the copy, %F its numbers
    const char* database; // the rows in the database's place before ("" none)
    const char* kept;     // the rows of the kept file before ("" none)
    const char* after;    // the rows in the database's place after ("" none)
    bool keptStays;
    DWORD error;
};

void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class SettleReplacement : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleReplacement, PutsTheRightDatabaseInPlace)
{
    const SettleCase& c = GetParam();
    TempDir dir;
    const fs::path database = dir.path() / "Beacon.db", kept = dir.path() / "tempdb.mdb",
                   copy = dir.path() / "Beacon.db.restore";
    if (*c.database)
        makeDatabase(dir, std::string("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('") + c.database + "');",
                     "Beacon.db");
    if (*c.kept)
        makeDatabase(dir, std::string("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('") + c.kept + "');",
                     "tempdb.mdb");
    std::string text = std::string("database replacement\n") + c.marker;
    const auto put = [&](const std::string& key, const std::string& value) {
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    };
    struct stat st {};
    put("%F", ::stat(kept.c_str(), &st) == 0 ? std::to_string(st.st_dev) + " " + std::to_string(st.st_ino)
                                              : std::string("1 1"));
    put("%K", kept.string());
    put("%C", copy.string());
    WriteFile(DatabaseReplacement::markerPath(database).string(), text);

    const SettledReplacement settled = settleDatabaseReplacement(database);
    EXPECT_TRUE(settled.found);
    EXPECT_EQ(settled.error, c.error) << settled.text;
    EXPECT_EQ(fs::exists(database) ? rowsOf(database) : "", c.after) << settled.text;
    EXPECT_EQ(fs::exists(kept), c.keptStays) << settled.text;
    if (c.keptStays && !c.error) {
        EXPECT_NE(settled.text.find(kept.string() + " from before stays there"), std::string::npos) << settled.text;
    }
    EXPECT_EQ(fs::exists(DatabaseReplacement::markerPath(database)), c.error != ERROR_SUCCESS);
}

const SettleCase c_settleCases[] = {
    {"BeforeTheMoves", "stage\tC\nkept\t%K\ncopy\t%C\n", "o", "e", "o", true, ERROR_SUCCESS},
    {"MovingAsideNotMade", "stage\tA\nkept\t%K\ncopy\t%C\n", "o", "", "o", false, ERROR_SUCCESS},
    {"MovingAsideMade", "stage\tA\nkept\t%K\ncopy\t%C\n", "", "o", "o", false, ERROR_SUCCESS},
    {"PlacingNotMade", "stage\tP\nkept\t%K\ncopy\t%C\n", "", "o", "o", false, ERROR_SUCCESS},
    {"PlacingMade", "stage\tP\nkept\t%K\ncopy\t%C\n", "c", "o", "o", false, ERROR_SUCCESS},
    {"PlacingUndoneAlready", "stage\tP\nkept\t%K\ncopy\t%C\n", "o", "", "o", false, ERROR_SUCCESS},
    {"Done", "stage\tD\nkept\t%K\ncopy\t%C\n", "c", "o", "c", true, ERROR_SUCCESS},
    {"DoneWithTheDatabaseMissing", "stage\tD\nkept\t%K\ncopy\t%C\n", "", "o", "o", false, ERROR_SUCCESS},
    {"RevertingNotMade", "stage\tR\nkept\t%K\ncopy\t%C\n", "c", "o", "o", false, ERROR_SUCCESS},
    {"RevertingMade", "stage\tR\nkept\t%K\ncopy\t%C\n", "o", "", "o", false, ERROR_SUCCESS},
    {"NeitherThere", "stage\tP\nkept\t%K\ncopy\t%C\n", "", "", "", false, ERROR_FILE_NOT_FOUND},
    // A marker of the earlier form: the kept database's numbers only.
    {"EarlierFormNumbersMatch", "kept\t%K\ncopy\t%C\nfile\t%F\n", "c", "o", "o", false, ERROR_SUCCESS},
    {"EarlierFormNumberedAnewWithTheDatabaseMissing", "kept\t%K\ncopy\t%C\nfile\t1 1\n", "", "o", "o", false,
     ERROR_SUCCESS},
    {"EarlierFormNumberedAnew", "kept\t%K\ncopy\t%C\nfile\t1 1\n", "c", "o", "c", true, ERROR_SUCCESS},
};

INSTANTIATE_TEST_SUITE_P(Markers, SettleReplacement, ::testing::ValuesIn(c_settleCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::db::testing

namespace platform::db::testing {
namespace {

// A replacement cut after the database was moved aside by one user under
// any umask: another account that may open the database (by its others
// bits, or its group) reads the marker at its next start and puts the
// database back, rather than finding none.
TEST(ReplacementMarker, IsReadByWhoeverMayOpenTheDatabase)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    // The maker (1001) is of its own group and of 100; the other (1004)
    // of the maker's group, and of 100 where the database is of it.
    const struct {
        gid_t group;
        mode_t mode;
    } cases[] = {{0, 0666}, {100, 0660}, {100, 0664}};
    for (const auto& c : cases) {
        for (const mode_t umask : {077, 022, 002}) {
            SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.mode) + " umask " + std::to_string(umask));
            TempDir dir;
            ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
            const fs::path database =
                makeDatabase(dir, "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('o');", "Beacon.db");
            const fs::path kept = dir.path() / "tempdb.mdb", copy = dir.path() / "Beacon.db.restore";
            ASSERT_EQ(::chown(database.c_str(), 0, c.group), 0);
            ASSERT_EQ(::chmod(database.c_str(), c.mode), 0);
            const int cut = beacon::testing::AsAccount(1001, {1001, 100}, [&] {
                ::umask(umask);
                DatabaseReplacement replacement(database, kept, copy);
                if (replacement.begin() || replacement.advance(ReplacementStage::MovingAside)) return 3;
                if (::rename(database.c_str(), kept.c_str()) != 0) return 4;
                return replacement.advance(ReplacementStage::PlacingCopy) ? 5 : 0;
            });
            ASSERT_EQ(cut, 0);
            const std::vector<gid_t> others = c.group == 0 ? std::vector<gid_t>{1001} : std::vector<gid_t>{1001, 100};
            const int settled = beacon::testing::AsAccount(1004, others, [&] {
                const SettledReplacement s = settleDatabaseReplacement(database);
                return !s.found ? 6 : s.error ? 7 : !s.putBack ? 8 : 0;
            });
            EXPECT_EQ(settled, 0);
            EXPECT_EQ(fs::exists(database) ? rowsOf(database) : "", "o");
            EXPECT_FALSE(fs::exists(DatabaseReplacement::markerPath(database)));
        }
    }
}

} // namespace
} // namespace platform::db::testing
