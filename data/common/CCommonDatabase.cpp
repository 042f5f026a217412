/*
 * Keeps one broker and up to two database connections, one per cursor location, in a single
 * module-wide state, and builds transactions, recordsets and forward reads on them. The access key
 * has to be set before connecting, because it is handed to the broker when a connection is
 * requested. Connecting and transactions report failure by HRESULT and a log entry, while opening
 * and reading sets raise DbError instead. Only starting a transaction connects on demand; the
 * other operations need a connection made earlier. Two logging callbacks are also lent to the
 * shared database layer and withdrawn when this module goes away.
 */
#include "data/common/CCommonDatabase.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "VelDBAccess/VelDBAccess.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/ReadForward.h"
#include "platform/db/RefusalLog.h"
#include "platform/db/UnsyncedCommits.h"

namespace {

// The position is the index GetTableName takes, so reordering changes what callers get. Too many
// entries fail to compile, but too few leave null pointers at the end, which GetTableName would
// pass to strlen.
constexpr const char* kTableNames[CCommonDatabase::kTableCount] = {
    "BASAL_PROFILE",
    "BASAL_PROFILE_SEGMENTS",
    "CUSTOM_TIP_MESSAGES",
    "CUSTOM_UNIT",
    "DATABASE_INFO",
    "DEFAULT_CATEGORY",
    "DIARY_DATA",
    "DISPLAY_UNIT",
    "METER_LANGUAGE",
    "METER_OPTIONS",
    "METER_TIP_MESSAGES",
    "MY_ORVIA",
    "PARAMETER_DATA",
    "PATIENT",
    "PATIENT_EVENTS",
    "PATIENT_INSULINS",
    "PATIENT_METER",
    "PATIENT_PHYSICIAN",
    "PHYSICIAN",
    "PUMP",
    "PUMP_DATA",
    "REGIMEN",
    "REMINDER",
    "REPORT",
    "SYS_CONFIG",
    "TARGETS",
    "TIME_BLOCKS",
    "WORKDAYS",
};

struct LayerState {
    // Zero means no key has been set yet, since SetAccessKey refuses that value.
    DWORD key = 0;
    platform::com::ComPtr<VELDBACCESSLib::IConnections> broker;
    // Indexed directly by the cursor location, so a cursor must be range-checked before it is used
    // here.
    platform::com::ComPtr<platform::db::IDbConnection> connections[2]; // client-side, server-side
};

LayerState& state()
{
    // Built on the first call and shared by all callers in this module.
    static LayerState s;
    return s;
}

// The layer's connection of a cursor location; raises when there is none.
std::shared_ptr<platform::db::Connection> RequireConnection(int cursor)
{
    // Only looks the connection up and never creates one, so CreateConnection or BeginTran must
    // have succeeded for this cursor before.
    auto connection = CCommonDatabase::Connection(cursor);
    if (!connection)
        throw platform::db::DbError(platform::db::kErrNoConnection, "The data store has no database connection.",
                                    "OpenRecordset");
    return connection;
}

// A new set in `recordset`, opened by `open` on the layer's connection of
// the cursor kind with the lock the kind gives; a client-side set detached.
template <class Open>
void OpenSet(std::shared_ptr<platform::db::Recordset>& recordset, bool writable, int cursor, Open open)
{
    // The caller's pointer is replaced before the connection is checked. If that check or the open
    // raises, the caller is left with a new, unopened set and no longer holds the former one.
    recordset = platform::db::Recordset::create();
    const bool serverSide = cursor == CCommonDatabase::kServerSide;
    auto connection = RequireConnection(serverSide ? CCommonDatabase::kServerSide : CCommonDatabase::kClientSide);
    // A writable client-side set gets the batch lock because it is cut off from its connection
    // below and its edits have to be held locally; a writable server-side set stays connected and
    // locks record by record.
    const platform::db::LockType lock =
        !writable ? platform::db::LockType::ReadOnly
                  : (cursor == CCommonDatabase::kClientSide ? platform::db::LockType::BatchOptimistic
                                                            : platform::db::LockType::Optimistic);
    open(*recordset, connection, lock);
    // Client-side sets live on their own, so they can be handed to other modules.
    if (!serverSide && recordset->isOpen()) recordset->setActiveConnection(nullptr);
}

HRESULT reportTransactionError(const char* name, HRESULT code, const char* context, HRESULT result)
{
    // The database's own code goes to the log, while the caller gets the fixed result for the
    // failed operation, whether or not the logging worked.
    CCommonDatabase::ReportAdoError(name, code, context);
    return result;
}

// A commit that is done although the sync of its folder failed: stored, and logged.
void logUnsyncedCommit(const platform::db::Error& note)
{
    // Shares its entry name with a failed commit in CommitTran; the source and description in the
    // context tell the two apart.
    CCommonDatabase::ReportAdoError("E_ADO_COMMIT_TRAN_ERROR", note.code,
                                    ("in " + note.source + " - " + note.description).c_str());
}

// A step refused because the database file could not be proven the one in
// use: its cause and the file, logged.
void logRefusal(const platform::db::Error& refusal)
{
    CCommonDatabase::ReportAdoError("E_ADO_DATABASE_NOT_PROVEN", refusal.code,
                                    ("in " + refusal.source + " - " + refusal.description).c_str());
}

// This module's logs are taken back when the module is unloaded: the
// database layer, shared by every module, never calls into one that is gone.
template <class Log>
void takeBack(Log (*set)(Log), Log own)
{
    // The setter hands back the log it replaces, so installing null reveals whose log was active.
    // If another module had installed its own since, that one is put back.
    const Log before = set(nullptr);
    if (before != own) set(before);
}
// A static object whose destructor does the work, so the callbacks are withdrawn at module unload
// without anyone having to call a shutdown method.
struct LayerLogsGuard {
    ~LayerLogsGuard()
    {
        takeBack(&platform::db::setUnsyncedCommitLog, &logUnsyncedCommit);
        takeBack(&platform::db::setRefusalLog, &logRefusal);
    }
} layerLogsGuard;

} // namespace

