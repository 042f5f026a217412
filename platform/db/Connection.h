#pragma once
// A connection to one database file: the stores' handle on the database.
// Opened by path only (no connection-string parsing). Connections in one
// process on the same file share one engine session, so a transaction begun
// on one also covers what the others write while it is open.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/Types.h"
#include "platform/db/Value.h"

namespace platform::db {

class DatabaseHold;
namespace detail {
class Session;
}

// Creates a new, empty database file; an existing file is refused (never overwritten).
void createDatabase(const std::filesystem::path& path);

// The version of the order in which the collation of texts that compare
// without regard to case puts them (platform::text::CollationVersion): an
// index built in another version's order must be rebuilt.
std::string noCaseCollationVersion();

// The files the engine may keep beside a database file while it is in use:
// its rollback journal, its write-ahead log and that log's shared-memory
// index. A file put in the place of one of them can bring back rows of a
// transaction never committed.
std::vector<std::filesystem::path> companionFiles(const std::filesystem::path& database);

// Where Connection::backupTo writes the copy before it moves it into place
// ("<target>.partial", with the engine's journal beside it).
std::filesystem::path partialBackupPath(const std::filesystem::path& target);

class Connection : public std::enable_shared_from_this<Connection> {
public:
    static std::shared_ptr<Connection> create() { return std::shared_ptr<Connection>(new Connection()); }
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Where record sets opened on this connection keep their rows; also the
    // default for sets opened here. Settable while closed or open.
    CursorLocation cursorLocation() const { return cursorLocation_; }
    void setCursorLocation(CursorLocation location) { cursorLocation_ = location; }

    // Read gives a read-only connection; any share-deny mode (share-exclusive
    // above all) takes an exclusive lock on the file (flock) that every other
    // such open of the file, in this process or another, is refused while it
    // lasts, and holds the file against other workstations that reach it
    // through a share, where that lock may not reach (hold()). Settable only
    // while closed.
    ConnectMode mode() const { return mode_; }
    void setMode(ConnectMode mode);

    // Opens an existing database file. Never creates one. A second open of an
    // open connection is refused.
    void open(const std::filesystem::path& path);
    // Rolls back what transactions are still open and closes. Record sets
    // opened here that are still attached fail from then on; detached sets
    // stay usable.
    void close();
    ObjectState state() const { return session_ ? ObjectState::Open : ObjectState::Closed; }
    bool isOpen() const { return session_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // The hold a share-deny open has on its file (DatabaseHold.h) while open; null otherwise.
    const std::shared_ptr<DatabaseHold>& hold() const { return hold_; }
    // Commits on this connection's file are refused (rolled back, the
    // statement fails) once `hold` is no longer this process's, as long as
    // the connection is open with it. Settable while closed or open; null
    // guards nothing.
    void guardWrites(std::shared_ptr<DatabaseHold> hold);

    // Nested transactions (savepoints). BeginTrans returns the new nesting
    // level (1 for the outermost). A level that fails to commit (another
    // program's lock, an I/O error, a full disk) is rolled back before the
    // error is thrown; commit and rollback, failed or not, always leave the
    // connection at the level below, or outside any transaction when the
    // engine had to roll back the whole of it.
    int beginTrans();
    void commitTrans();
    void rollbackTrans();
    int transactionLevel() const { return static_cast<int>(levels_.size()); }

    // Runs one statement with bound parameters (?1.. or ?) and returns the
    // number of rows it changed.
    std::int64_t execute(std::string_view sql, std::span<const Value> parameters = {});
    std::int64_t execute(std::string_view sql, std::initializer_list<Value> parameters)
    {
        return execute(sql, std::span<const Value>(parameters.begin(), parameters.size()));
    }

    // Runs a script of several statements shipped with the program (the
    // schema); never for text from outside, which goes through execute().
    void executeScript(const std::string& script);

    // Copies the open database to a file (replaced if it exists) while it
    // stays open and in use. The copy is written beside the target and moved
    // into place only when complete.
    // `partial` names the copy while it is written (the engine's journal
    // beside it); empty: partialBackupPath(target).
    void backupTo(const std::filesystem::path& target, const std::filesystem::path& partial = {});

    // The errors of the last failed operation on this connection or on a
    // record set using it (the newest last).
    const std::vector<Error>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }
    // Records a failure in the errors collection and raises it again.
    [[noreturn]] void fail(const DbError& error);

    // For the record sets of this layer.
    std::shared_ptr<detail::Session> session() const { return session_; }
    void requireOpen(const char* source) const;

private:
    Connection() = default;
    // Levels whose transaction the engine rolled back itself (disk full,
    // I/O error) take no more work until they are ended: it would land on
    // its own, outside any transaction.
    void refuseEndedTransaction(const char* source) const;
    void popLevel();
    void endLevels(); // the engine's transaction has ended: no level is left

    CursorLocation cursorLocation_ = CursorLocation::Server;
    ConnectMode mode_ = ConnectMode::Unknown;
    std::filesystem::path path_;
    std::shared_ptr<detail::Session> session_;
    int lockFd_ = -1;
    std::shared_ptr<DatabaseHold> hold_;  // held while open in a share-deny mode
    std::shared_ptr<DatabaseHold> guard_; // the hold this connection's commits need
    std::vector<std::string> levels_; // savepoint names, outermost first
    std::string beganTransaction_;    // the level that began the engine's transaction, if one of ours did
    std::vector<Error> errors_;
};

// One action of the clinic's (a report's read of a range: its ends, its
// parts, the read it falls back to) for waiting on other programs' locks:
// while one lives, the statements on the connection's file in this process
// wait in all no longer than one statement may. Without one, each statement
// that starts while the file's handle runs no other statement and has no
// transaction open begins an action of its own, with the whole wait; a
// transaction's statements are one action. Nested scopes join the outermost.
// A closed or missing connection makes none.
class ActionScope {
public:
    explicit ActionScope(const std::shared_ptr<Connection>& connection);
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    std::shared_ptr<detail::Session> session_;
};

} // namespace platform::db
