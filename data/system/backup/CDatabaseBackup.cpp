#include "backup/CDatabaseBackup.h"

#include "backup/FileErrors.h"
#include "platform/db/Connection.h"
#include "platform/sys/Files.h"
#include "store/SystemDatabase.h"

namespace OrviaData {

namespace {

constexpr const char* c_copyFailed = "Error in copying file in CDatabaseBackup::Backup()";

// The database or its lock file as the target, under any spelling, would
// put a copy in place of a file the broker holds open: the database would
// lose what the connections write, and the lock would sit on a file no
// longer in the folder, letting a second process in. Both are refused as
// the platform refuses a copy onto a file in use.
bool IsInUse(const std::string& database, const std::string& lock, const std::string& target)
{
    return platform::sys::SameFile(database, target) || platform::sys::SameFile(lock, target);
}

} // namespace

HRESULT CDatabaseBackup::Backup(const std::string& target)
{
    std::string database;
    HRESULT hr = SystemDatabase::GetDatabasePath(database);
    if (FAILED(hr)) return hr;
    std::string lock;
    hr = SystemDatabase::GetLockPath(lock);
    if (FAILED(hr)) return hr;
    if (DWORD error = platform::sys::CheckFile(database))
        return ReportFileError(error, FileFunction::CopyFile, c_copyFailed);
    if (IsInUse(database, lock, target))
        return ReportFileError(ERROR_SHARING_VIOLATION, FileFunction::CopyFile, c_copyFailed);
    try {
        // A reading connection of its own: the copy holds what is committed,
        // whatever the stores are in the middle of.
        auto connection = platform::db::Connection::create();
        connection->setMode(platform::db::ConnectMode::Read);
        connection->open(database);
        connection->backupTo(target);
        return S_OK;
    } catch (const platform::db::DbError& e) {
        return ReportFileError(e.systemError() ? e.systemError() : ERROR_GEN_FAILURE, FileFunction::CopyFile,
                               c_copyFailed);
    }
}

} // namespace OrviaData
