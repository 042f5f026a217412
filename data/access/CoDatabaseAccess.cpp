#include "CoDatabaseAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "VelDBAccess/DatabaseRegistry.h"
#include "VelUtilities/Registration.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/DatabaseCheck.h"
#include "data/common/DatabaseSchema.h"
#include "platform/com/ComPtr.h"
#include "platform/com/SystemMessages.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/ShareRetry.h"
#include "platform/registry/Registry.h"

using namespace VELDBACCESSLib;

namespace {

constexpr const char* kConnectionPrefix = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";

// The broker's state, one per process. The two data connection objects stay
// for the life of the module and are reused by a later Open.
struct BrokerState {
    std::shared_ptr<platform::db::Connection> lock;
    platform::com::ComPtr<platform::db::IDbConnection> connections[2]; // client-side, server-side
    DWORD key = 0;
};

BrokerState& state()
{
    static BrokerState s;
    return s;
}

const char* sideName(int cursor) { return cursor == CLIENT_SIDE_CURSOR ? "client-side" : "server-side"; }

std::string hexCode(HRESULT code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lx", static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
    return buf;
}

// The line with a code's standard text: the system's text for the code, or
// the description the database layer gave.
void logCodeText(HRESULT code, const std::string& description = {})
{
    std::string text = description;
    if (text.empty())
        text = platform::com::SystemMessageTable().FindMessage(static_cast<std::uint32_t>(code)).value_or("");
    WriteErrorLog(hexCode(code).c_str(), text.c_str());
}

void logCode(HRESULT code, const std::string& context) { LogError(code, context.c_str(), nullptr); }

// Creates a connection object; false (and nothing made) when memory runs out.
bool createConnection(std::shared_ptr<platform::db::Connection>& out)
{
    try {
        out = platform::db::Connection::create();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void logNoLongerHeld(const platform::db::DatabaseHold& hold)
{
    WriteErrorLog("E_DBA_DATABASE_ACCESS_DENIED",
                  ("CoDatabaseAccess: The database is no longer held by this program: the record of its hold '" +
                   hold.recordPath().string() + "' was removed or replaced, or cannot be read now.")
                      .c_str());
}

} // namespace

HRESULT CoDatabaseAccess::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
}

HRESULT CoDatabaseAccess::GetDatabasePath(int kind, std::string& path)
{
    path.clear();
    if (kind != kDatabasePath && kind != kLockPath) return E_DBA_INVALID_ARG;
    try {
        HKEY key = nullptr;
        LONG err = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDatabaseKey, 0, KEY_READ, &key);
        if (err == ERROR_SUCCESS) {
            BYTE buffer[256] = {};
            DWORD size = sizeof buffer;
            DWORD type = 0;
            err = RegQueryValueEx(key, kind == kDatabasePath ? kDatabasePathValue : kLockPathValue, nullptr, &type,
                                  buffer, &size);
            RegCloseKey(key);
            if (err == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) err = ERROR_INVALID_DATA;
            if (err == ERROR_SUCCESS)
                path.assign(reinterpret_cast<const char*>(buffer),
                            strnlen(reinterpret_cast<const char*>(buffer), size));
        }
        if (err != ERROR_SUCCESS) {
            path.clear();
            WriteErrorLog("E_DBA_REGISTRY_ERR", "Registry error in CoDatabaseAccess::GetDatabasePath().");
            return E_DBA_REGISTRY_ERR;
        }
        return S_OK;
    } catch (...) {
        path.clear();
        WriteErrorLog("E_DBA_REGISTRY_ERR", "Exception caught in CoDatabaseAccess::GetDatabasePath().");
        return E_DBA_REGISTRY_ERR;
    }
}

// The text the connection is known by in the error log. The connection itself
// is opened by path; this text is never parsed.
HRESULT CoDatabaseAccess::BuildConnectionString(int kind, std::string& text)
{
    try {
        std::string path;
        const HRESULT hr = GetDatabasePath(kind, path);
        if (FAILED(hr)) return hr;
        text = kConnectionPrefix + path;
        return S_OK;
    } catch (...) {
        WriteErrorLog("E_DBA_PROGRAM_ERROR", "CoDatabaseAccess: Unable to get database path from Registry.");
        return E_DBA_PROGRAM_ERR;
    }
}

