#include "platform/db/ReadForward.h"

#include <string>
#include <vector>

#include "platform/db/src/RowIo.h"

namespace platform::db {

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
        // One row of values, used again for each row read.
        std::vector<Value> values(fields.size());
        while (stmt.step()) {
            detail::readRow(stmt, 0, fields, values.data());
            binding.fill(values.data(), fields);
            if (!row()) break;
        }
    } catch (const DbError& e) {
        connection.fail(e);
    }
}

} // namespace platform::db
