#pragma once
// Reading a set's rows from the database and writing single rows back.
#include <span>
#include <string_view>
#include <vector>

#include "platform/db/RecordBinding.h"
#include "platform/db/src/RowStore.h"
#include "platform/db/src/Session.h"

namespace platform::db::detail {

// Fills `store` (fields and rows) from a table or statement; a table of a
// store that reads no rows (opened for adding) gives its fields alone.
// Returns false when the statement returned no rows at all (it was run,
// nothing to show).
bool readRows(RowStore& store, sqlite3* db, std::string_view source, CommandType commandType,
              std::span<const Value> parameters);

// The fields of a statement's columns from `first` on: names and the types
// their declarations give (untyped columns stay Empty until a row settles them).
void describeColumns(const Statement& stmt, int first, std::vector<FieldInfo>& fields);
// Reads the current row's columns from `first` on into `row` (one value per
// field); an untyped field takes the kind of the first value read into it.
void readRow(const Statement& stmt, int first, std::span<FieldInfo> fields, Value* row);

// As readRow, from one row's cells as the engine gave them (`texts` holds
// the text of each Other cell).
void readCells(const RecordBinding::RawCell* cells, const std::string_view* texts, std::span<FieldInfo> fields,
               Value* row);

// A value checked and converted for a field (type, defined size, range).
Value coerceForField(const FieldInfo& field, Value v);

// Writes against the store's table; each raises DbError on failure.
// An insert returns the new row id and fills `into` with the row as stored:
// the key the database gave it, defaults for fields left empty and values as
// the columns keep them. The row is read again only when it may differ from
// what was written.
std::int64_t insertRow(const RowStore& store, sqlite3* db, const Value* values, Value* into);
// Optimistic writes: `stored` is the row as the set last read or wrote it.
// An update writes the fields where `values` differ from `stored` and a
// delete removes the row, each only while the table row still holds `stored`
// in those fields (every updatable field, for a delete), compared NULL-safely
// and texts exactly. A row changed or deleted meanwhile raises an update
// conflict naming the table and row, and nothing is written.
void updateRow(const RowStore& store, sqlite3* db, std::int64_t rowid, const Value* values, const Value* stored);
void deleteRow(const RowStore& store, sqlite3* db, std::int64_t rowid, const Value* stored);
// The conflict of a write to a row that no longer holds what was read:
// names the table and row, changed (`stillThere`) or deleted.
DbError updateConflict(const RowStore& store, std::int64_t rowid, bool stillThere, const char* source);
// Reads one table row again.
void rereadRow(const RowStore& store, sqlite3* db, std::int64_t rowid, Value* into);

} // namespace platform::db::detail
