#pragma once
// SQL on one Paradox table file for tests: the table is read into an SQLite
// database of its own under its name ("LOGBOOK"), the statement runs there,
// and a changing statement writes the table back with its description kept.
#include <string>
#include <vector>

namespace legacy::testing {

// Rows of a query, each field as text ("NULL" for blank); a failure is
// thrown as std::runtime_error. `name` names the table in the SQL when the
// file's own name is not the table's (a file about to replace it).
std::vector<std::vector<std::string>> QueryTableFile(const std::string& file, const std::string& sql,
                                                     const std::string& name = {});
// Runs statements on the table and writes it back.
void ExecTableFile(const std::string& file, const std::string& sql);

} // namespace legacy::testing
