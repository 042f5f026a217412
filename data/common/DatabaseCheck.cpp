#include "data/common/DatabaseCheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

#include "data/common/DatabaseSchema.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Files.h"

namespace {

// The rows of a statement, each as its values joined by blanks (NULL for no value).
std::vector<std::string> Rows(platform::db::Connection& connection, const char* sql,
                              std::initializer_list<platform::db::Value> parameters = {})
{
    auto set = platform::db::Recordset::create();
    set->open(sql, connection.shared_from_this(), platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
              platform::db::CommandType::Text, parameters);
    std::vector<std::string> rows;
    for (; !set->eof(); set->moveNext()) {
        std::string row;
        for (int i = 0; i < set->fieldCount(); ++i) {
            const platform::db::Value value = set->value(i);
            row += (i ? " " : "") + (value.isNull() ? std::string("NULL") : value.toText());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// A table's columns in order: name, declared type, not-null, default, key position.
std::vector<std::string> Columns(platform::db::Connection& connection, const std::string& table)
{
    return Rows(connection, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid",
                {table});
}

// A table's indexes, a line per key column: index name, uniqueness, partial,
// column, collation, descending.
std::vector<std::string> Indexes(platform::db::Connection& connection, const std::string& table)
{
    return Rows(connection,
                "SELECT i.name, i.\"unique\", i.partial, c.name, c.coll, c.\"desc\" "
                "FROM pragma_index_list(?1) AS i JOIN pragma_index_xinfo(i.name) AS c "
                "WHERE c.key = 1 ORDER BY i.name, c.seqno",
                {table});
}

// A table's definition as the file keeps it, comments dropped and blanks
// evened out: it holds what no column list shows (a column's collation, a
// CHECK, a foreign key, WITHOUT ROWID).
std::string Definition(platform::db::Connection& connection, const std::string& table)
{
    const std::vector<std::string> rows =
        Rows(connection, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", {table});
    const std::string sql = rows.empty() ? std::string() : rows.front();
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql.compare(i, 2, "--") == 0) {
            i = std::min(sql.find('\n', i), sql.size());
            blank = true;
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = std::min(sql.find("*/", i + 2), sql.size()) + 1;
            blank = true;
        } else if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            blank = true;
        } else {
            // A blank only between two words, never beside brackets, commas or ';'.
            const bool separates = !out.empty() && !std::strchr("(,", out.back()) && !std::strchr("),;", sql[i]);
            if (blank && separates) out += ' ';
            blank = false;
            out += sql[i];
        }
    }
    while (!out.empty() && out.back() == ';') out.pop_back();
    return out;
}

// The first line of `wanted` that `found` lacks (empty when none).
std::string FirstMissing(const std::vector<std::string>& wanted, const std::vector<std::string>& found)
{
    for (const std::string& line : wanted)
        if (std::find(found.begin(), found.end(), line) == found.end()) return line;
    return {};
}

// What differs between the columns of one table in the file and in the reference.
std::string ColumnFault(const std::string& table, const std::vector<std::string>& found,
                        const std::vector<std::string>& wanted)
{
    for (std::size_t i = 0; i < std::max(found.size(), wanted.size()); ++i) {
        const std::string place = "column " + std::to_string(i + 1) + " of the table " + table;
        if (i >= found.size()) return place + " is missing (" + wanted[i] + ")";
        if (i >= wanted.size()) return place + " is not this program's (" + found[i] + ")";
        if (found[i] != wanted[i]) return place + " is (" + found[i] + ") where this program has (" + wanted[i] + ")";
    }
    return {};
}

// A new empty file beside `beside` under a name no file has, so that no
// file of the user's is ever replaced or removed.
std::filesystem::path NewFileBeside(const std::filesystem::path& beside)
{
    std::string made;
    if (DWORD error = platform::sys::CreateUniqueFile(beside.string() + ".reference", made))
        throw platform::db::DbError(platform::db::kErrIllegalOperation,
                                    "The reference database beside '" + beside.string() + "' cannot be made (error " +
                                        std::to_string(error) + ").",
                                    "DatabaseCheck::SchemaFault");
    return made;
}

// The reference database at one schema version: a file beside the checked
// one, removed when done (also when making it fails half-way).
class Reference {
public:
    Reference(const std::filesystem::path& beside, int version) : file_{NewFileBeside(beside)}
    {
        connection_ = platform::db::Connection::create();
        connection_->open(file_.path);
        const auto all = DatabaseSchema::scripts();
        const auto end =
            std::find_if(all.begin(), all.end(), [&](const SchemaScript& s) { return s.version > version; });
        DatabaseSchema::upgrade(*connection_, all.subspan(0, static_cast<std::size_t>(end - all.begin())));
    }
    platform::db::Connection& connection() { return *connection_; }

private:
    struct RemovedFile {
        std::filesystem::path path;
        ~RemovedFile()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    RemovedFile file_;                                     // removed after the connection is closed
    std::shared_ptr<platform::db::Connection> connection_; // closes when destroyed
};

} // namespace

std::string DatabaseCheck::ForeignFault(platform::db::Connection& connection)
{
    const int version = DatabaseSchema::version(connection);
    if (version < 1) return "the file holds no tables of this program";
    if (version > DatabaseSchema::latestVersion())
        return "the file's schema version " + std::to_string(version) + " is newer than this program's";
    const auto scripts = DatabaseSchema::scripts();
    if (std::none_of(scripts.begin(), scripts.end(), [&](const SchemaScript& s) { return s.version == version; }))
        return "the file's schema version " + std::to_string(version) + " is unknown to this program";
    if (Rows(connection, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
             {"DATABASE_INFO"})
            .empty())
        return "the table DATABASE_INFO is missing";
    if (Rows(connection, "SELECT 1 FROM DATABASE_INFO LIMIT 1").empty()) return "the table DATABASE_INFO holds no row";
    return {};
}

std::string DatabaseCheck::SchemaFault(platform::db::Connection& connection)
{
    Reference reference(connection.path(), DatabaseSchema::version(connection));
    platform::db::Connection& wanted = reference.connection();
    // Triggers and views act on their own (a trigger can delete rows of any
    // table, a view can stand where a table is expected): only those the
    // schema makes may come along, whatever table they hang on.
    const char* actors = "SELECT type || ' ' || name || ' on ' || tbl_name FROM sqlite_master "
                         "WHERE type IN ('trigger', 'view') ORDER BY name";
    if (std::string line = FirstMissing(Rows(connection, actors), Rows(wanted, actors)); !line.empty()) {
        const std::size_t blank = line.find(' ');
        return "the file has a " + line.substr(0, blank) + " this program does not make (" + line.substr(blank + 1) +
               ")";
    }
    for (const std::string& table :
         Rows(wanted, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite?_%' ESCAPE '?' "
                      "ORDER BY name")) {
        const std::vector<std::string> columns = Columns(connection, table);
        if (columns.empty()) return "the table " + table + " is missing";
        std::string fault = ColumnFault(table, columns, Columns(wanted, table));
        if (!fault.empty()) return fault;
        const std::vector<std::string> found = Indexes(connection, table), expected = Indexes(wanted, table);
        if (std::string line = FirstMissing(expected, found); !line.empty())
            return "the table " + table + " lacks its index (" + line + ")";
        if (std::string line = FirstMissing(found, expected); !line.empty())
            return "the table " + table + " has an index this program does not make (" + line + ")";
        if (Definition(connection, table) != Definition(wanted, table))
            return "the table " + table + " is not defined as this program defines it";
    }
    return {};
}
