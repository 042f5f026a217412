#pragma once
// Every field of every row of a set, in the set's order, as one text a row
// ("1|40000.5|NULL|note"): sets compared row for row and field for field.
#include <string>
#include <vector>

#include "platform/db/Recordset.h"

namespace platform::db::testing {

inline std::vector<std::string> RowTexts(Recordset& rs)
{
    std::vector<std::string> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        std::string row;
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const Value& v = rs.value(f);
            row += (f ? "|" : "") + (v.isNull() ? std::string("NULL") : v.toText());
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace platform::db::testing
