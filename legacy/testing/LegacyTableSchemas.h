#pragma once
// The schema script of every table of the older program's database, one per
// table, columns in the older program's order, with a UNIQUE key on each
// row identity. Dates are "YYYY-MM-DD" texts, times "HH:MM:SS" texts.
#include <string>
#include <vector>

namespace legacy::testing {

struct TableSchema {
    const char* name;
    bool shared; // in the data folder; otherwise in each database folder
    const char* script;
};

const std::vector<TableSchema>& LegacyTableSchemas();
// The schema of one table (null when unknown).
const TableSchema* FindTableSchema(const std::string& name);

} // namespace legacy::testing
