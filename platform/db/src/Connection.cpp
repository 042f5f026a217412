#include "platform/db/Connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/db/DatabaseFile.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/src/Session.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "platform/sys/WholeFileLock.h"

namespace platform::db {

namespace {

bool wantsExclusive(ConnectMode mode) { return (static_cast<int>(mode) & 12) != 0; }
bool wantsReadOnly(ConnectMode mode) { return (static_cast<int>(mode) & 3) == 1; }

} // namespace

void createDatabase(const std::filesystem::path& path)
{
    if (std::filesystem::exists(path))
        throw DbError(kErrIllegalOperation, "The file '" + path.string() + "' already exists.", "createDatabase");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = detail::makeCommitsLast(db);
    if (rc == SQLITE_OK) rc = detail::registerCollation(db);
    // Writing the header makes it a database file other programs recognise, not just an empty file.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "CREATE TABLE beacon_init(a); DROP TABLE beacon_init;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Error e{kErrEngine, db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc),
                "createDatabase"};
        sqlite3_close(db);
        throw DbError(e);
    }
    sqlite3_close(db);
}

std::vector<std::filesystem::path> companionFiles(const std::filesystem::path& database)
{
    std::vector<std::filesystem::path> files;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) files.emplace_back(database.string() + suffix);
    return files;
}

namespace {

// Why the copy at `temp` or its journal beside it cannot be written: the
// engine opens a copy it may not write read-only, to fail only at its first
// write, and the error it keeps may be of a later call (a look for the
// journal it could not make). Asked again here by making each for writing;
// 0 when both can be.
DWORD WhyNotWritable(const std::filesystem::path& temp)
{
    const int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return platform::sys::Win32ErrorFromErrno(errno);
    ::close(fd);
    const std::filesystem::path journal = companionFiles(temp).front();
    const int made = ::open(journal.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) return errno == EEXIST ? 0 : platform::sys::Win32ErrorFromErrno(errno);
    ::close(made);
    ::unlink(journal.c_str());
    return 0;
}

} // namespace

Connection::~Connection()
{
    try {
        close();
    } catch (const DbError&) {
        // Closing rolls back; a failure there has nothing left to report to.
    }
}

void Connection::setMode(ConnectMode mode)
{
    if (isOpen())
        fail(DbError(kErrIllegalOperation, "The mode cannot be changed while the connection is open.",
                     "Connection::Mode"));
    mode_ = mode;
}

void Connection::guardWrites(std::shared_ptr<DatabaseHold> hold)
{
    if (isOpen() && guard_) session_->unguardCommits(guard_);
    guard_ = std::move(hold);
    if (isOpen() && guard_) session_->guardCommits(guard_);
}

void Connection::requireOpen(const char* source) const
{
    if (!isOpen()) throw DbError(kErrObjectClosed, "The connection is closed.", source);
}

void Connection::fail(const DbError& error)
{
    if (session_ && session_->refusedByGuard() &&
        (error.nativeError() == SQLITE_CONSTRAINT_COMMITHOOK || error.nativeError() == detail::GuardedFiles::kRefused)) {
        // Refused by the guard of the hold (guardWrites): told by its cause, as a database another holds.
        const Error lost = session_->refusal(error.nativeError(), error.error().source);
        errors_.assign(1, lost);
        noteFailure(lost);
        throw DbError(lost);
    }
    errors_.assign(1, error.error());
    noteFailure(error.error());
    throw error;
}

void Connection::open(const std::filesystem::path& path)
{
    try {
        if (isOpen()) throw DbError(kErrIllegalOperation, "The connection is already open.", "Connection::Open");
        int fd = -1;
        std::shared_ptr<DatabaseHold> hold;
        const auto letGo = [&] {
            if (hold) hold->release();
            if (fd < 0) return;
            platform::sys::UnlockWholeFile(fd);
            ::close(fd);
        };
        if (wantsExclusive(mode_)) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throw DbError(kErrEngine, "Could not open '" + path.string() + "': " + std::strerror(errno),
                              "Connection::Open", SQLITE_CANTOPEN);
            if (const int err = platform::sys::TryLockWholeFile(fd); err != 0) {
                ::close(fd);
                throw DbError(kErrEngine,
                              "The file '" + path.string() + "' is already in use" +
                                  (err == EWOULDBLOCK ? std::string(".") : ": " + std::string(std::strerror(err))),
                              "Connection::Open", SQLITE_BUSY);
            }
        }
        try {
            if (fd >= 0) hold = DatabaseHold::claim(path);
            session_ = detail::Session::open(path.string(), wantsReadOnly(mode_));
        } catch (...) {
            letGo();
            throw;
        }
        if (guard_) session_->guardCommits(guard_);
        hold_ = std::move(hold);
        lockFd_ = fd;
        path_ = path;
        errors_.clear();
    } catch (const DbError& e) {
        fail(e);
    }
}

