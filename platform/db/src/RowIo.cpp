#include "platform/db/src/RowIo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/db/RecordBinding.h"
#include "platform/db/src/RowCells.h"
#include "platform/sys/Utf.h"

namespace platform::db::detail {

namespace {

std::string quotedName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

bool isIdentifier(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Splits SQL into upper-cased words and single punctuation, skipping string
// literals and quoted names (kept as one token each).
std::vector<std::string> tokens(std::string_view sql)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'' || c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            while (j < sql.size() && sql[j] != close) ++j;
            out.emplace_back(sql.substr(i, j + 1 - i));
            i = j + 1;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            std::string word;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[j++]))));
            out.push_back(word);
            i = j;
        } else {
            out.emplace_back(1, c);
            ++i;
        }
    }
    return out;
}

// The table of "SELECT ... FROM <table> [WHERE|ORDER|LIMIT ...]" when the
// statement reads plain rows of that one table; empty otherwise.
std::string singleTable(std::string_view sql)
{
    const auto t = tokens(sql);
    if (t.empty() || t[0] != "SELECT") return {};
    static const char* refused[] = {"DISTINCT", "JOIN",   "UNION",  "INTERSECT", "EXCEPT",
                                    "GROUP",    "HAVING", "WINDOW", "WITH",      "VALUES"};
    size_t from = 0;
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == "(") ++depth;
        if (t[i] == ")") --depth;
        for (const char* r : refused)
            if (t[i] == r) return {};
        if (depth == 0 && t[i] == "FROM" && from == 0) from = i;
    }
    if (from == 0 || from + 1 >= t.size()) return {};
    std::string table = t[from + 1];
    if (table.size() >= 2 && (table.front() == '"' || table.front() == '[' || table.front() == '`'))
        table = table.substr(1, table.size() - 2);
    if (!isIdentifier(table)) return {};
    if (from + 2 < t.size()) {
        const std::string& next = t[from + 2];
        if (next != "WHERE" && next != "ORDER" && next != "LIMIT" && next != ";") return {};
    }
    return table; // upper-cased; the engine compares names without regard to case
}

// The value a record set makes of a cell for a field of `type`; an Other
// cell (a text, a blob) is its text, `text`.
Value cellValue(const RecordBinding::RawCell& cell, std::string_view text, DataType type)
{
    using Type = RecordBinding::RawCell::Type;
    switch (cell.type) {
    case Type::Null: return Value::null();
    case Type::Whole: {
        const std::int64_t v = cell.whole;
        if (type == DataType::Date) return Value::date(static_cast<double>(v));
        if (type == DataType::Boolean) return Value(v != 0);
        if (type == DataType::Double || type == DataType::Single) return Value(static_cast<double>(v));
        return Value(v);
    }
    case Type::Real: {
        const double d = cell.real;
        if (type == DataType::Date) return Value::date(d);
        if (type == DataType::Boolean) return Value(d != 0.0);
        return Value(d);
    }
    default: return Value(text);
    }
}

Value readCell(const Statement& s, int col, DataType type)
{
    // One call of the engine (one turn of the connection's lock) gives the
    // cell; reading a number from it takes no lock and allocates nothing.
    // Text is read through the locked call, which may convert and allocate.
    const RecordBinding::RawCell cell = rawCell(sqlite3_column_value(s.get(), col));
    return cellValue(cell, cell.type == RecordBinding::RawCell::Type::Other ? s.columnText(col) : std::string_view(),
                     type);
}

void settleType(FieldInfo& f, const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Integer: f.type = DataType::BigInt, f.definedSize = 8; break;
    case ValueKind::Real: f.type = DataType::Double, f.definedSize = 8; break;
    case ValueKind::Text: f.type = DataType::VarWChar, f.definedSize = 255; break;
    default: break;
    }
}

[[noreturn]] void rangeError(const FieldInfo& f)
{
    throw DbError(kErrDataConversion, "The value is out of range for the field '" + f.name + "'.", "Field::Value");
}