HRESULT CoDatabaseAccess::CheckLockFile()
{
    std::string lockPath;
    HRESULT hr = GetDatabasePath(kLockPath, lockPath);
    if (FAILED(hr)) return hr;
    struct stat st {};
    if (::stat(lockPath.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            WriteErrorLog("E_DBA_LOCK_FILE_MISSING", "CoDatabaseAccess: User lock file - is missing.");
        } else if (err == EACCES || err == EPERM) {
            WriteErrorLog("E_DBA_LOCK_FILE_MISSING", "CoDatabaseAccess: User lock file - no access to file.");
        } else {
            const std::string text = "CoDatabaseAccess: User lock file - error " + std::to_string(err);
            WriteErrorLog("E_DBA_LOCK_FILE_MISSING", text.c_str());
        }
        logCode(E_DBA_LOCK_FILE_MISSING, lockPath);
        return E_DBA_LOCK_FILE_MISSING;
    }
    return S_OK;
}

HRESULT CoDatabaseAccess::CheckDataFile()
{
    struct stat st {};
    std::string dataPath;
    const HRESULT hr = GetDatabasePath(kDatabasePath, dataPath);
    if (FAILED(hr)) return hr;
    // Writable: the file is there, not marked read-only (no write bit for
    // anyone, which holds for every user, as a read-only attribute does) and
    // the process may write it.
    int err = 0;
    if (::stat(dataPath.c_str(), &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        err = EACCES;
    } else if (::access(dataPath.c_str(), W_OK) != 0) {
        err = errno;
    }
    if (err == 0) return S_OK;
    HRESULT code = E_DBA_DATA_FILE_MISSING;
    if (err == ENOENT || err == ENOTDIR) {
        WriteErrorLog("E_DBA_DATA_FILE_MISSING", "CoDatabaseAccess: Database file is missing.");
    } else if (err == EACCES || err == EPERM || err == EROFS) {
        code = E_DBA_DATA_FILE_WRITE_PROTECTED;
        WriteErrorLog("E_DBA_DATA_FILE_MISSING", "CoDatabaseAccess: Database file is write protected.");
    } else {
        const std::string text = "CoDatabaseAccess: Database file - error " + std::to_string(err);
        WriteErrorLog("E_DBA_DATA_FILE_MISSING", text.c_str());
    }
    logCode(code, dataPath);
    return code;
}

HRESULT CoDatabaseAccess::LockDatabaseAccess()
{
    std::string connectionString;
    HRESULT hr = BuildConnectionString(kLockPath, connectionString);
    if (FAILED(hr)) return hr;
    BrokerState& s = state();
    if (!s.lock && !createConnection(s.lock)) {
        logCode(E_OUTOFMEMORY,
                "CoDatabaseAccess::LockDatabaseAccess(): CreateInstance for the database Connection failed.");
        logCodeText(E_OUTOFMEMORY);
        return E_DBA_PROGRAM_ERR;
    }
    try {
        s.lock->setCursorLocation(platform::db::CursorLocation::Server);
        s.lock->setMode(platform::db::ConnectMode::ShareExclusive);
        s.lock->open(connectionString.substr(std::string(kConnectionPrefix).size()));
        if (const auto& hold = s.lock->hold(); hold && !hold->settled().empty())
            WriteErrorLog("HOLD SETTLED", ("CoDatabaseAccess: " + hold->settled() + ".").c_str());
        return S_OK;
    } catch (const platform::db::DbError& e) {
        WriteErrorLog("E_DBA_DATABASE_ACCESS_DENIED",
                      "CoDatabaseAccess::LockDatabaseAccess(): Unable to open connection.");
        logCode(e.code(), connectionString);
        logCodeText(e.code(), e.what());
        return E_DBA_DATABASE_ACCESS_DENIED;
    }
}

HRESULT CoDatabaseAccess::OpenDataConnection(int cursor)
{
    if (cursor != CLIENT_SIDE_CURSOR && cursor != SERVER_SIDE_CURSOR) return E_DBA_INVALID_ARG;
    std::string connectionString;
    HRESULT hr = BuildConnectionString(kDatabasePath, connectionString);
    if (FAILED(hr)) return hr;
    BrokerState& s = state();
    const std::string side = sideName(cursor);
    HRESULT failure = S_OK;
    std::string failureText;
    auto& object = s.connections[cursor];
    if (!object) {
        std::shared_ptr<platform::db::Connection> connection;
        hr = createConnection(connection)
                 ? platform::db::createConnectionObject(connection, object.ReleaseAndGetAddressOf())
                 : E_OUTOFMEMORY;
        if (FAILED(hr)) {
            logCode(hr, "CreateInstance " + side + " Connection failed.");
            failure = hr;
        }
    }
    if (SUCCEEDED(failure)) {
        try {
            auto connection = object->GetConnection();
            connection->setCursorLocation(cursor == CLIENT_SIDE_CURSOR ? platform::db::CursorLocation::Client
                                                                       : platform::db::CursorLocation::Server);
            connection->guardWrites(nullptr); // an earlier open's hold; this one's is given once open (OpenUnderHold)
            connection->open(connectionString.substr(std::string(kConnectionPrefix).size()));
            return S_OK;
        } catch (const platform::db::DbError& e) {
            logCode(e.code(), "Open " + side + " Connection failed.");
            failure = e.code();
            failureText = e.what();
        }
    }
    const std::string text = "CoDatabaseAccess: Unable to create " + side + " cursor connection.";
    WriteErrorLog("E_ADO_COULD_NOT_CONNECT", text.c_str());
    WriteErrorLog("E_ADO_COULD_NOT_CONNECT", connectionString.c_str());
    logCodeText(failure, failureText);
    return E_ADO_COULD_NOT_CONNECT;
}

HRESULT CoDatabaseAccess::CheckDatabaseContent()
{
    std::string dataPath;
    HRESULT hr = GetDatabasePath(kDatabasePath, dataPath);
    if (FAILED(hr)) return hr;
    auto connection = state().connections[SERVER_SIDE_CURSOR]->GetConnection();
    std::string fault;
    try {
        fault = DatabaseCheck::ForeignFault(*connection);
    } catch (const platform::db::DbError& e) {
        fault = e.what();
    }
    std::string text;
    if (!fault.empty()) {
        text = "CoDatabaseAccess: Database file is no database of this program - " + fault + ".";
    } else {
        // A database of an earlier schema version (an old copy put in place
        // by hand, or the database of the version before an update) is
        // brought up to date, so that it compares and sorts names like a new
        // one; each script applies whole or not at all. Indexes built in the
        // order of another ICU release are rebuilt. A full disk is told as
        // such: the start after space was freed goes on where this one ended.
        try {
            bool compactionDue = false;
            if (DatabaseSchema::version(*connection) < DatabaseSchema::latestVersion())
                compactionDue = DatabaseSchema::applyScripts(*connection);
            if (const auto before = DatabaseSchema::refreshCollation(*connection); before && !before->empty()) {
                const std::string rebuilt = "CoDatabaseAccess: Text order of collator version " + *before +
                                            " is not that of " + platform::db::noCaseCollationVersion() +
                                            " - indexes rebuilt.";
                WriteErrorLog("REINDEX", rebuilt.c_str());
            }
            // Last, as it only gives back pages: the database is whole and up
            // to date without it, so one that fails (a disk without room for
            // a second copy of the file) is logged and the start goes on.
            if (compactionDue) {
                try {
                    DatabaseSchema::compact(*connection);
                } catch (const platform::db::DbError& e) {
                    const std::string notCompacted =
                        std::string("CoDatabaseAccess: Database file brought up to date but not compacted - ") +
                        e.what() + ".";
                    WriteErrorLog("COMPACT", notCompacted.c_str());
                }
            }
            return S_OK;
        } catch (const platform::db::DbError& e) {
            text = std::string("CoDatabaseAccess: Database file could not be brought up to date - ") + e.what();
            if (platform::db::isDiskFull(e)) {
                constexpr HRESULT diskFull = HRESULT_FROM_WIN32(ERROR_DISK_FULL);
                WriteErrorLog("ERROR_DISK_FULL", (text + ".").c_str());
                logCode(diskFull, dataPath);
                return diskFull;
            }
        }
    }
    WriteErrorLog("E_ADO_COULD_NOT_CONNECT", text.c_str());
    logCode(E_ADO_COULD_NOT_CONNECT, dataPath);
    return E_ADO_COULD_NOT_CONNECT;
}

HRESULT CoDatabaseAccess::SettleReplacement()
{
    std::string dataPath;
    if (FAILED(GetDatabasePath(kDatabasePath, dataPath))) return S_OK; // told by the check that follows
    const platform::db::SettledReplacement settled = platform::db::settleDatabaseReplacement(dataPath);
    if (!settled.found) return S_OK;
    if (!settled.error || settled.inPlace) {
        // A copy or marker that cannot be removed yet goes at a later open.
        WriteErrorLog(settled.error ? "RESTORE LEFT" : settled.restored ? "RESTORE DONE" : "RESTORE UNDONE",
                      ("CoDatabaseAccess: " + settled.text + ".").c_str());
        return S_OK;
    }
    // The file in the database's place may be the copy of a restore that is
    // to be undone: it is not opened, or what is saved in it would go when
    // the restore is undone later. Held by another program, it is in use;
    // with neither the database nor the kept one there, the database is
    // missing; a file step that failed otherwise (an I/O error, a full disk,
    // a refused access) is told by its cause: the marker and every file stay,
    // and the next start tries again.
    HRESULT code = HRESULT_FROM_WIN32(settled.error);
    std::string name = hexCode(code);
    if (settled.error == ERROR_SHARING_VIOLATION) {
        code = E_DBA_DATABASE_ACCESS_DENIED;
        name = "E_DBA_DATABASE_ACCESS_DENIED";
    } else if (settled.error == ERROR_FILE_NOT_FOUND || settled.error == ERROR_PATH_NOT_FOUND) {
        code = E_DBA_DATA_FILE_MISSING;
        name = "E_DBA_DATA_FILE_MISSING";
    }
    WriteErrorLog(name.c_str(), ("CoDatabaseAccess: " + settled.text + ".").c_str());
    logCode(code, dataPath);
    return code;
}

HRESULT CoDatabaseAccess::OpenUnderHold()
{
    HRESULT hr = CheckDataFile();
    if (SUCCEEDED(hr)) hr = OpenDataConnection(CLIENT_SIDE_CURSOR);
    if (SUCCEEDED(hr)) hr = OpenDataConnection(SERVER_SIDE_CURSOR);
    if (SUCCEEDED(hr)) hr = CheckDatabaseContent();
    if (FAILED(hr)) return hr;
    // From here what the connections read or write reaches the file only
    // while the hold is still this process's. The open itself runs right
    // after the hold was taken or found still held: its own statements do
    // not ask the record again.
    BrokerState& s = state();
    for (auto& object : s.connections) object->GetConnection()->guardWrites(s.lock ? s.lock->hold() : nullptr);
    return S_OK;
}

HRESULT CoDatabaseAccess::Open(DWORD* pdwAccessKey)
{
    if (!pdwAccessKey) return E_DBA_INVALID_ARG;
    *pdwAccessKey = 0;
    BrokerState& s = state();
    if (s.key != 0) {
        WriteErrorLog("E_DBA_DATABASE_ACCESS_DENIED", "CoDatabaseAccess::Open - Database access key already exists");
        return E_DBA_DATABASE_ACCESS_DENIED;
    }
    // The hold comes first: nothing in the data folder is read, settled or
    // written before it, so a start refused because another holds the
    // database leaves the folder as it found it. Under a hold kept across a
    // replacement the step that keeps it settles its own marker; the
    // database is opened as that step left it.
    const bool kept = HoldKept();
    HRESULT hr = kept ? KeptHoldStillHeld() : CheckLockFile();
    if (SUCCEEDED(hr) && !kept) hr = LockDatabaseAccess();
    if (SUCCEEDED(hr) && !kept) hr = SettleReplacement();
    if (SUCCEEDED(hr)) hr = OpenUnderHold();
    // The step that kept the hold has made its change, and the database it
    // left is the one in use: a call on the share that failed (the record of
    // the hold or the database not read, a share that dropped and
    // reconnects) is tried again over a few seconds before the open is told
    // failed, as long as the hold is still kept.
    if (FAILED(hr) && kept && HoldKept()) {
        logCode(hr, "CoDatabaseAccess::Open - failed, tried again");
        platform::db::tryAgainWhileShareReconnects([&] {
            CloseDataConnection(CLIENT_SIDE_CURSOR);
            CloseDataConnection(SERVER_SIDE_CURSOR);
            hr = KeptHoldStillHeld();
            if (SUCCEEDED(hr)) hr = OpenUnderHold();
            return SUCCEEDED(hr) || !HoldKept();
        });
    }
    if (FAILED(hr)) {
        // Nothing a failed Open took stays open, whichever step failed: the
        // connections go, and the lock too unless it was kept for the step
        // that replaces the database, which decides about it.
        CloseDataConnection(CLIENT_SIDE_CURSOR);
        CloseDataConnection(SERVER_SIDE_CURSOR);
        if (!kept) ReleaseDatabaseLock();
        logCode(hr, "CoDatabaseAccess::Open - failed");
        logCodeText(hr);
        return hr;
    }
    // A fresh key at each open, never 0, kept only in memory.
    std::mt19937 random(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                        std::random_device{}());
    DWORD key = 0;
    while (key == 0) key = static_cast<DWORD>(random());
    s.key = key;
    *pdwAccessKey = key;
    return S_OK;
}

bool CoDatabaseAccess::HoldKept()
{
    const BrokerState& s = state();
    return s.key == 0 && s.lock && s.lock->isOpen();
}

HRESULT CoDatabaseAccess::KeptHoldStillHeld()
{
    const auto& hold = state().lock->hold();
    if (!hold || hold->stillOurs()) return S_OK;
    logNoLongerHeld(*hold);
    // Lost for good, there is nothing left to keep; a record that cannot be
    // read now keeps the hold for the next try.
    if (hold->lost()) ReleaseDatabaseLock();
    return E_DBA_DATABASE_ACCESS_DENIED;
}

HRESULT CoDatabaseAccess::CloseKeepingHold(DWORD dwAccessKey)
{
    return CloseWithKey(dwAccessKey, false, "CoDatabaseAccess::CloseKeepingHold - failed");
}

HRESULT CoDatabaseAccess::Hold()
{
    if (state().key != 0) {
        // Open: whether its hold is still this program's, asked of the record.
        const auto& hold = state().lock ? state().lock->hold() : nullptr;
        if (!hold || hold->stillOurs()) return S_OK;
        logNoLongerHeld(*hold);
        return E_DBA_DATABASE_ACCESS_DENIED;
    }
    if (HoldKept()) return KeptHoldStillHeld();
    HRESULT hr = CheckLockFile();
    if (SUCCEEDED(hr)) hr = LockDatabaseAccess();
    return hr;
}

HRESULT CoDatabaseAccess::LetGo()
{
    if (!HoldKept()) return S_FALSE;
    return ReleaseDatabaseLock();
}

HRESULT CoDatabaseAccess::CloseDataConnection(int cursor)
{
    auto& object = state().connections[cursor];
    if (!object) return S_OK;
    auto connection = object->GetConnection();
    try {
        if (connection->isOpen()) connection->close();
        return S_OK;
    } catch (const platform::db::DbError& e) {
        const std::string text =
            std::string("CoDatabaseAccess: Unable to close ") + sideName(cursor) + " cursor connection.";
        WriteErrorLog("E_ADO_UNKNOWN_ERR", text.c_str());
        logCodeText(e.code(), e.what());
        return E_ADO_UNKNOWN_ERR;
    }
}

HRESULT CoDatabaseAccess::ReleaseDatabaseLock()
{
    BrokerState& s = state();
    if (!s.lock) return S_OK;
    try {
        // A share that stayed down through the release's tries keeps the record: told here, for the clinic.
        const auto hold = s.lock->hold();
        if (s.lock->isOpen()) s.lock->close();
        if (const std::string left = hold ? hold->leftInPlace() : std::string(); !left.empty())
            WriteErrorLog("HOLD NOT LET GO", ("CoDatabaseAccess: " + left + ".").c_str());
        s.lock.reset();
        return S_OK;
    } catch (const platform::db::DbError& e) {
        WriteErrorLog("E_ADO_UNKNOWN_ERR", "CoDatabaseAccess::ReleaseDatabaseLock(): Caught exception.");
        logCodeText(e.code(), e.what());
        return E_ADO_UNKNOWN_ERR;
    }
}

HRESULT CoDatabaseAccess::Close(DWORD dwAccessKey)
{
    return CloseWithKey(dwAccessKey, true, "CoDatabaseAccess::Close - failed");
}

HRESULT CoDatabaseAccess::CloseWithKey(DWORD key, bool letGo, const char* failed)
{
    BrokerState& s = state();
    if (s.key == 0 || key != s.key) return E_DBA_INVALID_ARG;
    HRESULT hr = CloseDataConnection(CLIENT_SIDE_CURSOR);
    if (SUCCEEDED(hr)) hr = CloseDataConnection(SERVER_SIDE_CURSOR);
    if (SUCCEEDED(hr) && letGo) hr = ReleaseDatabaseLock();
    if (FAILED(hr)) {
        logCode(hr, failed);
        logCodeText(hr);
        return hr;
    }
    s.key = 0;
    return S_OK;
}

HRESULT CoDatabaseAccess::GetConnection(DWORD dwAccessKey, _E_DB_CONN_CURSOR_LOCN eCursorLocn,
                                        IUnknown** p_ConnectionPtr)
{
    try {
        if (!p_ConnectionPtr) return E_DBA_INVALID_ARG;
        BrokerState& s = state();
        if (s.key == 0 || dwAccessKey != s.key) {
            WriteErrorLog("E_DBA_DATABASE_ACCESS_DENIED",
                          "CoDatabaseAccess::GetConnection - Database key not initialize or does not match");
            return E_DBA_DATABASE_ACCESS_DENIED;
        }
        *p_ConnectionPtr = nullptr;
        if (eCursorLocn != CLIENT_SIDE_CURSOR && eCursorLocn != SERVER_SIDE_CURSOR) {
            WriteErrorLog("E_DBA_INVALID_ARG", "CoDatabaseAccess::GetConnection(): Invalid cursor location argument.");
            return E_DBA_INVALID_ARG;
        }
        auto& object = s.connections[eCursorLocn];
        if (!object) return E_DBA_PROGRAM_ERR;
        // Lent, not given: the caller takes a reference of its own when it keeps it.
        *p_ConnectionPtr = object.Get();
        return S_OK;
    } catch (...) {
        WriteErrorLog("E_ADO_UNKNOWN_ERR", "CoDatabaseAccess::GetConnection(): Exception caught.");
        return E_ADO_UNKNOWN_ERR;
    }
}

HRESULT CoDatabaseAccess::GetDatabasePath(DWORD, BSTR* pPath)
{
    if (!pPath) return E_DBA_INVALID_ARG;
    *pPath = nullptr;
    try {
        std::string path;
        const HRESULT hr = GetDatabasePath(kDatabasePath, path);
        if (FAILED(hr)) return hr;
        *pPath = platform::com::AllocBstr(path);
        if (!*pPath) throw std::bad_alloc();
        return S_OK;
    } catch (...) {
        WriteErrorLog("E_DBA_PROGRAM_ERR", "CoDatabaseAccess::GetDatabasePath(): caught exception.");
        return E_DBA_PROGRAM_ERR;
    }
}
