#pragma once
// The SQLite side of the database layer: one session (sqlite3 handle) per
// database file and process, shared by every connection on that file, and a
// prepared statement that binds and reads our values.
//
// Connections share one session because the stores write through their
// server-side connection inside a transaction and, within that same
// transaction, write pending rows of client-side sets back through the
// client-side connection; two SQLite handles in one thread would lock each
// other out.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/Value.h"
#include "platform/db/src/GuardedFiles.h"
#include "platform/db/src/WaitBudget.h"

namespace platform::db {
class DatabaseHold;
}

namespace platform::db::detail {

// Raises DbError for a failed SQLite call, with the handle's message; a
// failure of a session whose hold is lost is told as that (lostHoldError).
[[noreturn]] void throwSqlite(sqlite3* handle, int rc, const std::string& source);

// The error of a step refused because the database is no longer held by
// this program, as a database another program holds is told; or, where the
// record of the hold could not be read (`unreadable`, an errno), by that
// cause.
Error lostHoldError(int nativeError, const std::string& source, int unreadable = 0);

// The error of a step refused because the database file, opened anew after
// the share was mounted again, cannot be proven the database this program
// held: the clinic starts Beacon again.
Error unprovenFileError(int nativeError, const std::string& source);

// The name under which every handle knows the collation of texts that
// compare without regard to case; tables name it in their columns, so it is
// part of the database format.
inline constexpr const char* kNoCaseCollation = "UNICODE_NOCASE";

// Registers the collation on a newly opened handle. Every handle on a
// database file gets it before its first statement, since a handle without
// it cannot read tables that name it. Returns an SQLite result code.
int registerCollation(sqlite3* handle);

// Makes every commit of a handle that writes a database file last before
// the commit returns: in the rollback journal's DELETE mode the commit is
// the journal's removal, which lasts only once its folder is synced, and the
// engine syncs it only at `synchronous = EXTRA`. Every handle the program
// opens to write a database file is given it before its first statement of
// its own; a read-only handle needs none, since it never commits nor rolls
// back a journal another left. The setting reads the file's schema, so it
// waits for another program's lock as the handle's first read would: set
// the handle's busy handler first. Returns an SQLite result code.
int makeCommitsLast(sqlite3* handle);

class Session : public FileGuard {
public:
    // Opens (or joins) the session of an existing database file. Never
    // creates a file; a file that is not a database is refused here.
    static std::shared_ptr<Session> open(const std::string& path, bool readOnly);
    ~Session();

    sqlite3* handle() const { return db_; }
    bool readOnly() const { return readOnly_; }
    // Savepoint names must be unique per session; connections draw them here.
    std::uint64_t nextId() { return ++ids_; }
    // A handle of its own on the session's file, read-only, for a read
    // beside the shared handle; the caller's until given back (kept for the
    // next read, or closed when `keep` is false). Null when the file cannot
    // be opened again as this session's file (its name now names another).
    sqlite3* takeReader();
    void giveBackReader(sqlite3* reader, bool keep);
    // Actions, each with the whole budget of waiting for other programs'
    // locks (WaitBudget.h): an action scope held open (nested ones join the
    // outermost), else each statement that starts while the handle has no
    // transaction open and runs no other statement.
    void openAction();
    void closeAction();
    // Called as `stmt`, a statement on some handle, takes its first step.
    static void statementStarts(sqlite3* handle, sqlite3_stmt* stmt);
    // The session whose shared handle `handle` is, or null.
    static Session* of(sqlite3* handle);
    // Whether the handle reached a commit since forgetCommit.
    bool reachedCommit() const { return reachedCommit_; }
    void forgetCommit() { reachedCommit_ = false; }
    // The rollback journal's name beside the session's file.
    const std::string& journal() const { return journal_; }
    // While a hold guards the session's file, every session on that file
    // in this process (a reading one too) touches it no more once that
    // hold is no longer this process's (DatabaseHold::stillOurs), and
    // writes nothing more of it (GuardedFiles.h); a commit is refused
    // (rolled back) unless the hold is still this process's as it begins.
    // A hold given twice (by two connections on the session) is asked
    // once. Each guard is taken away once for each time it was given.
    void guardCommits(const std::shared_ptr<DatabaseHold>& hold);
    void unguardCommits(const std::shared_ptr<DatabaseHold>& hold);
    bool mayTouch() override;
    bool mayTouchWithinMoment() override;
    void doubt() override;
    bool held() override;
    bool mayReopen() override;
    void refuseUnproven() override;
    // Whether the session's guard refused when it was last asked.
    bool refusedByGuard() const { return refused_; }
    // The error of that refusal.
    Error refusal(int nativeError, const std::string& source) const
    {
        return refusedUnproven_ ? unprovenFileError(nativeError, source)
                                : lostHoldError(nativeError, source, refusedUnreadable_);
    }