// NaN would be stored as NULL and infinity is no reading or date: both are refused.
double finiteFor(const FieldInfo& f, double d)
{
    if (!std::isfinite(d))
        throw DbError(kErrDataConversion, "The field '" + f.name + "' takes only finite numbers.", "Field::Value");
    return d;
}

// Whether a value coerced for a field of `type` comes back unchanged from a
// column declared `declared`. Numbers, dates and flags do (a whole double
// stored as an integer is read back as the double); a text does only under
// text affinity, since a numeric column turns "12" into 12; an untyped
// field keeps whatever kind it was given, which need not be the one read.
bool readsBackAsWritten(const char* declared, DataType type)
{
    if (type == DataType::Empty) return false;
    if (type != DataType::VarWChar && type != DataType::LongVarWChar) return true;
    std::string upper(declared ? declared : "");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("INT") == std::string::npos &&
           (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos ||
            upper.find("TEXT") != std::string::npos);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The rows of "SELECT * <from>" of the set's one table into the store, the
// engine handing each row's cells over in one piece (one column call a row
// instead of one a cell); false, having read nothing, when it cannot.
bool readPackedRows(RowStore& store, sqlite3* db, const std::string& from, std::span<const Value> parameters)
{
    std::string columns;
    for (const FieldInfo& f : store.fields) {
        if (f.baseColumn.empty() || !sameName(f.baseTable, store.table)) return false;
        columns += (columns.empty() ? "" : ", ") + quotedName(f.baseColumn);
    }
    std::unique_ptr<Statement> stmt;
    try {
        stmt = std::make_unique<Statement>(db,
                                           "SELECT " + quotedName(store.table) + ".rowid, " + kRowCellsFunction + "(" +
                                               columns + ") " + from,
                                           "Recordset::Open");
    } catch (const DbError&) {
        return false; // more columns than a function takes: read cell by cell
    }
    stmt->bindAll(parameters);
    std::vector<RecordBinding::RawCell> cells(store.width());
    std::vector<std::string_view> texts(store.width());
    while (stmt->step()) {
        const std::uint32_t r = store.appendRow();
        store.meta[r].rowid = stmt->columnInt(0);
        unpackColumnCells(stmt->get(), 1, cells, texts, "Recordset::Open");
        readCells(cells.data(), texts.data(), store.fields, store.row(r));
    }
    return true;
}

} // namespace

