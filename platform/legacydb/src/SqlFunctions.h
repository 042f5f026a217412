#pragma once
// What every connection of the legacy engine registers: the collation
// UNICODE_NOCASE and FOLD(text), Unicode case folding for comparisons
// without regard to case beyond ASCII.
struct sqlite3;

namespace platform::legacydb {

int RegisterSqlFunctions(sqlite3* handle);

} // namespace platform::legacydb
