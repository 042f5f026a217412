#include "TableCheck.h"

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <memory>

namespace VelKjfConv {

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Rows of a one-column statement; the error text when it fails.
bool Lines(sqlite3* db, const char* sql, std::vector<std::string>& lines, std::string& error) {
    lines.clear();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        lines.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool OnlyIndexesDamaged(const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        if (message.find("index") == std::string::npos) return false;
    }
    return true;
}

void CheckOne(const std::filesystem::path& path, const std::string& table, TableCheckResult& result) {
    result.checked.push_back(table);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        result.problems.push_back({table, 21, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)});
        return;
    }
    std::vector<std::string> lines;
    std::string error;
    if (!Lines(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
               lines, error)) {
        result.problems.push_back({table, 21, error});
        return;
    }
    if (lines.size() != 1) {
        result.problems.push_back({table, 53, {}});
        return;
    }
    if (!Lines(db.get(), "PRAGMA integrity_check", lines, error)) {
        result.problems.push_back({table, 21, error});
        return;
    }
    if (lines.size() == 1 && lines[0] == "ok") return;
    if (OnlyIndexesDamaged(lines)) {
        std::vector<std::string> ignored;
        if (Lines(db.get(), "REINDEX", ignored, error) && Lines(db.get(), "PRAGMA integrity_check", lines, error) &&
            lines.size() == 1 && lines[0] == "ok") {
            result.repaired.push_back(table);
            return;
        }
        if (lines.empty()) lines.push_back(error);
    }
    result.problems.push_back({table, 21, lines.empty() ? error : lines.front()});
}

} // namespace

TableCheckResult CheckTables(const std::string& folder) {
    static constexpr std::array<const char*, 4> kTables{"PATIENT.DB", "LOGBOOK.DB", "PAT_CA.DB", "PAT_DC.DB"};
    TableCheckResult result;
    for (const char* table : kTables) {
        std::filesystem::path path = std::filesystem::path(folder) / table;
        // The name must match exactly: on a case-blind file system the
        // directory listing tells whether the file carries this very name.
        std::error_code ec;
        bool present = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().filename() == table && entry.is_regular_file()) present = true;
        }
        if (present) CheckOne(path, table, result);
    }
    return result;
}

} // namespace VelKjfConv