bool readRows(RowStore& store, sqlite3* db, std::string_view source, CommandType commandType,
              std::span<const Value> parameters)
{
    std::string sql;
    std::string table;
    if (commandType == CommandType::Table) {
        if (!isIdentifier(source))
            throw DbError(kErrInvalidArgument, "'" + std::string(source) + "' is not a table name.", "Recordset::Open");
        table = std::string(source);
        sql = "SELECT * FROM " + quotedName(table) + (store.readsRows ? " ORDER BY rowid" : " WHERE 0");
    } else {
        sql = std::string(source);
        table = singleTable(sql);
    }

    auto stmt = std::make_unique<Statement>(db, sql, "Recordset::Open");
    if (stmt->columnCount() == 0) {
        stmt->bindAll(parameters);
        stmt->run();
        return false;
    }
    // Every column of one table: read the row ids too, so rows can be written back.
    int firstField = 0;
    if (!table.empty()) {
        for (int i = 0; i < stmt->columnCount(); ++i) {
            const char* t = sqlite3_column_table_name(stmt->get(), i);
            const char* d = sqlite3_column_database_name(stmt->get(), i);
            if (!t || !sameName(t, table) || !d || std::string_view(d) != "main") table.clear();
        }
    }
    std::string everyColumnFrom; // "FROM ..." of a statement "SELECT * FROM <table> ..."
    if (!table.empty()) {
        const size_t afterSelect = [&] {
            std::string upper(sql);
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return upper.find("SELECT") + 6;
        }();
        try {
            auto withRowid = std::make_unique<Statement>(
                db, "SELECT " + quotedName(table) + ".rowid, " + sql.substr(afterSelect), "Recordset::Open");
            stmt = std::move(withRowid);
            firstField = 1;
            const std::string_view rest = trimmed(std::string_view(sql).substr(afterSelect));
            if (rest.size() > 1 && rest[0] == '*' && std::isspace(static_cast<unsigned char>(rest[1])))
                everyColumnFrom = std::string(trimmed(rest.substr(1)));
        } catch (const DbError&) {
            table.clear();
        }
    }
    stmt->bindAll(parameters);

    store.table = table;
    store.updatable = !table.empty();
    const int columns = stmt->columnCount() - firstField;
    store.readsBackAsWritten.assign(static_cast<size_t>(columns), false);
    describeColumns(*stmt, firstField, store.fields);
    for (int i = 0; i < columns; ++i) {
        FieldInfo& f = store.fields[static_cast<size_t>(i)];
        const int c = i + firstField;
        store.readsBackAsWritten[static_cast<size_t>(i)] =
            readsBackAsWritten(sqlite3_column_decltype(stmt->get(), c), f.type);
        const char* baseTable = sqlite3_column_table_name(stmt->get(), c);
        const char* baseColumn = sqlite3_column_origin_name(stmt->get(), c);
        f.baseTable = baseTable ? baseTable : "";
        f.baseColumn = baseColumn ? baseColumn : "";
        if (baseTable && baseColumn) {
            int notNull = 0, primaryKey = 0, autoInc = 0;
            if (sqlite3_table_column_metadata(db, "main", baseTable, baseColumn, nullptr, nullptr, &notNull,
                                              &primaryKey, &autoInc) == SQLITE_OK)
                f.autoIncrement = autoInc != 0;
        }
        f.updatable = store.updatable && !f.baseColumn.empty() && !f.autoIncrement;
    }
    if (!everyColumnFrom.empty() && store.readsRows && readPackedRows(store, db, everyColumnFrom, parameters))
        return true;
    while (stmt->step()) {
        const std::uint32_t r = store.appendRow();
        if (firstField) store.meta[r].rowid = stmt->columnInt(0);
        readRow(*stmt, firstField, store.fields, store.row(r));
    }
    return true;
}

void describeColumns(const Statement& stmt, int first, std::vector<FieldInfo>& fields)
{
    fields.assign(static_cast<size_t>(std::max(stmt.columnCount() - first, 0)), FieldInfo{});
    for (size_t i = 0; i < fields.size(); ++i) {
        const int c = static_cast<int>(i) + first;
        fields[i].name = sqlite3_column_name(stmt.get(), c);
        describeDeclaredType(sqlite3_column_decltype(stmt.get(), c), fields[i]);
    }
}

void readCells(const RecordBinding::RawCell* cells, const std::string_view* texts, std::span<FieldInfo> fields,
               Value* row)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        row[i] = cellValue(cells[i], texts[i], fields[i].type);
        if (fields[i].type == DataType::Empty) settleType(fields[i], row[i]);
    }
}

void readRow(const Statement& stmt, int first, std::span<FieldInfo> fields, Value* row)
{
    // Each column call of the engine takes the connection's lock; held over
    // the whole row, those turns are the lock's cheap re-entries.
    struct RowLock {
        sqlite3_mutex* mutex;
        explicit RowLock(sqlite3_stmt* s) : mutex(sqlite3_db_mutex(sqlite3_db_handle(s))) { sqlite3_mutex_enter(mutex); }
        ~RowLock() { sqlite3_mutex_leave(mutex); }
    } lock(stmt.get());
    for (size_t i = 0; i < fields.size(); ++i) {
        row[i] = readCell(stmt, static_cast<int>(i) + first, fields[i].type);
        if (fields[i].type == DataType::Empty) settleType(fields[i], row[i]);
    }
}