HRESULT CCommonDatabase::SetAccessKey(DWORD key)
{
    // A refused zero leaves an earlier key in place.
    if (key == 0) return E_FAIL;
    state().key = key;
    return S_OK;
}

DWORD CCommonDatabase::AccessKey() { return state().key; }

HRESULT CCommonDatabase::CreateConnection(int cursor)
{
    // Installed before anything can fail, and again on each call, so problems met while connecting
    // are already logged.
    platform::db::setUnsyncedCommitLog(&logUnsyncedCommit);
    platform::db::setRefusalLog(&logRefusal);
    if (cursor != kClientSide && cursor != kServerSide) {
        ReportAdoError("E_ADO_COULD_NOT_CONNECT", E_ADO_COULD_NOT_CONNECT,
                       "CCommonDatabase::CreateConnection() - Invalid cursor location.");
        return E_ADO_COULD_NOT_CONNECT;
    }
    LayerState& s = state();
    HRESULT hr = S_OK;
    // The broker is created once and reused for both cursor locations until ReleaseConnections
    // drops it. If creation fails, hr skips the request below and ends in the shared error branch.
    if (!s.broker)
        hr = CoCreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess, nullptr, CLSCTX_ALL,
                              VELDBACCESSLib::IConnections::Iid, s.broker.ReleaseAndGetVoidAddress());
    IUnknown* lent = nullptr;
    if (SUCCEEDED(hr))
        hr = s.broker->GetConnection(s.key, static_cast<VELDBACCESSLib::_E_DB_CONN_CURSOR_LOCN>(cursor), &lent);
    if (FAILED(hr)) {
        ReportAdoError("E_ADO_COULD_NOT_CONNECT", hr,
                       "CCommonDatabase::CreateConnection() - Unable to get database connection.");
        return E_ADO_COULD_NOT_CONNECT;
    }
    // The broker lends its pointer; this query takes the layer's own reference.
    platform::com::ComPtr<platform::db::IDbConnection> own;
    // E_NOINTERFACE, also used when the broker lends a null pointer, is not treated as a failure:
    // the slot is then left empty and S_OK returned. Callers must therefore still check
    // Connection() after a success, as BeginTran does.
    hr = lent ? lent->QueryInterface(own.ReleaseAndGetAddressOf()) : E_NOINTERFACE;
    if (FAILED(hr) && hr != E_NOINTERFACE) {
        ReportAdoError("E_ADO_COULD_NOT_CONNECT", hr,
                       "CCommonDatabase::CreateConnection() - Unable to get database connection.");
        return E_ADO_COULD_NOT_CONNECT;
    }
    // Reached only on success, so a failed attempt leaves the former connection of this cursor
    // untouched.
    s.connections[cursor] = own;
    return S_OK;
}

std::shared_ptr<platform::db::Connection> CCommonDatabase::Connection(int cursor)
{
    if (cursor != kClientSide && cursor != kServerSide) return nullptr;
    auto& held = state().connections[cursor];
    return held ? held->GetConnection() : nullptr;
}

HRESULT CCommonDatabase::BeginTran(int cursor, long* nestingLevel)
{
    // A transaction may be the first use of a cursor location, so the connection is made here if
    // needed.
    if (!Connection(cursor)) {
        const HRESULT hr = CreateConnection(cursor);
        if (FAILED(hr)) return hr;
    }
    auto connection = Connection(cursor);
    if (!connection)
        return reportTransactionError("E_ADO_BEGIN_TRAN_ERROR", E_POINTER, "in CCommonDatabase::BeginTran()",
                                      E_ADO_BEGIN_TRAN_ERROR);
    try {
        const long level = connection->beginTrans();
        // The level is optional and written only when the transaction has begun.
        if (nestingLevel) *nestingLevel = level;
        return S_OK;
    } catch (const platform::db::DbError& e) {
        return reportTransactionError("E_ADO_BEGIN_TRAN_ERROR", e.code(), "in CCommonDatabase::BeginTran()",
                                      E_ADO_BEGIN_TRAN_ERROR);
    }
}

