#pragma once
// Every row of every table of a database as one text: table by table in name
// order, row by row in key (rowid) order, each value as text. Compared
// before and after an operation that must store nothing.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <memory>
#include <string>
#include <vector>

namespace beacon_testing {

inline std::string DatabaseSnapshot(const std::shared_ptr<platform::db::Connection>& database)
{
    std::string all;
    auto each = [&database](const std::string& sql, auto&& row) {
        auto set = platform::db::Recordset::create();
        set->open(sql, database, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text);
        for (; !set->eof(); set->moveNext()) row(*set);
    };
    std::vector<std::string> tables;
    each("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
         [&](platform::db::Recordset& set) { tables.push_back(set.value(0).toText()); });
    for (const std::string& table : tables) {
        // Table names such as "Group" are keywords: always quoted.
        each("SELECT * FROM \"" + table + "\" ORDER BY rowid", [&](platform::db::Recordset& set) {
            all += table;
            for (int i = 0; i < set.fieldCount(); ++i) all += "|" + set.value(i).toText();
            all += "\n";
        });
    }
    return all;
}

} // namespace beacon_testing
