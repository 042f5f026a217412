#include "platform/legacydb/LegacyDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/src/SqlFunctions.h"

namespace platform::legacydb {

namespace fs = std::filesystem;

namespace {

// How long a writer waits for another connection's write to end.
constexpr int kBusyTimeoutMs = 30000;
// SQLite joins at most ten files to a connection besides its own.
constexpr std::size_t kMostAttached = 9;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` named `name` without regard to case (the exact
// spelling first); empty when there is none.
std::string FindEntry(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return name;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string found = entry.path().filename().string();
        if (EqualNoCase(found, name)) return found;
    }
    return {};
}

// A file name as a URI that opens it only when it exists.
std::string ExistingFileUri(const std::string& path)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            uri += '%';
            uri += digits[c >> 4];
            uri += digits[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?mode=rw";
}

int Bind(sqlite3_stmt* statement, int index, const FieldValue& value)
{
    if (auto* i = std::get_if<std::int64_t>(&value)) return sqlite3_bind_int64(statement, index, *i);
    if (auto* d = std::get_if<double>(&value)) return sqlite3_bind_double(statement, index, *d);
    if (auto* s = std::get_if<std::string>(&value))
        return sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    return sqlite3_bind_null(statement, index);
}

FieldValue ColumnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_NULL: return std::monostate{};
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    }
}

struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

} // namespace

int LegacyDatabase::Open(const std::string& dataFolder, std::unique_ptr<LegacyDatabase>& database)
{
    database.reset();
    std::error_code ec;
    if (dataFolder.empty() || !fs::is_directory(dataFolder, ec)) return kErrUnknownDatabase;
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK || RegisterSqlFunctions(handle) != SQLITE_OK) {
        sqlite3_close(handle);
        return kErrInvalidHandle;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    database.reset(new LegacyDatabase(fs::absolute(dataFolder).lexically_normal().string(), handle));
    return kOk;
}

LegacyDatabase::LegacyDatabase(std::string dataFolder, sqlite3* handle)
    : dataFolder_(std::move(dataFolder)), handle_(handle)
{
}

LegacyDatabase::~LegacyDatabase()
{
    if (depth_ > 0) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle_);
}

int LegacyDatabase::SetPrivateDirectory(const std::string& folder)
{
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
        return Fail(kErrDirectoryBusy, "private folder not usable: " + folder);
    privateFolder_ = folder;
    message_.clear();
    return kOk;
}

int LegacyDatabase::ResolveTable(std::string_view name, std::string& path) const
{
    std::string text(name);
    auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = std::min(text.find('/', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty()) return kErrNoSuchTable;
    std::string& file = parts.back();
    if (file.size() < 3 || !EqualNoCase(file.substr(file.size() - 3), ".DB")) file += ".DB";
    fs::path found = dataFolder_;
    for (const std::string& part : parts) {
        if (part == "." || part == "..") return kErrNoSuchTable;
        std::string entry = FindEntry(found, part);
        if (entry.empty()) return kErrNoSuchTable;
        found /= entry;
    }
    std::error_code ec;
    if (!fs::is_regular_file(found, ec)) return kErrNoSuchTable;
    path = found.string();
    return kOk;
}

int LegacyDatabase::Fail(int code, std::string message)
{
    message_ = std::move(message);
    return code;
}

int LegacyDatabase::FailSqlite(int rc)
{
    message_ = sqlite3_errmsg(handle_);
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT: return kErrKeyViolation;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kErrLocked;
    case SQLITE_MISMATCH: return kErrInvalidValue;
    default: return kErrStatement;
    }
}

int LegacyDatabase::Run(const std::string& sql)
{
    int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? kOk : FailSqlite(rc);
}

int LegacyDatabase::Attach(const std::string& table, std::string& qualified)
{
    std::string path;
    if (int rc = ResolveTable(table, path); rc != kOk) return Fail(rc, "table not found: " + table);
    const std::string stem = fs::path(path).stem().string();
    auto known = attached_.find(path);
    if (known == attached_.end()) {
        if (depth_ > 0) return Fail(kErrStatement, "table " + table + " is not part of the open transaction");
        if (attached_.size() >= kMostAttached) {
            for (const auto& [file, alias] : attached_) Run("DETACH \"" + alias + "\"");
            attached_.clear();
        }
        const std::string alias = "t" + std::to_string(nextAlias_++);
        StatementGuard guard;
        int rc = sqlite3_prepare_v2(handle_, ("ATTACH ? AS \"" + alias + "\"").c_str(), -1, &guard.statement, nullptr);
        if (rc == SQLITE_OK) {
            const std::string uri = ExistingFileUri(path);
            sqlite3_bind_text(guard.statement, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(guard.statement);
        }
        if (rc != SQLITE_DONE && rc != SQLITE_OK) return FailSqlite(rc);
        known = attached_.emplace(path, alias).first;
    }
    qualified = "\"" + known->second + "\".\"" + stem + "\"";
    return kOk;
}

int LegacyDatabase::Prepare(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                            sqlite3_stmt*& statement)
{
    statement = nullptr;
    std::vector<std::string> qualified(tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (int rc = Attach(tables[i], qualified[i]); rc != kOk) return rc;
    std::string text;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '{') {
            std::size_t close = sql.find('}', i);
            std::size_t index = 0;
            bool digits = close != std::string_view::npos && close > i + 1;
            for (std::size_t k = i + 1; digits && k < close; ++k) {
                digits = std::isdigit(static_cast<unsigned char>(sql[k])) != 0;
                index = index * 10 + static_cast<std::size_t>(sql[k] - '0');
            }
            if (digits) {
                if (index >= qualified.size()) return Fail(kErrStatement, "no table for place " + std::to_string(index));
                text += qualified[index];
                i = close;
                continue;
            }
        }
        text += sql[i];
    }
    int rc = sqlite3_prepare_v2(handle_, text.c_str(), static_cast<int>(text.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        int code = FailSqlite(rc);
        sqlite3_finalize(statement);
        statement = nullptr;
        return code;
    }
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(parameters.size())) {
        sqlite3_finalize(statement);
        statement = nullptr;
        return Fail(kErrStatement, "statement and values do not agree in number");
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) Bind(statement, static_cast<int>(i) + 1, parameters[i]);
    message_.clear();
    return kOk;
}

int LegacyDatabase::Execute(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                            long long* changed)
{
    StatementGuard guard;
    if (int rc = Prepare(sql, tables, parameters, guard.statement); rc != kOk) return rc;
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    if (changed) *changed = sqlite3_changes64(handle_);
    return kOk;
}

int LegacyDatabase::Query(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                          std::unique_ptr<Answer>& answer)
{
    answer.reset();
    StatementGuard guard;
    if (int rc = Prepare(sql, tables, parameters, guard.statement); rc != kOk) return rc;
    const int count = sqlite3_column_count(guard.statement);
    std::vector<std::string> columns;
    for (int c = 0; c < count; ++c) columns.emplace_back(sqlite3_column_name(guard.statement, c));
    // A first pass counts the rows, so that the answer's fields take one
    // allocation and nothing is moved while they are read.
    std::size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) ++rows;
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    sqlite3_reset(guard.statement);
    std::vector<FieldValue> cells;
    cells.reserve(rows * static_cast<std::size_t>(count));
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW)
        for (int c = 0; c < count; ++c) cells.push_back(ColumnValue(guard.statement, c));
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    answer = std::make_unique<Answer>(std::move(columns), std::move(cells));
    return kOk;
}

int LegacyDatabase::OpenLive(const std::string& table, const std::vector<std::string>& columns,
                             std::string_view condition, const Row& parameters, std::unique_ptr<LiveAnswer>& answer)
{
    answer.reset();
    if (int rc = BeginTransaction({table}); rc != kOk) return rc;
    std::string qualified;
    int rc = Attach(table, qualified);
    std::string sql = "SELECT rowid";
    for (const std::string& column : columns) sql += ", \"" + column + "\"";
    sql += " FROM {0}";
    if (!condition.empty()) sql += " WHERE " + std::string(condition);
    sql += " ORDER BY rowid";
    std::unique_ptr<Answer> rows;
    if (rc == kOk) rc = Query(sql, {table}, parameters, rows);
    if (rc != kOk) {
        std::string message = message_;
        Rollback();
        message_ = message;
        return rc;
    }
    answer.reset(new LiveAnswer(*this, qualified, columns));
    Row row;
    while (rows->NextRow(row) == kOk) {
        answer->rowids_.push_back(AsInteger(row.front()));
        row.erase(row.begin());
        answer->rows_.push_back(std::move(row));
    }
    return kOk;
}

int LegacyDatabase::InsertBlock(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<Row>& rows, std::size_t& written)
{
    written = 0;
    std::string sql = "INSERT INTO {0} (";
    std::string places;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", \"" : "\"") + columns[i] + "\"";
        places += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + places + ")";
    if (int rc = BeginTransaction({table}); rc != kOk) return rc;
    StatementGuard guard;
    int result = Prepare(sql, {table}, Row(columns.size()), guard.statement);
    for (std::size_t r = 0; result == kOk && r < rows.size(); ++r) {
        sqlite3_reset(guard.statement);
        sqlite3_clear_bindings(guard.statement);
        for (std::size_t i = 0; i < columns.size() && i < rows[r].size(); ++i)
            Bind(guard.statement, static_cast<int>(i) + 1, rows[r][i]);
        int rc = sqlite3_step(guard.statement);
        if (rc == SQLITE_DONE)
            ++written;
        else if ((rc & 0xFF) != SQLITE_CONSTRAINT)
            result = FailSqlite(rc);
    }
    sqlite3_finalize(guard.statement);
    guard.statement = nullptr;
    if (int rc = Commit(); result == kOk) result = rc;
    return result;
}

int LegacyDatabase::BeginTransaction(const std::vector<std::string>& tables)
{
    if (depth_ == 0) {
        std::string qualified;
        for (const std::string& table : tables)
            if (int rc = Attach(table, qualified); rc != kOk) return rc;
        if (int rc = Run("BEGIN IMMEDIATE"); rc != kOk) return rc;
    } else {
        if (int rc = Run("SAVEPOINT level" + std::to_string(depth_)); rc != kOk) return rc;
    }
    ++depth_;
    return kOk;
}

int LegacyDatabase::Commit()
{
    if (depth_ == 0) return Fail(kErrInvalidHandle, "no transaction");
    int rc = depth_ == 1 ? Run("COMMIT") : Run("RELEASE level" + std::to_string(depth_ - 1));
    if (rc != kOk) {
        Rollback();
        return rc;
    }
    --depth_;
    return kOk;
}

int LegacyDatabase::Rollback()
{
    if (depth_ == 0) return Fail(kErrInvalidHandle, "no transaction");
    --depth_;
    if (depth_ == 0) return Run("ROLLBACK");
    const std::string level = "level" + std::to_string(depth_);
    return Run("ROLLBACK TO " + level + "; RELEASE " + level);
}

} // namespace platform::legacydb
