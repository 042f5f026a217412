#include "platform/db/ReadForward.h"

#include <string>
#include <vector>

#include "platform/db/src/RowIo.h"

namespace platform::db {

namespace {

// The current row's cells as the engine holds them, without conversion.
void readRawCells(const detail::Statement& stmt, std::vector<RecordBinding::RawCell>& cells)
{
    using Type = RecordBinding::RawCell::Type;
    // One turn of the connection's lock for the row; reading a number from a
    // cell takes none.
    sqlite3_mutex* mutex = sqlite3_db_mutex(sqlite3_db_handle(stmt.get()));
    sqlite3_mutex_enter(mutex);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        sqlite3_value* value = sqlite3_column_value(stmt.get(), static_cast<int>(i));
        RecordBinding::RawCell& cell = cells[i];
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL: cell.type = Type::Null; break;
        case SQLITE_INTEGER: cell.type = Type::Whole, cell.whole = sqlite3_value_int64(value); break;
        case SQLITE_FLOAT: cell.type = Type::Real, cell.real = sqlite3_value_double(value); break;
        default: cell.type = Type::Other; break;
        }
    }
    sqlite3_mutex_leave(mutex);
}

} // namespace

void readForward(Connection& connection, std::string_view sql, std::span<const Value> parameters,
                 const RecordBinding& binding, const std::function<bool()>& row)
{
    if (!connection.isOpen()) throw DbError(kErrNoConnection, "The connection is not open.", "Recordset::Open");
    try {
        detail::Statement stmt(connection.session()->handle(), sql, "Recordset::Open");
        stmt.bindAll(parameters);
        std::vector<FieldInfo> fields;
        detail::describeColumns(stmt, 0, fields);
        if (binding.maxOrdinal() > static_cast<int>(fields.size()))
            throw DbError(kErrItemNotFound,
                          "The binding names a column beyond the record set's " + std::to_string(fields.size()) + ".",
                          "Recordset::Bind");
        // One row of raw cells and one of values, used again for each row read.
        std::vector<RecordBinding::RawCell> cells(fields.size());
        std::vector<Value> values(fields.size());
        while (stmt.step()) {
            // Plain numbers go straight into the buffer; anything else takes a
            // record set's way through values, with its conversions and errors.
            readRawCells(stmt, cells);
            if (!binding.fillRaw(cells.data(), fields)) {
                detail::readRow(stmt, 0, fields, values.data());
                binding.fill(values.data(), fields);
            }
            if (!row()) break;
        }
    } catch (const DbError& e) {
        connection.fail(e);
    }
}

} // namespace platform::db
