/*
 * Turns one record at a time into a row of a history table, converting the values before a
 * statement runs. Both writers build the row in field map order through a shared helper that logs
 * a refused column. They answer S_OK only when a row was written or changed.
 */
#include "HistoryTables.h"

#include "LegacyValues.h"

namespace JXComObj {

using platform::legacydb::Row;

namespace {

bool Values(const char* operation, const std::vector<FieldMap>& map, const void* record, Row& values)
{
    std::string bad;
    if (RecordValues(record, map, values, bad)) return true;
    LogDiagnostic(std::string(operation) + ": the value for column " + bad + " is refused (no date or time, or too long).");
    return false;
}

} // namespace

HRESULT InsertHistoryRow(CComLorantDB& db, const char* operation, const std::string& table,
                         const std::vector<FieldMap>& map, const void* record)
{
    Row values;
    if (!db.IsOpen() || !Values(operation, map, record, values)) return S_FALSE;
    std::size_t written = 0;
    if (!db.Record(db.Database()->InsertBlock(table, ColumnsOf(map), {values}, written))) return S_FALSE;
    // A duplicate key does not fail the call, so only the count shows that no row went in.
    if (written != 1) {
        LogDiagnostic(std::string(operation) + ": a row with that key exists; nothing is written.");
        return S_FALSE;
    }
    return S_OK;
}

HRESULT UpdateHistoryRow(CComLorantDB& db, const char* operation, const std::string& table,
                         const std::vector<FieldMap>& map, const void* record, const std::vector<std::size_t>& set,
                         const std::string& where, const Row& whereValues)
{
    Row all;
    // The whole map is converted, so a refused value stops the update even when its column is not
    // in `set`.
    if (!Values(operation, map, record, all)) return S_FALSE;
    Row values;
    std::string assignments;
    for (const std::size_t i : set) {
        assignments += (assignments.empty() ? "\"" : ", \"") + std::string(map[i].column) + "\" = ?";
        values.push_back(all[i]);
    }
    // The places are filled in order of appearance, so the SET values must precede those of WHERE:
    // two set columns and one key give three values, the key last.
    values.insert(values.end(), whereValues.begin(), whereValues.end());
    long long changed = 0;
    if (!db.ExecuteSql("UPDATE {0} SET " + assignments + " WHERE " + where, {table}, values, &changed)) return S_FALSE;
    if (changed == 0) {
        LogDiagnostic(std::string(operation) + ": no row has the entry's identity.");
        return S_FALSE;
    }
    return S_OK;
}

bool HistoryDate(const char* operation, const char* date, FieldValue& value)
{
    if (DateValue(date, value)) return true;
    LogDiagnostic(std::string(operation) + ": the date is refused.");
    return false;
}

} // namespace JXComObj
