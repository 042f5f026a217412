#pragma once
// A database file moved or replaced by name, as a restore and its revert
// do. The database is its file and the files the engine keeps beside it
// (companionFiles): a journal or write-ahead log left under a name belongs
// to whatever file takes that name next, and the engine would write its
// pages over that file. So a file is moved only while it stands alone.
#include <filesystem>

#include "platform/sys/WinError.h"

struct sqlite3;

namespace platform::db {

// A database file held by this process alone. Taking it proves, with the
// engine's own locks (which are per process), that no other program holds
// the file: a read, a write or a write-ahead log kept open. The engine
// puts back a transaction that a killed writer left in a hot journal and
// folds a write-ahead log into the file; what remains of its companion
// files then belongs to nothing and is removed. While held, the file
// stands alone, and other programs wait for it or are refused. Every
// connection of this process on the file must be closed before.
class HeldDatabaseFile {
public:
    // Throws DbError: with systemError ERROR_SHARING_VIOLATION while another
    // program holds the file (after a short wait for it), the mapped file
    // error when the file cannot be opened, the engine's code otherwise.
    explicit HeldDatabaseFile(const std::filesystem::path& database);
    ~HeldDatabaseFile();
    HeldDatabaseFile(const HeldDatabaseFile&) = delete;
    HeldDatabaseFile& operator=(const HeldDatabaseFile&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// Moves a database file (platform::sys::MoveFile, its errors and injected
// faults) while it and the database file it replaces are held
// (HeldDatabaseFile), so that no journal or log stays behind under either
// name and none is found under `to` for the moved file. A file at `to` that
// is no database is replaced as a plain file. ERROR_SHARING_VIOLATION while
// another program holds either file; ERROR_ALREADY_EXISTS when a journal or
// log lies under `to` without its database, and nothing is moved.
DWORD moveDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replaceExisting);

} // namespace platform::db
