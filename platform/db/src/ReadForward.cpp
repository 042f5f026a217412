#include "platform/db/ReadForward.h"

#include <string>
#include <vector>

#include "platform/db/src/RowCells.h"
#include "platform/db/src/RowIo.h"

namespace platform::db {

namespace {

// The current row's cells as the engine holds them, without conversion.
void readRawCells(const detail::Statement& stmt, std::vector<RecordBinding::RawCell>& cells)
{
    // One turn of the connection's lock for the row; reading a number from a
    // cell takes none.
    sqlite3_mutex* mutex = sqlite3_db_mutex(sqlite3_db_handle(stmt.get()));
    sqlite3_mutex_enter(mutex);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = detail::rawCell(sqlite3_column_value(stmt.get(), static_cast<int>(i)));
    sqlite3_mutex_leave(mutex);
}

void checkBinding(const RecordBinding& binding, const std::vector<FieldInfo>& fields)
{
    if (binding.maxOrdinal() > static_cast<int>(fields.size()))
        throw DbError(kErrItemNotFound,
                      "The binding names a column beyond the record set's " + std::to_string(fields.size()) + ".",
                      "Recordset::Bind");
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
        checkBinding(binding, fields);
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

void readForwardColumns(Connection& connection, std::string_view columns, std::string_view from,
                        std::span<const Value> parameters, const RecordBinding& binding,
                        const std::function<bool()>& row)
{
    if (!connection.isOpen()) throw DbError(kErrNoConnection, "The connection is not open.", "Recordset::Open");
    try {
        sqlite3* db = connection.session()->handle();
        const std::string select = "SELECT " + std::string(columns) + " " + std::string(from);
        // The fields come from the statement as the caller wrote it; it is
        // prepared for them alone and never run.
        std::vector<FieldInfo> fields;
        {
            const detail::Statement described(db, select, "Recordset::Open");
            detail::describeColumns(described, 0, fields);
        }
        checkBinding(binding, fields);
        detail::Statement stmt(
            db, "SELECT " + std::string(detail::kRowCellsFunction) + "(" + std::string(columns) + ") " + std::string(from),
            "Recordset::Open");
        stmt.bindAll(parameters);
        std::vector<RecordBinding::RawCell> cells(fields.size());
        std::vector<std::string_view> texts(fields.size());
        std::vector<Value> values(fields.size());
        while (stmt.step()) {
            // One column call for the row: the blob stays the engine's until the next step.
            sqlite3_value* packed = sqlite3_column_value(stmt.get(), 0);
            const auto* bytes = static_cast<const char*>(sqlite3_value_blob(packed));
            const auto size = static_cast<std::size_t>(sqlite3_value_bytes(packed));
            if (!detail::unpackRowCells(std::string_view(bytes ? bytes : "", size), cells, texts))
                throw DbError(kErrEngine, "The engine gave a row of other cells than the statement's columns.",
                              "Recordset::MoveNext");
            if (!binding.fillRaw(cells.data(), fields)) {
                detail::readCells(cells.data(), texts.data(), fields, values.data());
                binding.fill(values.data(), fields);
            }
            if (!row()) break;
        }
    } catch (const DbError& e) {
        connection.fail(e);
    }
}

} // namespace platform::db