Value coerceForField(const FieldInfo& f, Value v)
{
    if (v.isMissing()) return Value::null();
    switch (f.type) {
    case DataType::SmallInt: {
        const std::int64_t i = v.toInt64();
        if (i < std::numeric_limits<std::int16_t>::min() || i > std::numeric_limits<std::int16_t>::max()) rangeError(f);
        return Value(i);
    }
    case DataType::Integer: {
        const std::int64_t i = v.toInt64();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::uint32_t>::max())
            rangeError(f);
        return Value(i);
    }
    case DataType::BigInt: return Value(v.toInt64());
    case DataType::Single:
    case DataType::Double: return Value(finiteFor(f, v.toDouble()));
    case DataType::Date: return Value::date(finiteFor(f, v.toDouble()));
    case DataType::Boolean: return Value(v.toBool());
    case DataType::VarWChar:
    case DataType::LongVarWChar: {
        std::string text = v.toText();
        if (f.definedSize > 0 && platform::sys::Utf8Length(text) > static_cast<size_t>(f.definedSize))
            throw DbError(kErrDataConversion,
                          "The text is longer than the " + std::to_string(f.definedSize) + " characters the field '" +
                              f.name + "' holds.",
                          "Field::Value");
        return Value(text);
    }
    case DataType::Empty: return v;
    }
    return v;
}

std::int64_t insertRow(const RowStore& store, sqlite3* db, const Value* values, Value* into)
{
    std::string names, marks;
    std::vector<Value> bound;
    bound.reserve(store.width());
    // The row reads back as written when every column was given a value that
    // keeps its kind, the key aside (it is the row id).
    bool asWritten = true;
    for (size_t i = 0; i < store.width(); ++i) {
        const FieldInfo& f = store.fields[i];
        if (!f.updatable || values[i].isEmpty()) {
            if (!f.autoIncrement) asWritten = false;
            continue;
        }
        if (!store.readsBackAsWritten[i]) asWritten = false;
        names += (names.empty() ? "" : ", ") + quotedName(f.baseColumn);
        marks += marks.empty() ? "?" : ", ?";
        bound.push_back(values[i]);
    }
    const std::string sql = names.empty()
                                ? "INSERT INTO " + quotedName(store.table) + " DEFAULT VALUES"
                                : "INSERT INTO " + quotedName(store.table) + " (" + names + ") VALUES (" + marks + ")";
    Statement stmt(db, sql, "Recordset::Update");
    stmt.bindAll(bound);
    // Changes counted beyond the one row mean a trigger wrote: the row may differ from what was bound.
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db);
    stmt.run();
    const std::int64_t rowid = sqlite3_last_insert_rowid(db);
    std::copy(values, values + store.width(), into);
    if (asWritten && sqlite3_total_changes64(db) - changesBefore == 1) {
        for (size_t i = 0; i < store.width(); ++i)
            if (store.fields[i].autoIncrement) into[i] = Value(rowid);
    } else {
        rereadRow(store, db, rowid, into);
    }
    return rowid;
}

