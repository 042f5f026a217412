#pragma once
// The gateway's reads and writes of a patient's history tables, each row
// meeting its record through a field map: reading rows into records handed
// on in blocks, inserting one row (a row whose key exists is refused),
// updating and deleting rows by their identity.
#include <functional>
#include <string>
#include <vector>

#include "ComLorantDB.h"
#include "FieldMap.h"
#include "LegacyValues.h"

namespace JXComObj {

// Runs the query and hands its rows, read through `map` into copies of
// `blank`, to `add` in blocks of `block` rows (0: all in one block); no
// rows: `add` is not called.
template <class Record>
HRESULT ReadHistoryRows(CComLorantDB& db, const std::string& sql, const std::string& table,
                        const platform::legacydb::Row& values, const std::vector<FieldMap>& map, std::size_t block,
                        const Record& blank, const std::function<void(Record*, INT)>& add);

// Inserts the record's row; S_FALSE when a value is refused or the row's key exists.
HRESULT InsertHistoryRow(CComLorantDB& db, const char* operation, const std::string& table,
                         const std::vector<FieldMap>& map, const void* record);

// Sets the columns `set` (indexes into map) of the rows `where` names (its
// places filled by whereValues). S_FALSE when a value is refused, the
// statement fails, or no row matched.
HRESULT UpdateHistoryRow(CComLorantDB& db, const char* operation, const std::string& table,
                         const std::vector<FieldMap>& map, const void* record, const std::vector<std::size_t>& set,
                         const std::string& where, const platform::legacydb::Row& whereValues);

// A date argument as an engine value; false (logged) when it is not a date.
bool HistoryDate(const char* operation, const char* date, FieldValue& value);

} // namespace JXComObj

#include "HistoryTables.inl"
