#pragma once
// Checks the older program's four tables of an input folder before a
// conversion: each file is opened, SQLite's integrity check runs on it, and
// indexes are rebuilt when only they are reported damaged. Nothing is
// deleted and no other file of the folder is touched.
#include <string>
#include <vector>

namespace VelKjfConv {

struct TableProblem {
    std::string table;   // file name, "PATIENT.DB"
    int text = 0;        // 21: the table is damaged; 53: not a one-table file
    std::string message; // the first message of the check, for text 21
    bool operator==(const TableProblem&) const = default;
};

struct TableCheckResult {
    std::vector<std::string> checked;  // the tables present, in check order
    std::vector<std::string> repaired; // tables whose indexes were rebuilt
    std::vector<TableProblem> problems;
    bool Passed() const { return problems.empty(); }
};

// PATIENT.DB, LOGBOOK.DB, PAT_CA.DB and PAT_DC.DB of `folder`, names compared
// exactly (a "patient.db" is not checked); a failing table does not stop the
// others.
TableCheckResult CheckTables(const std::string& folder);

} // namespace VelKjfConv
