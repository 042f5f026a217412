#include "platform/db/src/Session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/RefusalLog.h"
#include "platform/db/src/JournalWatch.h"
#include "platform/db/src/RowCells.h"
#include "platform/sys/Files.h"
#include "platform/sys/WinError.h"
#include "platform/text/Collation.h"

namespace platform::db::detail {

namespace {

std::mutex sessionsMutex;
std::map<std::string, std::weak_ptr<Session>>& sessions()
{
    static std::map<std::string, std::weak_ptr<Session>> map;
    return map;
}

int collateNoCase(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return platform::text::CollateNoCase(std::string_view(static_cast<const char*>(a), static_cast<size_t>(lengthA)),
                                         std::string_view(static_cast<const char*>(b), static_cast<size_t>(lengthB)));
}

// Prepared statements kept for reuse, by connection and text: the stores
// write row after row with the same few inserts, updates and re-reads, and
// preparing each anew cost more than running it. A statement is taken out
// while in use, so one text in use twice at once is prepared twice. When
// the cache is full the statement given back longest ago makes room, so
// the texts in use now are kept however many others a long run prepared
// before them.
constexpr std::size_t c_cachedPerConnection = 64;
struct KeptStatement {
    sqlite3_stmt* stmt;
    std::uint64_t givenBack; // when it was given back last: the oldest goes first
};
std::mutex cacheMutex;
std::uint64_t cacheClock = 0;
std::unordered_map<sqlite3*, std::unordered_multimap<std::string, KeptStatement>>& cachedStatements()
{
    static std::unordered_map<sqlite3*, std::unordered_multimap<std::string, KeptStatement>> map;
    return map;
}

sqlite3_stmt* takeCached(sqlite3* db, const std::string& sql)
{
    std::lock_guard lock(cacheMutex);
    auto connection = cachedStatements().find(db);
    if (connection == cachedStatements().end()) return nullptr;
    auto it = connection->second.find(sql);
    if (it == connection->second.end()) return nullptr;
    sqlite3_stmt* stmt = it->second.stmt;
    connection->second.erase(it);
    return stmt;
}

// Keeps a statement for the next use with its text, reset and unbound; when
// the cache is full, the statement given back longest ago is finalised.
void giveBack(sqlite3* db, std::string sql, sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    sqlite3_stmt* dropped = nullptr;
    {
        std::lock_guard lock(cacheMutex);
        auto& kept = cachedStatements()[db];
        if (kept.size() >= c_cachedPerConnection) {
            auto oldest = kept.begin();
            for (auto it = kept.begin(); it != kept.end(); ++it)
                if (it->second.givenBack < oldest->second.givenBack) oldest = it;
            dropped = oldest->second.stmt;
            kept.erase(oldest);
        }
        kept.emplace(std::move(sql), KeptStatement{stmt, ++cacheClock});
    }
    if (dropped) sqlite3_finalize(dropped);
}

} // namespace

void dropCachedStatements(sqlite3* db)
{
    std::unordered_multimap<std::string, KeptStatement> kept;
    {
        std::lock_guard lock(cacheMutex);
        auto connection = cachedStatements().find(db);
        if (connection == cachedStatements().end()) return;
        kept = std::move(connection->second);
        cachedStatements().erase(connection);
    }
    for (auto& [sql, statement] : kept) sqlite3_finalize(statement.stmt);
}

} // namespace platform::db::detail

namespace platform::db {

std::string noCaseCollationVersion() { return platform::text::CollationVersion(); }

ActionScope::ActionScope(const std::shared_ptr<Connection>& connection)
    : session_(connection ? connection->session() : nullptr)
{
    if (session_) session_->openAction();
}

ActionScope::~ActionScope()
{
    if (session_) session_->closeAction();
}

} // namespace platform::db

