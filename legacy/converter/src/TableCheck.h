#pragma once
// Checks the older program's four Paradox tables of an input folder before
// a conversion: the header, the chain of data blocks and the record count
// against the file. Nothing is changed, deleted or created in the folder.
#include <string>
#include <vector>

namespace VelKjfConv {

struct TableProblem {
    std::string table;   // file name, "PATIENT.DB"
    int text = 0;        // 21: the table is damaged; 53: its fields cannot be described
    std::string message; // what the check found
    bool operator==(const TableProblem&) const = default;
};

struct TableCheckResult {
    std::vector<std::string> checked; // the tables present, in check order
    std::vector<TableProblem> problems;
    bool Passed() const { return problems.empty(); }
};

// PATIENT.DB, LOGBOOK.DB, PAT_CA.DB and PAT_DC.DB of `folder`, names compared
// exactly (a "patient.db" is not checked); a failing table does not stop the
// others.
TableCheckResult CheckTables(const std::string& folder);

} // namespace VelKjfConv
