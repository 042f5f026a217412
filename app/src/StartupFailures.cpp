#include "app/StartupFailures.h"

#include "VelDBAccess/DatabaseRegistry.h"
#include "VelDBAccess/VelDBAccess.h"
#include "app/CAppOrvia.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/DatabaseSchema.h"
#include "platform/com/SystemMessages.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Files.h"
#include "platform/sys/WinError.h"
#include "platform/registry/RegKey.h"

#include <cstdio>
#include <ctime>

std::string ComErrorText(HRESULT hr)
{
    if (auto text = platform::com::SystemMessageTable().FindMessage(static_cast<std::uint32_t>(hr))) {
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
        return *text;
    }
    const auto code = static_cast<std::uint32_t>(hr);
    char buffer[64];
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%u", code - 0x80040200u);
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0X", code);
    return buffer;
}

std::string RegisteredDatabasePath()
{
    std::string path;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, VELDBACCESSLib::kDatabaseKey,
                                         VELDBACCESSLib::kDatabasePathValue, path) != ERROR_SUCCESS)
        path.clear();
    return path;
}

namespace {

// Whether a cut restore's marker is still beside the database: the start's
// settling of it failed, since a settled one leaves none.
bool RestoreLeftUnsettled()
{
    const std::string database = RegisteredDatabasePath();
    return !database.empty() &&
           platform::sys::FileExists(platform::db::DatabaseReplacement::markerPath(database));
}

// A settling of a cut restore that failed on a file: the cause is told, and
// that the next start tries again (every file stays as it was).
S_STARTUP_MESSAGE RestoreNotSettled(HRESULT hr)
{
    LogError(hr, ComErrorText(hr).c_str(), nullptr);
    return {CAppOrvia::MSG_RESTORE_NOT_SETTLED, CAppOrvia::TYPE_ERROR_CONTINUE,
            {RegisteredDatabasePath(), ComErrorText(hr)}};
}

// Local time for a message: "2026-12-17 08:30".
std::string LocalTimeText(std::int64_t utcSeconds)
{
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm {};
    char text[32] = "?";
    if (::localtime_r(&t, &tm)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

// A database refused while no other start of this installation runs: why,
// as this start's claim found it (else as the record beside the lock file
// tells now): who holds it, or why that cannot be told; a disk without room
// for the record is a full disk. Another program of this workstation (or a
// holder gone meanwhile) gets the message of old.
S_STARTUP_MESSAGE HeldDatabaseMessage()
{
    const std::string database = RegisteredDatabasePath();
    std::string lock;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, VELDBACCESSLib::kDatabaseKey,
                                         VELDBACCESSLib::kLockPathValue, lock) != ERROR_SUCCESS || lock.empty())
        return {CAppOrvia::MSG_DATABASE_IN_USE, CAppOrvia::TYPE_WARNING_CONTINUE, {database}};
    using Holder = platform::db::DatabaseHold::Holder;
    const auto refused = platform::db::DatabaseHold::lastRefusal(lock);
    const platform::db::DatabaseHold::Finding found = refused ? *refused : platform::db::DatabaseHold::inspect(lock);
    if (found.diskFull() && found.holder != Holder::Unreadable) {
        LogError(HRESULT_FROM_WIN32(ERROR_DISK_FULL), ("The database's folder has no room for the record of its holder: " +
                                                       found.cause).c_str(), nullptr);
        return {CAppOrvia::MSG_DISK_FULL, CAppOrvia::TYPE_ERROR_CONTINUE_HELP};
    }
    switch (found.holder) {
    case Holder::AnotherWorkstation:
        return {CAppOrvia::MSG_DATABASE_HELD_ELSEWHERE, CAppOrvia::TYPE_WARNING_CONTINUE,
                {database, found.record.workstation, LocalTimeText(found.record.sinceUtc),
                 LocalTimeText(found.lastSignUtc), found.recordPath.string()}};
    case Holder::Unreadable:
        return {CAppOrvia::MSG_DATABASE_HOLDER_UNREADABLE, CAppOrvia::TYPE_WARNING_CONTINUE,
                {database, found.recordPath.string(), found.cause}};
    case Holder::CannotTell:
        return {CAppOrvia::MSG_DATABASE_HOLD_UNTOLD, CAppOrvia::TYPE_WARNING_CONTINUE, {database, found.cause}};
    case Holder::None:
    case Holder::ThisWorkstation: break;
    }
    return {CAppOrvia::MSG_DATABASE_IN_USE, CAppOrvia::TYPE_WARNING_CONTINUE, {database}};
}

// Whether the database file is one of a later version of this program: a
// database of this program (its DATABASE_INFO table there) whose schema
// version is above the newest this program knows. Read only; a file that
// cannot be read is none.
bool MadeByANewerVersion(const std::string& path)
{
    if (path.empty()) return false;
    try {
        const auto connection = platform::db::Connection::create();
        connection->setMode(platform::db::ConnectMode::Read);
        connection->open(path);
        const auto info = platform::db::Recordset::create();
        info->open("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'DATABASE_INFO' COLLATE NOCASE",
                   connection, platform::db::CursorType::ForwardOnly, platform::db::LockType::ReadOnly,
                   platform::db::CommandType::Text);
        const bool newer = !info->eof() && DatabaseSchema::version(*connection) > DatabaseSchema::latestVersion();
        info->close();
        connection->close();
        return newer;
    } catch (const platform::db::DbError&) {
        return false;
    }
}

} // namespace

