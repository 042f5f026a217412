#pragma once
// The columns of every table of the older program's database, one script
// per table, columns in the older program's order, with its row identity
// (UNIQUE); and the Paradox table each script describes: dates and times
// as date and time fields, whole numbers long, numbers number, comments,
// note texts and report texts memo fields, other texts alpha fields.
#include <string>
#include <vector>

#include "platform/legacydb/ParadoxFile.h"

namespace legacy::testing {

struct TableSchema {
    const char* name;
    bool shared; // in the data folder; otherwise in each database folder
    const char* script;
};

const std::vector<TableSchema>& LegacyTableSchemas();
// The schema of one table (null when unknown).
const TableSchema* FindTableSchema(const std::string& name);
// The empty Paradox table of a schema (code page 1252, level 7).
platform::legacydb::ParadoxTable ParadoxShape(const TableSchema& schema);

} // namespace legacy::testing