void Connection::close()
{
    if (!isOpen()) return;
    std::string failure;
    if (!levels_.empty()) {
        try {
            if (!sqlite3_get_autocommit(session_->handle()))
                detail::rollbackSavepoint(session_->handle(), levels_.front(), levels_.front() == beganTransaction_,
                                          "Connection::Close");
        } catch (const DbError& e) {
            failure = e.what();
        }
        endLevels();
    }
    if (guard_) session_->unguardCommits(guard_);
    session_.reset();
    if (hold_) {
        hold_->release();
        hold_.reset();
    }
    if (lockFd_ >= 0) {
        platform::sys::UnlockWholeFile(lockFd_);
        ::close(lockFd_);
        lockFd_ = -1;
    }
    if (!failure.empty()) fail(DbError(kErrEngine, failure, "Connection::Close"));
}

int Connection::beginTrans()
{
    try {
        requireOpen("Connection::BeginTrans");
        refuseEndedTransaction("Connection::BeginTrans");
        const std::string name = "tx" + std::to_string(session_->nextId());
        const bool begins = sqlite3_get_autocommit(session_->handle()) != 0;
        execute("SAVEPOINT \"" + name + "\"");
        levels_.push_back(name);
        if (begins) beganTransaction_ = name;
        return transactionLevel();
    } catch (const DbError& e) {
        fail(e);
    }
}

void Connection::commitTrans()
{
    try {
        requireOpen("Connection::CommitTrans");
        if (levels_.empty())
            throw DbError(kErrIllegalOperation, "No transaction is active.", "Connection::CommitTrans");
        if (sqlite3_get_autocommit(session_->handle())) {
            // The engine already rolled the whole transaction back (disk full, I/O error).
            endLevels();
            throw DbError(kErrEngine, "The transaction was rolled back after an earlier error.",
                          "Connection::CommitTrans");
        }
        const std::string name = levels_.back();
        const bool began = name == beganTransaction_;
        popLevel();
        // A level that fails to commit is rolled back, never left open.
        detail::releaseSavepoint(session_->handle(), name, began, "Connection::CommitTrans");
    } catch (const DbError& e) {
        if (isOpen() && sqlite3_get_autocommit(session_->handle())) endLevels();
        fail(e);
    }
}

void Connection::rollbackTrans()
{
    try {
        requireOpen("Connection::RollbackTrans");
        if (levels_.empty())
            throw DbError(kErrIllegalOperation, "No transaction is active.", "Connection::RollbackTrans");
        const std::string name = levels_.back();
        const bool began = name == beganTransaction_;
        popLevel();
        detail::rollbackSavepoint(session_->handle(), name, began, "Connection::RollbackTrans");
        if (sqlite3_get_autocommit(session_->handle())) endLevels();
    } catch (const DbError& e) {
        if (isOpen() && sqlite3_get_autocommit(session_->handle())) endLevels();
        fail(e);
    }
}

void Connection::refuseEndedTransaction(const char* source) const
{
    if (!levels_.empty() && sqlite3_get_autocommit(session_->handle()))
        throw DbError(kErrEngine, "The transaction was rolled back after an earlier error.", source);
}

void Connection::popLevel()
{
    if (levels_.back() == beganTransaction_) beganTransaction_.clear();
    levels_.pop_back();
}

void Connection::endLevels()
{
    levels_.clear();
    beganTransaction_.clear();
}

std::int64_t Connection::execute(std::string_view sql, std::span<const Value> parameters)
{
    try {
        requireOpen("Connection::Execute");
        refuseEndedTransaction("Connection::Execute");
        sqlite3* db = session_->handle();
        detail::Statement stmt(db, sql, "Connection::Execute");
        stmt.bindAll(parameters);
        stmt.run();
        return sqlite3_changes64(db);
    } catch (const DbError& e) {
        fail(e);
    }
}