namespace platform::db::detail {

int registerCollation(sqlite3* handle)
{
    if (!platform::text::CollationAvailable()) return SQLITE_ERROR;
    return sqlite3_create_collation_v2(handle, kNoCaseCollation, SQLITE_UTF8, nullptr, collateNoCase, nullptr);
}

int makeCommitsLast(sqlite3* handle)
{
    // The handle's own setting: another program's handle on the file keeps its own.
    return sqlite3_exec(handle, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
}

Error lostHoldError(int nativeError, const std::string& source, int unreadable)
{
    if (unreadable != 0) {
        Error failed{kErrEngine, nativeError,
                     "The record of this program's hold on the database beside the lock file cannot be read now (" +
                         std::string(std::strerror(unreadable)) + "). Nothing of this was stored.",
                     source};
        failed.systemError = platform::sys::Win32ErrorFromErrno(unreadable);
        return failed;
    }
    Error lost{kErrEngine, nativeError,
               "The database is no longer held by this program: the record of its hold beside the lock file was "
               "removed or replaced. Nothing of this was stored.",
               source};
    lost.systemError = ERROR_SHARING_VIOLATION;
    return lost;
}

Error unprovenFileError(int nativeError, const std::string& source)
{
    Error unproven{kErrEngine, nativeError,
                   "The database file was opened anew after its share was mounted again, but it cannot be proven to "
                   "be the database this program held: what it holds differs from what this program last saw of "
                   "it. Nothing of this was stored. Start Beacon again.",
                   source};
    unproven.systemError = kNotProvenCause;
    return unproven;
}

void throwSqlite(sqlite3* handle, int rc, const std::string& source)
{
    const int extended = handle ? sqlite3_extended_errcode(handle) : rc;
    if (Session* session = handle ? Session::of(handle) : nullptr;
        session && session->refusedByGuard() &&
        (extended == GuardedFiles::kRefused || extended == SQLITE_CONSTRAINT_COMMITHOOK))
        throw DbError(session->refusal(extended, source));
    std::string text = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    throw DbError(kErrEngine, text, source, extended ? extended : rc);
}

namespace {

// How long the shared handle waits in all for other programs' locks before
// the statement waiting fails: long enough for another program's ordinary
// write, short enough that a read kept from its turn is told in time.
constexpr std::chrono::seconds kLockWaitLimit{4};

// The sessions by their shared handle, for statements that know only the handle.
std::mutex handlesMutex;
std::unordered_map<sqlite3*, Session*>& sessionsByHandle()
{
    static std::unordered_map<sqlite3*, Session*> map;
    return map;
}

// Whether a statement on `db` other than `stmt` is running; the handle's mutex is held.
bool othersRunning(sqlite3* db, sqlite3_stmt* stmt)
{
    for (sqlite3_stmt* other = sqlite3_next_stmt(db, nullptr); other; other = sqlite3_next_stmt(db, other))
        if (other != stmt && sqlite3_stmt_busy(other)) return true;
    return false;
}

// Holds a handle's mutex while it lives.
struct HandleHeld {
    explicit HandleHeld(sqlite3* db) : mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex); }
    ~HandleHeld() { sqlite3_mutex_leave(mutex); }
    sqlite3_mutex* mutex;
};

} // namespace

Session::Session(sqlite3* db, bool readOnly, std::string key)
    : db_(db), readOnly_(readOnly), key_(std::move(key)), lockWait_(kLockWaitLimit)
{
    std::lock_guard lock(handlesMutex);
    sessionsByHandle()[db_] = this;
}

void Session::openAction()
{
    const HandleHeld held(db_);
    if (openActions_++ == 0) lockWait_.begin();
}

void Session::closeAction()
{
    const HandleHeld held(db_);
    --openActions_;
}

void Session::statementStarts(sqlite3* handle, sqlite3_stmt* stmt)
{
    Session* session = nullptr;
    {
        std::lock_guard lock(handlesMutex);
        const auto it = sessionsByHandle().find(handle);
        if (it == sessionsByHandle().end()) return; // a reader beside the shared handle: it never waits
        session = it->second;
    }
    // The statement runs on the session's handle, so the session lives.
    session->forgetCommit();
    const HandleHeld held(handle);
    if (session->openActions_ == 0 && sqlite3_get_autocommit(handle) && !othersRunning(handle, stmt))
        session->lockWait_.begin();
}

Session* Session::of(sqlite3* handle)
{
    std::lock_guard lock(handlesMutex);
    const auto it = sessionsByHandle().find(handle);
    return it == sessionsByHandle().end() ? nullptr : it->second;
}