S_STARTUP_MESSAGE ReportDatabaseFailure(HRESULT hr, const platform::locale::MessageTable* errorModule,
                                        bool anotherMayRun, DWORD cause)
{
    switch (hr) {
    case E_DBA_REGISTRY_ERR: return {CAppOrvia::MSG_DATABASE_ERROR_7, CAppOrvia::TYPE_ERROR_CONTINUE};
    case E_DBA_DATABASE_ACCESS_DENIED:
        WriteErrorLog("E_DBA_DATABASE_ACCESS_DENIED", ComErrorText(hr).c_str());
        if (anotherMayRun) return {CAppOrvia::MSG_ALREADY_RUNNING, CAppOrvia::TYPE_WARNING_CONTINUE};
        return HeldDatabaseMessage();
    case E_ADO_UNKNOWN_ERR: return {CAppOrvia::MSG_DATABASE_ERROR_5, CAppOrvia::TYPE_ERROR_CONTINUE};
    case E_DBA_LOCK_FILE_MISSING:
    case E_DBA_DATA_FILE_MISSING:
        LogError(hr, "Database initialization reported file missing in CAppOrvia::InitInstance", errorModule);
        return {CAppOrvia::MSG_STARTUP_FAILED, CAppOrvia::TYPE_ERROR_CONTINUE_HELP};
    case E_DBA_DATA_FILE_WRITE_PROTECTED: return {CAppOrvia::MSG_DATABASE_ERROR_C, CAppOrvia::TYPE_ERROR_CONTINUE};
    case HRESULT_FROM_WIN32(ERROR_DISK_FULL):
        if (RestoreLeftUnsettled()) return RestoreNotSettled(hr);
        // The database could not be brought up to date for want of room: the
        // same message as a start on a disk without room, not a damaged file.
        LogError(hr, ComErrorText(hr).c_str(), nullptr);
        return {CAppOrvia::MSG_DISK_FULL, CAppOrvia::TYPE_ERROR_CONTINUE_HELP};
    case E_ADO_COULD_NOT_CONNECT:
        // The broker has logged what is wrong with the file; the user learns
        // which file it is. A file another program locked (a shell or a
        // backup tool holding it exclusively past the open's wait) is intact:
        // told as in use, never as damaged, lest a good database be replaced
        // by an older backup.
        LogError(hr, ComErrorText(hr).c_str(), nullptr);
        if (cause == ERROR_SHARING_VIOLATION)
            return {CAppOrvia::MSG_DATABASE_IN_USE, CAppOrvia::TYPE_WARNING_CONTINUE, {RegisteredDatabasePath()}};
        if (cause == ERROR_DISK_FULL) return {CAppOrvia::MSG_DISK_FULL, CAppOrvia::TYPE_ERROR_CONTINUE_HELP};
        if (MadeByANewerVersion(RegisteredDatabasePath()))
            return {CAppOrvia::MSG_DATABASE_NEWER, CAppOrvia::TYPE_ERROR_CONTINUE, {RegisteredDatabasePath()}};
        return {CAppOrvia::MSG_DATABASE_DAMAGED, CAppOrvia::TYPE_ERROR_CONTINUE, {RegisteredDatabasePath()}};
    default:
        // The broker answers a system error only when its settling of a cut
        // restore failed on a file, or (a full disk) when the database could
        // not be brought up to date.
        if (HRESULT_FACILITY(hr) == FACILITY_WIN32 && FAILED(hr)) return RestoreNotSettled(hr);
        LogError(hr, ComErrorText(hr).c_str(), nullptr);
        return {CAppOrvia::MSG_UNEXPECTED_ERROR, CAppOrvia::TYPE_ERROR_CONTINUE};
    }
}