void Connection::executeScript(const std::string& script)
{
    try {
        requireOpen("Connection::Execute");
        refuseEndedTransaction("Connection::Execute");
        char* message = nullptr;
        const int rc = sqlite3_exec(session_->handle(), script.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            throw DbError(kErrEngine, text, "Connection::Execute", sqlite3_extended_errcode(session_->handle()));
        }
    } catch (const DbError& e) {
        fail(e);
    }
}

std::filesystem::path partialBackupPath(const std::filesystem::path& target) { return target.string() + ".partial"; }

void Connection::backupTo(const std::filesystem::path& target, const std::filesystem::path& partial)
{
    try {
        requireOpen("Connection::Backup");
        if (const DWORD fault =
                platform::sys::InjectedFileFault(platform::sys::FileOperation::Copy, path_.string(), target.string())) {
            Error e{kErrEngine, SQLITE_IOERR, platform::sys::Win32ErrorText(fault), "Connection::Backup"};
            e.systemError = fault;
            throw DbError(e);
        }
        const std::filesystem::path temp = partial.empty() ? partialBackupPath(target) : partial;
        // The copy and the journal the engine keeps beside it while it
        // writes: left by a run that was cut off, or by a failed run whose
        // engine could not remove its journal. Removed with the copy.
        const auto removeTemp = [&temp] {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            for (const std::filesystem::path& companion : companionFiles(temp))
                std::filesystem::remove(companion, ignored);
        };
        removeTemp();
        // Made here: the engine, refused a new file, opens it read-only and
        // tells only that it is not there, never that the medium is
        // write-protected or full.
        if (const DWORD error = platform::sys::CreateNewFile(temp.string())) {
            Error e{kErrEngine, SQLITE_CANTOPEN,
                    "Could not make '" + temp.string() + "': " + platform::sys::Win32ErrorText(error),
                    "Connection::Backup"};
            e.systemError = error;
            throw DbError(e);
        }
        sqlite3* dest = nullptr;
        int rc = sqlite3_open_v2(temp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Opened read-only, it would fail at its first write and tell no cause.
        if (rc == SQLITE_OK && sqlite3_db_readonly(dest, "main") == 1) rc = SQLITE_READONLY;
        if (rc == SQLITE_OK) rc = detail::makeCommitsLast(dest);
        auto abandon = [&](int code) {
            Error e{kErrEngine, code, std::string(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(code)),
                    "Connection::Backup"};
            // What the file system refused (a full disk, a folder without write access), for callers that tell them apart.
            if (dest) e.systemError = platform::sys::Win32ErrorFromErrno(sqlite3_system_errno(dest));
            const int primary = code & 0xFF;
            if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)
                if (const DWORD why = WhyNotWritable(temp)) e.systemError = why;
            sqlite3_close(dest);
            removeTemp();
            throw DbError(e);
        };
        if (rc == SQLITE_OK) rc = detail::registerCollation(dest);
        if (rc != SQLITE_OK) abandon(rc);
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", session_->handle(), "main");
        if (!backup) abandon(sqlite3_extended_errcode(dest));
        rc = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) abandon(rc);
        if (finish != SQLITE_OK) abandon(finish);
        // Read while the hold was this process's from before to after: no
        // other workstation wrote the file meanwhile, so the copy is one
        // state of it. Otherwise it is no copy at all.
        if (!session_->mayTouch()) abandon(detail::GuardedFiles::kRefused);
        if (sqlite3_close(dest) != SQLITE_OK) abandon(SQLITE_IOERR);
        dest = nullptr;
        // Moved as a database: no journal or log of the file it replaces stays under its name.
        if (const DWORD error = moveDatabaseFile(temp, target, true)) {
            Error e{kErrEngine, 0,
                    std::string("Could not move the backup into place: ") + platform::sys::Win32ErrorText(error),
                    "Connection::Backup"};
            e.systemError = error;
            removeTemp();
            throw DbError(e);
        }
    } catch (const DbError& e) {
        fail(e);
    }
}

} // namespace platform::db