namespace {

// The column converted as readCell converts it for the field: bytes read as
// a text, a number in a Boolean field as its truth value, a whole number in a
// Date or Double field as a double. The check compares the stored value in
// that form, so bytes written by another program, a flag stored as -1 or a
// whole number beyond a double's precision are no change.
std::string columnAsRead(const FieldInfo& f)
{
    const std::string c = quotedName(f.baseColumn);
    const std::string bytes = "WHEN typeof(" + c + ") = 'blob' THEN CAST(" + c + " AS TEXT) ";
    switch (f.type) {
    case DataType::Boolean:
        return "CASE WHEN typeof(" + c + ") IN ('integer', 'real') THEN " + c + " <> 0 " + bytes + "ELSE " + c + " END";
    case DataType::Date:
    case DataType::Double:
    case DataType::Single:
        return "CASE WHEN typeof(" + c + ") = 'integer' THEN CAST(" + c + " AS REAL) " + bytes + "ELSE " + c + " END";
    default: return "CASE " + bytes + "ELSE " + c + " END";
    }
}

// " AND <column> IS ?": NULL-safe, and binary so that a change of case alone
// by another writer counts as a change whatever the column's collation.
void requireStored(std::string& where, std::vector<Value>& bound, const FieldInfo& f, const Value& stored)
{
    where += " AND " + columnAsRead(f) + " IS ? COLLATE BINARY";
    bound.push_back(stored);
}

// Raises the conflict of a write that found no row as it was read.
[[noreturn]] void conflict(const RowStore& store, sqlite3* db, std::int64_t rowid, const char* source)
{
    Statement exists(db, "SELECT 1 FROM " + quotedName(store.table) + " WHERE rowid = ?", source);
    exists.bind(1, Value(rowid));
    throw updateConflict(store, rowid, exists.step(), source);
}

} // namespace

void updateRow(const RowStore& store, sqlite3* db, std::int64_t rowid, const Value* values, const Value* stored)
{
    std::string sets, where;
    std::vector<Value> bound, checked;
    for (size_t i = 0; i < store.width(); ++i) {
        const FieldInfo& f = store.fields[i];
        if (!f.updatable || values[i] == stored[i]) continue;
        sets += (sets.empty() ? "" : ", ") + quotedName(f.baseColumn) + " = ?";
        bound.push_back(values[i]);
        requireStored(where, checked, f, stored[i]);
    }
    if (sets.empty()) return;
    bound.emplace_back(rowid);
    bound.insert(bound.end(), checked.begin(), checked.end());
    Statement stmt(db, "UPDATE " + quotedName(store.table) + " SET " + sets + " WHERE rowid = ?" + where,
                   "Recordset::Update");
    stmt.bindAll(bound);
    stmt.run();
    if (sqlite3_changes(db) == 0) conflict(store, db, rowid, "Recordset::Update");
}

void deleteRow(const RowStore& store, sqlite3* db, std::int64_t rowid, const Value* stored)
{
    std::string where;
    std::vector<Value> bound{Value(rowid)};
    for (size_t i = 0; i < store.width(); ++i)
        if (store.fields[i].updatable) requireStored(where, bound, store.fields[i], stored[i]);
    Statement stmt(db, "DELETE FROM " + quotedName(store.table) + " WHERE rowid = ?" + where, "Recordset::Delete");
    stmt.bindAll(bound);
    stmt.run();
    if (sqlite3_changes(db) == 0) conflict(store, db, rowid, "Recordset::Delete");
}

DbError updateConflict(const RowStore& store, std::int64_t rowid, bool stillThere, const char* source)
{
    std::string key = "with key " + std::to_string(rowid);
    for (const FieldInfo& f : store.fields)
        if (f.autoIncrement) key = f.name + " = " + std::to_string(rowid);
    return DbError(kErrUpdateConflict,
                   "The row " + key + " in " + store.table +
                       (stillThere ? " was changed by another user since it was read" : " no longer exists") +
                       "; nothing was written.",
                   source);
}

void rereadRow(const RowStore& store, sqlite3* db, std::int64_t rowid, Value* into)
{
    std::string names;
    for (const FieldInfo& f : store.fields) names += (names.empty() ? "" : ", ") + quotedName(f.baseColumn);
    Statement stmt(db, "SELECT " + names + " FROM " + quotedName(store.table) + " WHERE rowid = ?",
                   "Recordset::Update");
    stmt.bind(1, Value(rowid));
    if (!stmt.step()) return;
    for (size_t i = 0; i < store.width(); ++i) into[i] = readCell(stmt, static_cast<int>(i), store.fields[i].type);
}

} // namespace platform::db::detail