    Session(sqlite3* db, bool readOnly, std::string key);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    sqlite3* db_;
    bool readOnly_;
    std::string key_;
    std::uint64_t ids_ = 0;
    std::mutex readersMutex_;
    std::vector<sqlite3*> readers_; // idle
    WaitBudget lockWait_;           // the shared handle's waits for other programs' locks
    int openActions_ = 0;           // action scopes open; under the handle's mutex
    std::atomic<bool> reachedCommit_{false}; // set by the engine's commit hook
    std::string journal_;
    std::atomic<bool> refused_{false};
    std::atomic<int> refusedUnreadable_{0}; // why the record could not be read then, or 0
    std::atomic<bool> refusedUnproven_{false}; // the file opened anew was not proven the database
    // The holds guarding the session's file, distinct, and the keys they are
    // kept by for it (its identity, its name).
    std::vector<std::shared_ptr<DatabaseHold>> holds() const { return holdsOf(holdKeys()); }
    std::vector<std::string> holdKeys() const;
    // The holds kept by any of `keys`, distinct.
    static std::vector<std::shared_ptr<DatabaseHold>> holdsOf(const std::vector<std::string>& keys);
    // What each distinct hold answers (`ask`), noted as the guard's last answer.
    bool askHolds(bool (DatabaseHold::*ask)());
};

// Undoes what a savepoint covers and ends it. A savepoint that began the
// engine's transaction (`beganTransaction`) is ended with a plain ROLLBACK:
// rolling back to it and releasing it would commit an empty transaction and
// still rewrite the file's header. When undoing it alone fails, the engine's
// whole transaction is rolled back instead, so that no later step nests into
// what is left; the savepoint's own error is thrown then.
void rollbackSavepoint(sqlite3* db, const std::string& name, bool beganTransaction, const std::string& source);

// Keeps what a savepoint covers and ends it; the one that began the engine's
// transaction commits it. When that fails (another program's lock kept the
// commit out, an I/O error, a full disk), the savepoint is rolled back as
// above and the release's error thrown: it never stays open. A commit that
// failed only after its commit point is done (committedPastItsPoint).
void releaseSavepoint(sqlite3* db, const std::string& name, bool beganTransaction, const std::string& source);

// Whether the engine's error `rc` on `db`, a session's shared handle, came
// after the commit point of a commit that `db` reached since its last
// statement or release began: the commit synced the database file and
// removed its own journal (JournalWatch.h), and a later call failed (the
// sync of the journal's folder, an unlock or a read lock a share failed).
// Then the change is stored and no journal is left to take it back: the
// folder is synced once more, the failed call told to the log of unsynced
// commits (UnsyncedCommits.h), and the caller tells the commit done.
bool committedPastItsPoint(sqlite3* db, int rc, const std::string& source);

// Tells the log of unsynced commits set (UnsyncedCommits.h), if any.
void tellUnsyncedCommit(const Error& note);

// Tells the log of refusals set (RefusalLog.h), if any.
void tellRefusal(const Error& refusal);

// Finalises the statements kept for reuse on `db`; called before it closes.
void dropCachedStatements(sqlite3* db);

// One prepared statement; its text's statement is kept for reuse after it
// (see Session.cpp), so preparing the same text again is cheap.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql, const std::string& source);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index1, const Value& v);
    void bindAll(std::span<const Value> values);
    // One step: true while a row is there.
    bool step();
    void reset();
    void run()
    {
        while (step()) {}
    }

    int columnCount() const { return sqlite3_column_count(stmt_); }
    int columnType(int i) const { return sqlite3_column_type(stmt_, i); }
    std::int64_t columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
    double columnDouble(int i) const { return sqlite3_column_double(stmt_, i); }
    std::string_view columnText(int i) const;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    std::string source_;
};

} // namespace platform::db::detail
