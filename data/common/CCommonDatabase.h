#pragma once
// The common database layer of a data store: the access key, the two
// connections borrowed from the access broker, the transaction of a patient
// save, record sets opened in the store's few fixed ways, the table names,
// and the error-log line of database errors. All of it is module-wide: each
// store module that links this library has its own key and connections,
// shared by every object of that module.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/WinTypes.h"

class CCommonDatabase {
public:
    // Cursor kinds: 0 client-side, 1 server-side; record sets also know 2
    // (client-side, detached, optimistic).
    enum { kClientSide = 0, kServerSide = 1, kClientSideOptimistic = 2 };

    // Indices of the 28 tables (GetTableName).
    enum TableIndex {
        BASAL_PROFILE,
        BASAL_PROFILE_SEGMENTS,
        CUSTOM_TIP_MESSAGES,
        CUSTOM_UNIT,
        DATABASE_INFO,
        DEFAULT_CATEGORY,
        DIARY_DATA,
        DISPLAY_UNIT,
        METER_LANGUAGE,
        METER_OPTIONS,
        METER_TIP_MESSAGES,
        MY_ORVIA,
        PARAMETER_DATA,
        PATIENT,
        PATIENT_EVENTS,
        PATIENT_INSULINS,
        PATIENT_METER,
        PATIENT_PHYSICIAN,
        PHYSICIAN,
        PUMP,
        PUMP_DATA,
        REGIMEN,
        REMINDER,
        REPORT,
        SYS_CONFIG,
        TARGETS,
        TIME_BLOCKS,
        WORKDAYS,
        kTableCount
    };

    // Keeps the access key; 0 gives E_FAIL and keeps the old one.
    static HRESULT SetAccessKey(DWORD key);
    static DWORD AccessKey();

    // Borrows the broker's connection of that cursor kind and keeps a
    // reference of its own. E_ADO_COULD_NOT_CONNECT (logged) for another
    // kind or when the broker refuses (wrong key, not open). A failure keeps
    // the connection held before.
    static HRESULT CreateConnection(int cursor);
    // The connection held for a cursor kind, or null.
    static std::shared_ptr<platform::db::Connection> Connection(int cursor);

    // The transaction of a save. BeginTran creates the connection when
    // missing; Commit and Rollback need it. Failures are logged and give
    // E_ADO_BEGIN_TRAN_ERROR, E_ADO_COMMIT_TRAN_ERROR, E_ADO_ROLLBACK_TRAN_ERROR.
    // A commit whose change is in although the sync of its folder failed is
    // done (platform/db/UnsyncedCommits.h): the failed sync is logged
    // (E_ADO_COMMIT_TRAN_ERROR), for a commit of every kind once the first
    // connection is made, and S_OK returned.
    static HRESULT BeginTran(int cursor, long* nestingLevel);
    static HRESULT CommitTran(int cursor);
    static HRESULT RollbackTran(int cursor);

    // Opens `recordset` (a new set replaces whatever it held) on `source`: SQL
    // text with bound parameters when `text`, else a table name. Cursor 1 is
    // server-side and stays attached; 0 and 2 are client-side and detached
    // once read. Writable sets lock batch-optimistic for 0 and optimistic
    // otherwise; read-only sets are read-only. Database errors raise
    // platform::db::DbError to the caller.
    static void OpenRecordset(std::shared_ptr<platform::db::Recordset>& recordset, std::string_view source, bool text,
                              bool writable, int cursor, std::span<const platform::db::Value> parameters = {});
    static void OpenRecordset(std::shared_ptr<platform::db::Recordset>& recordset, std::string_view source, bool text,
                              bool writable, int cursor, std::initializer_list<platform::db::Value> parameters)
    {
        OpenRecordset(recordset, source, text, writable, cursor,
                      std::span<const platform::db::Value>(parameters.begin(), parameters.size()));
    }
    // Opens `recordset` on the table `table` to add rows to it
    // (platform::db::Recordset::openForAdding): the set reads none of the
    // rows stored. Cursors and locks as OpenRecordset's for a writable set.
    static void OpenTableForAdding(std::shared_ptr<platform::db::Recordset>& recordset, std::string_view table,
                                   int cursor);
    // Reads the rows of a statement once, front to back, through the
    // server-side connection without keeping them (platform::db::readForward):
    // `row` sees the binding's buffer filled with each row and returns false
    // to stop. Database errors raise platform::db::DbError, as OpenRecordset.
    static void ReadForward(std::string_view sql, std::span<const platform::db::Value> parameters,
                            const platform::db::RecordBinding& binding, const std::function<bool()>& row);
    // As ReadForward for "SELECT <columns> <from>", the engine handing each
    // row's cells over in one piece (platform::db::readForwardColumns).
    static void ReadForwardColumns(std::string_view columns, std::string_view from,
                                   std::span<const platform::db::Value> parameters,
                                   const platform::db::RecordBinding& binding, const std::function<bool()>& row);
    // As ReadForwardColumns for several statements at once, each on a
    // thread and a handle of its own (platform::db::readForwardColumnsAtOnce):
    // false when that cannot be had, the parts' rows then to be thrown away.
    static bool ReadForwardColumnsAtOnce(std::string_view columns, std::span<const std::string> froms,
                                         std::span<const std::vector<platform::db::Value>> parameters,
                                         std::span<const platform::db::RecordBinding> bindings,
                                         std::span<const std::function<bool()>> rows);
    // Closes an open set; never fails.
    static void CloseRecordset(const std::shared_ptr<platform::db::Recordset>& recordset) noexcept;

    // Copies the table's name into `buffer` and returns its length; 0 (buffer
    // untouched) for an unknown index or a name that does not fit.
    static int GetTableName(int index, char* buffer, std::size_t size);

    // One error-log line: `name` as the code text, "ADO error 0x%X, " and the context.
    static HRESULT ReportAdoError(const char* name, HRESULT code, const char* context);

    // Makes rows written through the server-side connection visible to
    // client-side reads. Both connections share one engine session, so they
    // already are; kept for the callers that ask after saving imported data.
    static HRESULT RefreshReadCache();

    // Drops the connections and the broker (as at module unload).
    static void ReleaseConnections();
};
