/*
 * Runs SQL against a single Paradox table by copying it into an in-memory SQLite database. Load
 * reads the file, creates a table with matching columns and inserts the rows; QueryTableFile then
 * returns the result as text, while ExecTableFile reads the changed rows back and writes the file
 * anew. The ParadoxTable filled by Load carries the field description across this round trip.
 * Failures of the file functions and of preparing or executing the SQL surface as
 * std::runtime_error.
 */
#include "legacy/testing/TableFileSql.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"

namespace legacy::testing {

namespace {

using namespace platform::legacydb;

// Lets the unique_ptr close the database on every way out, exceptions included.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

// The SQLite message belongs to the connection, so it is copied into the exception while the
// caller's Db still holds the connection open.
[[noreturn]] void Throw(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

// The table of `file` as an SQLite table named after the file.
Db Load(const std::string& file, ParadoxTable& table, std::string name = {})
{
    // On return `table` keeps its fields but has no rows; the rows live only in the returned
    // database.
    std::string message;
    if (ReadParadoxTable(file, table, message) != kOk) throw std::runtime_error(message);
    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    // Takes ownership before the first statement that can throw.
    Db db(raw);
    // The stem drops folder and extension, so a file LOGBOOK.DB is addressed as LOGBOOK.
    if (name.empty()) name = std::filesystem::path(file).stem().string();
    std::string create = "CREATE TABLE \"" + name + "\" (", insert = "INSERT INTO \"" + name + "\" VALUES (";
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        // The declared type sets the SQLite affinity, which later decides the type a value is read
        // back with.
        const ParadoxType type = table.fields[i].type;
        const char* sqlType = type == ParadoxType::Number ? "REAL"
                              : type == ParadoxType::Alpha || type == ParadoxType::Memo || type == ParadoxType::Date ||
                                      type == ParadoxType::Time
                                  ? "TEXT"
                                  : "INTEGER";
        create += (i ? ", \"" : "\"") + table.fields[i].name + "\" " + sqlType;
        // One placeholder per field: two fields give "VALUES (?, ?)" once the parenthesis is
        // added.
        insert += i ? ", ?" : "?";
    }
    if (sqlite3_exec(raw, (create + ")").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Throw(raw, create);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, (insert + ")").c_str(), -1, &statement, nullptr) != SQLITE_OK) Throw(raw, insert);
    for (const Row& row : table.rows) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(statement);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // SQLite counts parameters from 1, the row from 0.
            const int n = static_cast<int>(i) + 1;
            if (auto* v = std::get_if<std::int64_t>(&row[i]))
                sqlite3_bind_int64(statement, n, *v);
            else if (auto* d = std::get_if<double>(&row[i]))
                sqlite3_bind_double(statement, n, *d);
            else if (auto* s = std::get_if<std::string>(&row[i]))
                sqlite3_bind_text(statement, n, s->c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(statement, n);
        }
        sqlite3_step(statement);
    }
    // Must come before the database closes, since sqlite3_close refuses while a statement is open.
    sqlite3_finalize(statement);
    table.rows.clear();
    return db;
}

} // namespace

// Only the first statement in `sql` runs, and the file is left unchanged.
std::vector<std::vector<std::string>> QueryTableFile(const std::string& file, const std::string& sql,
                                                     const std::string& name)
{
    ParadoxTable table;
    Db db = Load(file, table, name);
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) Throw(db.get(), sql);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // A null pointer means a blank field; other text is copied at once, because the next
            // step invalidates it.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            rows.back().push_back(text ? text : "NULL");
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

// The SQL may hold several statements but must keep the table's name and columns, as the rows are
// written under the old field description. An SQL error throws before the file is written.
void ExecTableFile(const std::string& file, const std::string& sql)
{
    ParadoxTable table;
    Db db = Load(file, table);
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Throw(db.get(), sql);
    // Rowids follow the order of loading, so rows keep their place in the file and inserted ones
    // normally come last.
    const std::string select = "SELECT * FROM \"" + std::filesystem::path(file).stem().string() + "\" ORDER BY rowid";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), select.c_str(), -1, &statement, nullptr) != SQLITE_OK) Throw(db.get(), select);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // Goes by the stored value, not the column's declaration. Affinity keeps the two in
            // step: a 5 written to a REAL column is stored as 5.0 and returns as a double.
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, c))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(statement, c)); break;
            case SQLITE_NULL: row.emplace_back(std::monostate{}); break;
            default: row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
            }
        }
        table.rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    std::string message;
    if (WriteParadoxTable(file, table, message, Flush::No) != kOk) throw std::runtime_error(message);
}

} // namespace legacy::testing
