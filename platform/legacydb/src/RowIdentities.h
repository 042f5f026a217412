#pragma once
// The columns that identify a row of each of the older program's tables, as
// the older program relies on them (a repeated identity is a key
// violation). A table not listed here takes the primary key of its file.
#include <string>
#include <vector>

namespace platform::legacydb {

// The identity columns of `table` (its name without folder or ".DB", any
// case); empty when the table is not one of the older program's.
std::vector<std::string> RowIdentity(const std::string& table);

} // namespace platform::legacydb