std::shared_ptr<Session> Session::open(const std::string& path, bool readOnly)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw DbError(kErrEngine, "Could not find file '" + path + "'.", "Connection::Open", SQLITE_CANTOPEN);
    // The file's identity, so that two spellings of one path share a session.
    const std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + (readOnly ? ":r" : ":w");

    {
        std::lock_guard lock(sessionsMutex);
        if (auto existing = sessions()[key].lock()) return existing;
    }

    // A file whose hold this process lost is not opened anew: the engine
    // reads its header as it opens it, before a guard could refuse.
    for (const auto& hold : holdsOf({key.substr(0, key.rfind(':'))})) // kept by the file's identity
        if (!hold->stillOursWithinMoment())
            throw DbError(lostHoldError(GuardedFiles::kRefused, "Connection::Open", hold->unreadable()));

    // Its commits' own journal removals are seen (committedPastItsPoint),
    // and its file is touched only while its guards allow.
    JournalWatch::install();
    GuardedFiles::install();
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_URI: the path is a plain file name, never parsed for options.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error e{kErrEngine, db ? sqlite3_extended_errcode(db) : rc,
                std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " ('" + path + "')", "Connection::Open"};
        sqlite3_close(db);
        throw DbError(e);
    }
    auto session = std::make_shared<Session>(db, readOnly, key);
    const char* journal = sqlite3_filename_journal(sqlite3_db_filename(db, "main"));
    session->journal_ = journal ? journal : "";
    // Tells a failure after the commit point from one before it (committedPastItsPoint).
    sqlite3_commit_hook(
        db,
        [](void* of) {
            auto* session = static_cast<Session*>(of);
            if (!session->mayTouch()) return 1; // the engine rolls back
            session->reachedCommit_ = true;
            JournalWatch::begin(session->db_, session->journal_);
            return 0;
        },
        session.get());
    sqlite3_extended_result_codes(db, 1);
    GuardedFiles::guard(db, session.get());
    rc = registerCollation(db);
    if (rc == SQLITE_OK) rc = registerRowCells(db);
    if (rc != SQLITE_OK) throwSqlite(db, rc, "Connection::Open");
    // Waits for other programs' locks add up to a bounded time, however
    // many statements of a read wait in turn (WaitBudget.h).
    sqlite3_busy_handler(db, waitWithinBudget, &session->lockWait_);
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1)
        throw DbError(kErrEngine, "The database '" + path + "' is read-only.", "Connection::Open", SQLITE_READONLY);
    if (!readOnly && (rc = makeCommitsLast(db)) != SQLITE_OK) throwSqlite(db, rc, "Connection::Open");
    // Reading the schema proves the file is a database and not damaged at its start.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc, "Connection::Open");
    std::shared_ptr<Session> winner;
    {
        std::lock_guard lock(sessionsMutex);
        winner = sessions()[key].lock();
        if (!winner) sessions()[key] = session;
    }
    // Another thread opened the same file meanwhile: share its session (ours closes outside the lock).
    return winner ? winner : session;
}

namespace {

// The identity of the file at `path` as a session's key spells it.
std::string fileKey(const char* path, bool readOnly)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + (readOnly ? ":r" : ":w");
}

} // namespace

sqlite3* Session::takeReader()
{
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            sqlite3* reader = readers_.back();
            readers_.pop_back();
            return reader;
        }
    }
    // The file is opened again by name: only while the name still gives
    // this session's file, before and after, is the new handle on it.
    const char* path = sqlite3_db_filename(db_, "main");
    if (fileKey(path, readOnly_) != key_) return nullptr;
    sqlite3* reader = nullptr;
    if (sqlite3_open_v2(path, &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK || fileKey(path, readOnly_) != key_ ||
        registerCollation(reader) != SQLITE_OK || registerRowCells(reader) != SQLITE_OK) {
        sqlite3_close_v2(reader);
        return nullptr;
    }
    sqlite3_extended_result_codes(reader, 1);
    GuardedFiles::guard(reader, this);
    // A reader never waits for a lock: a read it cannot begin at once goes
    // through the shared handle, which waits as it always does.
    sqlite3_busy_timeout(reader, 0);
    return reader;
}

void Session::giveBackReader(sqlite3* reader, bool keep)
{
    if (!reader) return;
    if (keep) {
        std::lock_guard lock(readersMutex_);
        readers_.push_back(reader);
        return;
    }
    dropCachedStatements(reader);
    sqlite3_close_v2(reader);
}

