#include "CDatabaseBackup.h"

#include <filesystem>

#include "FileErrors.h"
#include "SystemDatabase.h"
#include "platform/db/Connection.h"
#include "platform/sys/Files.h"

namespace OrviaData {

namespace {

constexpr const char* c_copyFailed = "Error in copying file in CDatabaseBackup::Backup()";

// The database itself as the target would put a copy in place of the file
// the open connections write to; it is refused as the platform refuses a
// copy onto a file in use.
bool IsTheDatabase(const std::string& database, const std::string& target)
{
    std::error_code ec;
    return std::filesystem::equivalent(database, target, ec);
}

} // namespace

HRESULT CDatabaseBackup::Backup(const std::string& target)
{
    std::string database;
    HRESULT hr = SystemDatabase::GetDatabasePath(database);
    if (FAILED(hr))
        return hr;
    if (DWORD error = platform::sys::CheckFile(database))
        return ReportFileError(error, FileFunction::CopyFile, c_copyFailed);
    if (IsTheDatabase(database, target))
        return ReportFileError(ERROR_SHARING_VIOLATION, FileFunction::CopyFile, c_copyFailed);
    try {
        // A reading connection of its own: the copy holds what is committed,
        // whatever the stores are in the middle of.
        auto connection = db::Connection::create();
        connection->setMode(db::ConnectMode::Read);
        connection->open(database);
        connection->backupTo(target);
        return S_OK;
    } catch (const db::DbError& e) {
        return ReportFileError(e.systemError() ? e.systemError() : ERROR_GEN_FAILURE, FileFunction::CopyFile,
                               c_copyFailed);
    }
}

} // namespace OrviaData