HRESULT CCommonDatabase::CommitTran(int cursor)
{
    auto connection = Connection(cursor);
    try {
        // Does not connect on demand, since a new connection would have no transaction to commit.
        // Throwing here sends a missing connection down the same logging path as a failed commit.
        if (!connection) throw platform::db::DbError(E_POINTER, "No connection.");
        connection->commitTrans();
        return S_OK;
    } catch (const platform::db::DbError& e) {
        return reportTransactionError("E_ADO_COMMIT_TRAN_ERROR", e.code(), "in CCommonDatabase::CommitTran()",
                                      E_ADO_COMMIT_TRAN_ERROR);
    }
}

HRESULT CCommonDatabase::RollbackTran(int cursor)
{
    auto connection = Connection(cursor);
    try {
        // As in CommitTran, a missing connection is logged as E_POINTER and returned as the
        // rollback error.
        if (!connection) throw platform::db::DbError(E_POINTER, "No connection.");
        connection->rollbackTrans();
        return S_OK;
    } catch (const platform::db::DbError& e) {
        return reportTransactionError("E_ADO_ROLLBACK_TRAN_ERROR", e.code(), "in CCommonDatabase::RollbackTran()",
                                      E_ADO_ROLLBACK_TRAN_ERROR);
    }
}

void CCommonDatabase::OpenRecordset(std::shared_ptr<platform::db::Recordset>& recordset, std::string_view source,
                                    bool text, bool writable, int cursor,
                                    std::span<const platform::db::Value> parameters)
{
    OpenSet(recordset, writable, cursor, [&](platform::db::Recordset& set, const auto& connection, auto lock) {
        set.open(source, connection, platform::db::CursorType::Static, lock,
                 text ? platform::db::CommandType::Text : platform::db::CommandType::Table, parameters);
    });
}

void CCommonDatabase::OpenTableForAdding(std::shared_ptr<platform::db::Recordset>& recordset, std::string_view table,
                                         int cursor)
{
    // Always opened as writable, so the lock is BatchOptimistic for a client-side set and
    // Optimistic for a server-side one.
    OpenSet(recordset, true, cursor, [&](platform::db::Recordset& set, const auto& connection, auto lock) {
        set.openForAdding(table, connection, lock);
    });
}

void CCommonDatabase::ReadForward(std::string_view sql, std::span<const platform::db::Value> parameters,
                                  const platform::db::RecordBinding& binding, const std::function<bool()>& row)
{
    // Forward reads always use the server-side connection and raise kErrNoConnection without it.
    // The temporary shared pointer keeps the connection alive until the read returns.
    platform::db::readForward(*RequireConnection(kServerSide), sql, parameters, binding, row);
}

void CCommonDatabase::ReadForwardColumns(std::string_view columns, std::string_view from,
                                         std::span<const platform::db::Value> parameters,
                                         const platform::db::RecordBinding& binding, const std::function<bool()>& row)
{
    platform::db::readForwardColumns(*RequireConnection(kServerSide), columns, from, parameters, binding, row);
}

bool CCommonDatabase::ReadForwardColumnsAtOnce(std::string_view columns, std::span<const std::string> froms,
                                               std::span<const std::vector<platform::db::Value>> parameters,
                                               std::span<const platform::db::RecordBinding> bindings,
                                               std::span<const std::function<bool()>> rows)
{
    return platform::db::readForwardColumnsAtOnce(*RequireConnection(kServerSide), columns, froms, parameters, bindings,
                                                  rows);
}

void CCommonDatabase::CloseRecordset(const std::shared_ptr<platform::db::Recordset>& recordset) noexcept
{
    // Null and already closed sets are accepted, so cleanup code can call this unconditionally.
    // The caller keeps its pointer.
    if (recordset && recordset->isOpen()) recordset->close();
}

int CCommonDatabase::GetTableName(int index, char* buffer, std::size_t size)
{
    if (index < 0 || index >= kTableCount || !buffer) return 0;
    const std::size_t length = std::strlen(kTableNames[index]);
    // Room for the terminating zero is required: "PUMP" has length 4 and needs a size of at least
    // 5. With size 4 the result is 0 and the buffer stays unchanged.
    if (length >= size) return 0;
    std::memcpy(buffer, kTableNames[index], length + 1);
    return static_cast<int>(length);
}

HRESULT CCommonDatabase::ReportAdoError(const char* name, HRESULT code, const char* context)
{
    try {
        // The longest prefix is 22 characters plus the terminator, so it fits. E_POINTER, for
        // example, gives "ADO error 0x80004003, " followed by the context.
        char prefix[40];
        std::snprintf(prefix, sizeof prefix, "ADO error 0x%X, ", static_cast<unsigned>(code));
        const std::string message = std::string(prefix) + (context ? context : "");
        WriteErrorLog(name, message.c_str()); // a failure of the log itself is not reported further
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Does nothing and always succeeds.
HRESULT CCommonDatabase::RefreshReadCache() { return S_OK; }

void CCommonDatabase::ReleaseConnections()
{
    LayerState& s = state();
    // The connections go before the broker that lent them. The key is kept, so CreateConnection
    // can connect again without another SetAccessKey.
    s.connections[0] = nullptr;
    s.connections[1] = nullptr;
    s.broker = nullptr;
}