Session::~Session()
{
    {
        std::lock_guard lock(sessionsMutex);
        auto it = sessions().find(key_);
        if (it != sessions().end() && it->second.expired()) sessions().erase(it);
    } // never held while a session is destroyed
    {
        std::lock_guard lock(handlesMutex);
        sessionsByHandle().erase(db_);
    }
    // A handle closed later (a statement still open) asks this guard no more.
    GuardedFiles::guard(db_, nullptr);
    for (sqlite3* reader : readers_) giveBackReader(reader, false);
    readers_.clear();
    dropCachedStatements(db_);
    sqlite3_close_v2(db_);
}

Statement::Statement(sqlite3* db, std::string_view sql, const std::string& source)
    : db_(db), sql_(sql), source_(source)
{
    if ((stmt_ = takeCached(db, sql_))) return;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) throwSqlite(db, rc, source);
    if (!stmt_) throw DbError(kErrInvalidArgument, "The command text is empty.", source);
    // One statement per command: a second one after it is refused, never silently dropped or run.
    for (const char* end = sql.data() + sql.size(); tail && tail < end; ++tail) {
        if (*tail != ';' && *tail != ' ' && *tail != '\n' && *tail != '\t' && *tail != '\r') {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw DbError(kErrInvalidArgument, "The command text holds more than one statement.", source);
        }
    }
}

Statement::~Statement()
{
    if (stmt_) giveBack(db_, std::move(sql_), stmt_);
}

void Statement::bind(int index1, const Value& v)
{
    int rc = SQLITE_OK;
    switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null: rc = sqlite3_bind_null(stmt_, index1); break;
    case ValueKind::Integer:
    case ValueKind::Boolean: rc = sqlite3_bind_int64(stmt_, index1, v.toInt64()); break;
    case ValueKind::Real:
    case ValueKind::Date:
        // The engine would bind NaN as NULL without a word, and an infinity is no reading or date.
        if (!std::isfinite(v.toDouble()))
            throw DbError(kErrDataConversion, "Parameter " + std::to_string(index1) + " is not a finite number.",
                          source_);
        rc = sqlite3_bind_double(stmt_, index1, v.toDouble());
        break;
    case ValueKind::Text:
        rc = sqlite3_bind_text(stmt_, index1, v.text().data(), static_cast<int>(v.text().size()), SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) throwSqlite(db_, rc, source_);
}

void Statement::bindAll(std::span<const Value> values)
{
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != static_cast<int>(values.size()))
        throw DbError(kErrInvalidArgument,
                      "The command expects " + std::to_string(expected) + " parameters, " +
                          std::to_string(values.size()) + " were given.",
                      source_);
    for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i) + 1, values[i]);
}

