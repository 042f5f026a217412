#include "data/common/DatabaseCheck.h"

#include <algorithm>
#include <vector>

#include "data/common/DatabaseSchema.h"
#include "platform/db/Recordset.h"

namespace {

// The rows of a statement, each as its values joined by blanks (NULL for no value).
std::vector<std::string> Rows(db::Connection& connection, const char* sql, std::initializer_list<db::Value> parameters = {})
{
    auto set = db::Recordset::create();
    set->open(sql, connection.shared_from_this(), db::CursorType::Static, db::LockType::ReadOnly,
              db::CommandType::Text, parameters);
    std::vector<std::string> rows;
    for (; !set->eof(); set->moveNext()) {
        std::string row;
        for (int i = 0; i < set->fieldCount(); ++i) {
            const db::Value value = set->value(i);
            row += (i ? " " : "") + (value.isNull() ? std::string("NULL") : value.toText());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::string DatabaseCheck::ForeignFault(db::Connection& connection)
{
    const int version = DatabaseSchema::version(connection);
    if (version < 1) return "the file holds no tables of this program";
    if (version > DatabaseSchema::latestVersion())
        return "the file's schema version " + std::to_string(version) + " is newer than this program's";
    const auto scripts = DatabaseSchema::scripts();
    if (std::none_of(scripts.begin(), scripts.end(), [&](const SchemaScript& s) { return s.version == version; }))
        return "the file's schema version " + std::to_string(version) + " is unknown to this program";
    if (Rows(connection, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
             {"DATABASE_INFO"})
            .empty())
        return "the table DATABASE_INFO is missing";
    if (Rows(connection, "SELECT 1 FROM DATABASE_INFO LIMIT 1").empty()) return "the table DATABASE_INFO holds no row";
    return {};
}
