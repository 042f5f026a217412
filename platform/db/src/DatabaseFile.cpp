#include "platform/db/DatabaseFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/db/Connection.h"
#include "platform/db/src/Session.h"
#include "platform/sys/Files.h"

namespace platform::db {

namespace {

// How long another program's read or write is waited for: an ordinary one
// ends well within it.
constexpr int kHoldWaitMs = 2000;

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

} // namespace

HeldDatabaseFile::HeldDatabaseFile(const std::filesystem::path& database)
{
    const auto fail = [&](int rc, std::string text, DWORD systemError) {
        Error e{kErrEngine, rc, std::move(text) + " ('" + database.string() + "')", "HeldDatabaseFile"};
        e.systemError = systemError;
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(e);
    };
    const auto engineFailure = [&](int rc) {
        const int err = db_ ? sqlite3_system_errno(db_) : 0;
        std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (isBusy(rc)) fail(rc, "The database is held by another program: " + text, ERROR_SHARING_VIOLATION);
        fail(rc, text, err ? platform::sys::Win32ErrorFromErrno(err) : 0);
    };
    struct stat st {};
    if (::stat(database.c_str(), &st) != 0) {
        const int err = errno;
        fail(SQLITE_CANTOPEN, std::string("Could not find the database: ") + std::strerror(err),
             platform::sys::Win32ErrorFromErrno(err));
    }
    int rc = sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) engineFailure(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kHoldWaitMs);
    // The first read puts back a hot journal and finds a write-ahead log;
    // leaving the log needs every other program's handle gone (the engine
    // refuses at once otherwise) and folds it into the file.
    std::string mode;
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(
            db_, "PRAGMA journal_mode = DELETE",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &mode, nullptr);
    if (rc == SQLITE_OK && mode != "delete")
        fail(SQLITE_BUSY, "The database's write-ahead log is held by another program", ERROR_SHARING_VIOLATION);
    // No other program reads or writes while this lock lasts.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) engineFailure(rc);
    // A log still there is another program's; a journal or index left now
    // belongs to no one.
    for (const std::filesystem::path& companion : companionFiles(database)) {
        const bool log = companion.string().ends_with("-wal");
        if (log && ::access(companion.c_str(), F_OK) == 0)
            fail(SQLITE_BUSY, "The database's write-ahead log is held by another program", ERROR_SHARING_VIOLATION);
        if (!log && ::unlink(companion.c_str()) != 0 && errno != ENOENT) {
            const int err = errno;
            fail(SQLITE_IOERR, "Could not remove '" + companion.string() + "': " + std::strerror(err),
                 platform::sys::Win32ErrorFromErrno(err));
        }
    }
}

HeldDatabaseFile::~HeldDatabaseFile()
{
    if (!db_) return;
    // Nothing was written: ending the transaction only lets the lock go.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

DWORD moveDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replaceExisting)
{
    try {
        const HeldDatabaseFile moved(from);
        std::optional<HeldDatabaseFile> replaced;
        struct stat st {};
        if (replaceExisting && ::stat(to.c_str(), &st) == 0) {
            try {
                replaced.emplace(to);
            } catch (const DbError& e) {
                if ((e.nativeError() & 0xff) != SQLITE_NOTADB) throw;
            }
        }
        if (!replaced)
            for (const std::filesystem::path& companion : companionFiles(to))
                if (::access(companion.c_str(), F_OK) == 0) return ERROR_ALREADY_EXISTS;
        return platform::sys::MoveFile(from.string(), to.string(), replaceExisting);
    } catch (const DbError& e) {
        return e.systemError() ? e.systemError() : ERROR_GEN_FAILURE;
    }
}

} // namespace platform::db