bool Statement::step()
{
    if (!sqlite3_stmt_busy(stmt_)) Session::statementStarts(db_, stmt_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    if (committedPastItsPoint(db_, rc, source_)) return false; // its own commit, outside a transaction
    throwSqlite(db_, rc, source_);
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string_view Statement::columnText(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

void rollbackSavepoint(sqlite3* db, const std::string& name, bool beganTransaction, const std::string& source)
{
    if (sqlite3_get_autocommit(db)) return; // the engine ended the transaction itself (disk full, I/O error)
    const std::string sql =
        beganTransaction ? std::string("ROLLBACK") : "ROLLBACK TO \"" + name + "\"; RELEASE \"" + name + "\"";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    const DbError error(kErrEngine, sqlite3_errmsg(db), source, sqlite3_extended_errcode(db));
    if (!beganTransaction && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); // the savepoint's error is the one told
    throw error;
}

void releaseSavepoint(sqlite3* db, const std::string& name, bool beganTransaction, const std::string& source)
{
    if (Session* session = Session::of(db)) session->forgetCommit();
    if (sqlite3_exec(db, ("RELEASE \"" + name + "\"").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return;
    const DbError error(kErrEngine, sqlite3_errmsg(db), source, sqlite3_extended_errcode(db));
    try {
        rollbackSavepoint(db, name, beganTransaction, source);
    } catch (const DbError&) {
        // The release's error is the one told; the transaction has ended either way.
    }
    // Ended, a commit that passed its commit point (its journal removed) has nothing rolled back.
    if (beganTransaction && committedPastItsPoint(db, error.nativeError(), source)) return;
    throw error;
}

bool committedPastItsPoint(sqlite3* db, int rc, const std::string& source)
{
    if (!sqlite3_get_autocommit(db)) return false; // the transaction is still open: no commit ended
    Session* session = Session::of(db);
    if (!session || !session->reachedCommit()) return false; // a hot journal's removal before the step's own work
    // Seen as the engine removed it, under its lock: the name may hold
    // another program's journal by now, and a rollback removes it too.
    if (!JournalWatch::removed(db)) return false;
    // The removal lasts once its folder is synced: where a later call
    // failed, that sync may not have been made.
    const DWORD again = platform::sys::SyncDirectoryOf(session->journal());
    const std::string lasts =
        again == ERROR_SUCCESS
            ? "); synced again, it lasts."
            : std::string("); syncing again failed too (") + platform::sys::Win32ErrorText(again) +
                  "): a power cut may take the change back.";
    std::string failed;
    if (rc == SQLITE_IOERR_DIR_FSYNC) {
        failed = "the sync of its folder failed (" + std::string(sqlite3_errstr(rc));
    } else {
        failed = "a call on the database's files after its commit failed (" + std::string(sqlite3_errstr(rc));
        if (const int err = sqlite3_system_errno(db)) failed += ": " + std::string(std::strerror(err));
        failed += "); its folder";
    }
    Error note{kErrEngine, rc, "The change is stored, but " + failed + lasts, source};
    note.systemError = again;
    tellUnsyncedCommit(note);
    return true;
}

namespace {

// The holds guarding each database file of the process, by the file's
// identity (a session's key without its mode) and by its name: every
// session on the file asks them, whoever gave them, and so does a session
// opened by that name on the file it gives after the share was mounted
// anew (new numbers).
std::mutex holdsMutex;
std::map<std::string, std::vector<std::shared_ptr<DatabaseHold>>>& holdsByFile()
{
    static auto* map = new std::map<std::string, std::vector<std::shared_ptr<DatabaseHold>>>;
    return *map;
}

std::string fileOfKey(const std::string& key) { return key.substr(0, key.rfind(':')); }

} // namespace

std::vector<std::string> Session::holdKeys() const
{
    const char* name = sqlite3_db_filename(db_, "main");
    return {fileOfKey(key_), std::string("name:") + (name ? name : "")};
}

void Session::guardCommits(const std::shared_ptr<DatabaseHold>& hold)
{
    std::lock_guard lock(holdsMutex);
    for (const std::string& key : holdKeys()) holdsByFile()[key].push_back(hold);
}

void Session::unguardCommits(const std::shared_ptr<DatabaseHold>& hold)
{
    std::lock_guard lock(holdsMutex);
    for (const std::string& key : holdKeys()) {
        const auto file = holdsByFile().find(key);
        if (file == holdsByFile().end()) continue;
        auto& holds = file->second;
        if (const auto it = std::find(holds.begin(), holds.end(), hold); it != holds.end()) holds.erase(it);
        if (holds.empty()) holdsByFile().erase(file);
    }
}

std::vector<std::shared_ptr<DatabaseHold>> Session::holdsOf(const std::vector<std::string>& keys)
{
    std::vector<std::shared_ptr<DatabaseHold>> distinct;
    std::lock_guard lock(holdsMutex);
    for (const std::string& key : keys) {
        const auto file = holdsByFile().find(key);
        if (file == holdsByFile().end()) continue;
        for (const auto& hold : file->second)
            if (std::find(distinct.begin(), distinct.end(), hold) == distinct.end()) distinct.push_back(hold);
    }
    return distinct;
}

bool Session::askHolds(bool (DatabaseHold::*ask)())
{
    refusedUnproven_ = false;
    for (const auto& hold : holds()) {
        if (!((*hold).*ask)()) {
            refusedUnreadable_ = hold->unreadable();
            refused_ = true;
            return false;
        }
    }
    refused_ = false;
    return true;
}

bool Session::mayTouch() { return askHolds(&DatabaseHold::stillOurs); }

bool Session::mayTouchWithinMoment() { return askHolds(&DatabaseHold::stillOursWithinMoment); }

bool Session::held() { return !holds().empty(); }

bool Session::mayReopen() { return askHolds(&DatabaseHold::stillOurs); }

void Session::refuseUnproven()
{
    refusedUnproven_ = true;
    refused_ = true;
    const char* file = sqlite3_db_filename(db_, "main");
    tellRefusal(unprovenFileError(GuardedFiles::kRefused, std::string("the database file '") + (file ? file : "") + "'"));
}

void Session::doubt()
{
    for (const auto& hold : holds()) hold->doubt();
}

} // namespace platform::db::detail
