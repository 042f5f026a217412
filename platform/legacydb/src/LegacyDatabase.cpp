#include "platform/legacydb/LegacyDatabase.h"

#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/src/RecordKeys.h"
#include "platform/legacydb/src/RowIdentities.h"
#include "platform/legacydb/src/SqlFunctions.h"
#include "platform/legacydb/src/TableCommit.h"

namespace platform::legacydb {

namespace fs = std::filesystem;

namespace {

// How long a writer waits for another connection's write to end.
constexpr int kBusyTimeoutMs = 30000;

// What tells whether a table's file was replaced or changed since it was read.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino, info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

FileStamp StampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return StampOf(info);
}

// The type of a field's column in the copy.
enum class ColumnType { Text, Real, Integer };

ColumnType ColumnOf(ParadoxType type)
{
    switch (type) {
    case ParadoxType::Alpha:
    case ParadoxType::Memo:
    case ParadoxType::Date:
    case ParadoxType::Time: return ColumnType::Text;
    case ParadoxType::Number: return ColumnType::Real;
    default: return ColumnType::Integer;
    }
}

const char* SqlType(ParadoxType type)
{
    switch (ColumnOf(type)) {
    case ColumnType::Text: return "TEXT";
    case ColumnType::Real: return "REAL";
    default: return "INTEGER";
    }
}

std::string Quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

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

// `lifetime` SQLITE_STATIC when the value outlives the statement's step.
int Bind(sqlite3_stmt* statement, int index, const FieldValue& value,
         sqlite3_destructor_type lifetime = SQLITE_TRANSIENT)
{
    if (auto* i = std::get_if<std::int64_t>(&value)) return sqlite3_bind_int64(statement, index, *i);
    if (auto* d = std::get_if<double>(&value)) return sqlite3_bind_double(statement, index, *d);
    if (auto* s = std::get_if<std::string>(&value))
        return sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()), lifetime);
    return sqlite3_bind_null(statement, index);
}

// Binds rows one after another into a statement, whose bindings stay across
// its resets: a value the same as the one bound before is not bound again
// (a text always is, since the text bound before may be gone). Texts are
// bound without a copy, so each row must outlive its step.
class RowBinder {
public:
    RowBinder(sqlite3_stmt* statement, std::size_t count) : statement_(statement), bound_(count), known_(count) {}

    void Bind(std::size_t index, const FieldValue& value)
    {
        if (known_[index] && Same(bound_[index], value)) return;
        ::platform::legacydb::Bind(statement_, static_cast<int>(index) + 1, value, SQLITE_STATIC);
        known_[index] = !std::holds_alternative<std::string>(value);
        if (known_[index]) bound_[index] = value;
    }

private:
    // Blank, or the same whole number, or the same floating number to the bit.
    static bool Same(const FieldValue& a, const FieldValue& b)
    {
        if (a.index() != b.index()) return false;
        if (const auto* i = std::get_if<std::int64_t>(&a)) return *i == std::get<std::int64_t>(b);
        if (const auto* d = std::get_if<double>(&a)) return std::memcmp(d, &std::get<double>(b), sizeof *d) == 0;
        return std::holds_alternative<std::monostate>(a);
    }

    sqlite3_stmt* statement_;
    Row bound_;                        // the value bound at each place
    std::vector<unsigned char> known_; // whether `bound_` tells it (never for a text)
};

// How many rows one insert statement takes: a statement of many rows opens
// the table and its key once for them all, where one of a row does that
// for each row; the places a statement may have bound it.
std::size_t RowsPerStatement(sqlite3* handle, std::size_t width)
{
    constexpr std::size_t kRows = 64;
    const int places = sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    if (width == 0 || places <= 0) return 1;
    return std::clamp<std::size_t>(static_cast<std::size_t>(places) / width, 1, kRows);
}

// The places of `rows` rows of `width` values: "(?, ?), (?, ?)".
std::string ValuePlaces(std::size_t width, std::size_t rows)
{
    std::string row = "(";
    for (std::size_t i = 0; i < width; ++i) row += i ? ", ?" : "?";
    row += ")";
    std::string places;
    for (std::size_t r = 0; r < rows; ++r) places += (r ? ", " : "") + row;
    return places;
}

// Binds `count` rows, each to `width` places (a value a row lacks is blank),
// one after another into a statement of that many rows.
void BindRows(RowBinder& binder, const Row* rows, std::size_t count, std::size_t width)
{
    static const FieldValue blank;
    for (std::size_t r = 0; r < count; ++r)
        for (std::size_t i = 0; i < width; ++i) binder.Bind(r * width + i, i < rows[r].size() ? rows[r][i] : blank);
}

// Puts a column's value into `cell`, reusing the text the cell holds. The
// column's value is read once and then through the value interface (no
// lock and error check per call): a connection serves one thread.
void AssignColumn(sqlite3_stmt* statement, int column, FieldValue& cell)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: cell = static_cast<std::int64_t>(sqlite3_value_int64(value)); return;
    case SQLITE_FLOAT: cell = sqlite3_value_double(value); return;
    case SQLITE_NULL: cell = std::monostate{}; return;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
        if (auto* held = std::get_if<std::string>(&cell))
            held->assign(text ? text : "", text ? size : 0);
        else
            cell = std::string(text ? text : "", text ? size : 0);
    }
    }
}

std::size_t RecordSize(const ParadoxTable& shape)
{
    std::size_t size = 0;
    for (const ParadoxField& field : shape.fields) size += static_cast<std::size_t>(field.size);
    return size;
}

struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

// Puts rows into a copy's table a statement's rows at a time, never holding
// more of them; results are SQLite's.
class CopyFiller {
public:
    CopyFiller(sqlite3* handle, const std::string& table, std::size_t width)
        : handle_(handle), insert_("INSERT INTO " + table + " VALUES "), width_(width),
          batch_(RowsPerStatement(handle, width)), pending_(batch_)
    {
        rc_ = sqlite3_prepare_v2(handle_, (insert_ + ValuePlaces(width_, batch_)).c_str(), -1, &full_.statement,
                                 nullptr);
        if (rc_ == SQLITE_OK) binder_.emplace(full_.statement, width_ * batch_);
    }

    int Code() const { return rc_; }

    // Takes the row, swapped, not copied: its place gets other values.
    int Add(Row& row)
    {
        if (rc_ != SQLITE_OK) return rc_;
        pending_[filled_++].swap(row);
        if (filled_ == batch_) Flush(full_.statement, *binder_);
        return rc_;
    }

    // The last rows, fewer than a statement's.
    int Finish()
    {
        if (rc_ != SQLITE_OK || filled_ == 0) return rc_;
        StatementGuard last;
        rc_ = sqlite3_prepare_v2(handle_, (insert_ + ValuePlaces(width_, filled_)).c_str(), -1, &last.statement,
                                 nullptr);
        if (rc_ != SQLITE_OK) return rc_;
        RowBinder binder(last.statement, width_ * filled_);
        Flush(last.statement, binder);
        return rc_;
    }

private:
    void Flush(sqlite3_stmt* statement, RowBinder& binder)
    {
        sqlite3_reset(statement);
        BindRows(binder, pending_.data(), filled_, width_);
        rc_ = sqlite3_step(statement);
        if (rc_ == SQLITE_DONE) rc_ = SQLITE_OK;
        filled_ = 0;
    }

    sqlite3* handle_;
    std::string insert_;
    std::size_t width_, batch_;
    std::vector<Row> pending_;
    std::size_t filled_ = 0;
    StatementGuard full_;
    std::optional<RowBinder> binder_;
    int rc_ = SQLITE_OK;
};

} // namespace

// A table's working copy: the table of the connection's own database that
// holds its rows, the file's description, and the version it was read from.
struct LegacyDatabase::LoadedTable {
    std::string path;
    std::string name;   // "t3"
    ParadoxTable shape; // the file's description without rows
    FileStamp stamp;
    // The recorded commit the copy was read under ("" for none).
    std::string commit;
    // The file the copy was read from stays open, so that its inode is not
    // given to a later file, which could then pass for it.
    int heldFd = -1;
    bool changed = false;
    // Used in the open transaction: its copy may have been read under it.
    bool held = false;
    // Whether the copy's table holds the rows. A table read and written
    // without statements keeps its rows as `records` only (every row, rowid
    // i as record i), and its copy is made from them when a statement
    // needs it.
    bool copied = true;
    // The statements that make the copy's table with its key, and its triggers.
    std::string copySql, triggerSql;
    // The place and size in a record of each field of the copy's unique
    // key, when their bytes tell its values apart as the key's index does;
    // the keys of the records held without a copy (made when needed).
    std::vector<std::pair<std::size_t, std::size_t>> keyPlaces;
    std::unique_ptr<RecordKeys> keys;
    // Per field: whether it is part of the copy's unique key.
    std::vector<bool> keyField;
    // The leading records of the file as read or last written, and how many
    // leading rows of the copy (rowids 1 to `kept`) are still those records:
    // a row updated or deleted ends them (the copy's triggers tell), so a
    // write-back converts only the rows after them.
    ParadoxRecords records;
    std::size_t kept = 0;
    ParadoxRecords written; // the records of a write-back not yet published
    // Encodes the rows block inserts append, onto `records` (made when needed).
    std::unique_ptr<ParadoxWriter> appender;
    // The name of the copy's rowid: the first of SQLite's three that no
    // field takes; "" when the fields take them all (no records are kept).
    std::string rowid;

    // Opens the file as it now is and takes its stamp. Without blocking: a
    // pipe put at the table's name meanwhile must not hold the reader up (it
    // is refused by the read that follows).
    void Hold() { Hold(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)); }
    // Takes `fd` (the file itself) as the file held.
    void Hold(int fd)
    {
        if (heldFd >= 0) ::close(heldFd);
        heldFd = fd;
        struct stat info {};
        stamp = heldFd >= 0 && ::fstat(heldFd, &info) == 0 ? StampOf(info) : FileStamp{};
    }
    bool Read() const { return stamp.size != -2; }
    void Forget()
    {
        stamp = {};
        stamp.size = -2;
    }
    ~LoadedTable()
    {
        if (heldFd >= 0) ::close(heldFd);
    }
};

int LegacyDatabase::Open(const std::string& dataFolder, std::unique_ptr<LegacyDatabase>& database, Access access)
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
    // The sorts that build a loaded table's key stay in memory like the copy;
    // the rows an upsert replaces are told to the copies' triggers. The copy
    // is private to this connection and never on disk: space it frees (a
    // table read again drops its old copy) is not overwritten first, as
    // the library's build would have it. Pages four times the default make
    // the copies' trees of many thousand rows shallower and their pages
    // fewer to allocate and touch.
    sqlite3_exec(handle,
                 "PRAGMA page_size = 16384; PRAGMA temp_store = MEMORY; PRAGMA recursive_triggers = ON; "
                 "PRAGMA secure_delete = OFF",
                 nullptr, nullptr, nullptr);
    database.reset(new LegacyDatabase(fs::absolute(dataFolder).lexically_normal().string(), handle));
    if (sqlite3_create_function_v2(handle, "legacy_rows_changed", 2, SQLITE_UTF8, database.get(), &RowsChanged,
                                   nullptr, nullptr, nullptr) != SQLITE_OK) {
        database.reset();
        return kErrInvalidHandle;
    }
    // A transaction a process that ended left unfinished is finished
    // before any table is read: the shared tables and each database's.
    // Read only, it is told and left as it is.
    database->readOnly_ = access == Access::ReadOnly;
    if (database->readOnly_)
        database->unfinished_ = UnfinishedCommits(database->dataFolder_);
    else
        RecoverParadoxCommits(database->dataFolder_);
    database->earlierRecord_ = EarlierRecordUnfinished(database->dataFolder_);
    return kOk;
}

void LegacyDatabase::RowsChanged(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* self = static_cast<LegacyDatabase*>(sqlite3_user_data(context));
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const sqlite3_int64 rowid = sqlite3_value_int64(values[1]);
    for (auto& [path, table] : self->tables_)
        if (name && table->name == name)
            table->kept = std::min(table->kept, static_cast<std::size_t>(std::max<sqlite3_int64>(rowid - 1, 0)));
}

LegacyDatabase::LegacyDatabase(std::string dataFolder, sqlite3* handle)
    : dataFolder_(std::move(dataFolder)), handle_(handle)
{
}

LegacyDatabase::~LegacyDatabase()
{
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    if (depth_ > 0) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    Unlock();
    sqlite3_close_v2(handle_);
}

bool LegacyDatabase::VersionsCurrent()
{
    for (auto& [path, table] : tables_) {
        if (table->changed || !table->Read()) continue;
        bool current = false;
        if (Current(*table, current) != kOk || !current) return false;
    }
    return true;
}

void LegacyDatabase::ForgetVersions()
{
    heldNames_.clear();
    for (auto& [path, table] : tables_)
        if (!table->changed && !table->held) table->Forget();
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

int LegacyDatabase::Load(LoadedTable& table)
{
    // Another process's replacement may fall between the reads of the
    // table's files: they are read again until one whole version was read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        bool replaced = false;
        const int rc = LoadVersion(table, replaced);
        if (!replaced) return rc;
        if (std::chrono::steady_clock::now() > deadline)
            return Fail(kErrLocked, "table " + table.path + " is replaced by other writers faster than it is read");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int LegacyDatabase::LoadVersion(LoadedTable& table, bool& replaced)
{
    table.records = table.written = {};
    table.kept = 0;
    table.appender.reset();
    table.copied = true;
    table.keyPlaces.clear();
    table.keys.reset();
    // The record first, then the table's file held: whatever is read after
    // is one version when both are still the same after it (TableCommit.h).
    TableVersion version;
    if (int rc = CommittedVersion(dataFolder_, table.path, version, message_); rc != kOk) return rc;
    table.Hold();
    // Again the record first, then the table's file: a transaction renames
    // the table's file before it removes its record, so a record gone since
    // the read leaves the file found renamed. The other way round, a
    // transaction that renamed the file and removed its record between the
    // two looks would pass for none, its memo file read beside the old table.
    auto replacedMeanwhile = [&] {
        TableVersion now;
        std::string damage;
        return CommittedVersion(dataFolder_, table.path, now, damage) != kOk || now.commit != version.commit ||
               now.table != version.table || now.memo != version.memo || !(table.stamp == StampOf(table.path));
    };
    ParadoxReader reader;
    if (int rc = reader.Open(version.table, message_, version.memo); rc != kOk) {
        replaced = replacedMeanwhile();
        return rc;
    }
    const ParadoxTable& file = reader.Shape();
    table.rowid.clear();
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (std::none_of(file.fields.begin(), file.fields.end(),
                         [&](const ParadoxField& f) { return EqualNoCase(f.name, name); })) {
            table.rowid = name;
            break;
        }
    }
    std::vector<std::string> key = RowIdentity(fs::path(table.path).stem().string());
    const auto inFile = [&](const std::string& column) {
        return std::any_of(file.fields.begin(), file.fields.end(),
                           [&](const ParadoxField& f) { return EqualNoCase(f.name, column); });
    };
    const bool known = !key.empty() && std::all_of(key.begin(), key.end(), inFile);
    // A table of another layout may hold only the first columns of the
    // identity (a patient's ID without the date and time): no key, but the
    // rows are looked up by them, one patient at a time, and an index of
    // their own finds a patient's rows without reading every row each time.
    std::vector<std::string> lookup;
    if (!known) {
        for (const std::string& column : key) {
            if (!inFile(column)) break;
            lookup.push_back(column);
        }
        key.clear();
        for (int i = 0; i < file.keyFields; ++i) key.push_back(file.fields[static_cast<std::size_t>(i)].name);
    }
    std::string create = "CREATE TABLE " + table.name + " (";
    for (std::size_t i = 0; i < file.fields.size(); ++i)
        create += (i ? ", " : "") + Quoted(file.fields[i].name) + " " + SqlType(file.fields[i].type);
    // The key's index is made before the rows come: a keyed file holds its
    // rows in the key's order, so each goes to the index's end, which costs
    // less than sorting them all after; a row repeating the key is refused
    // as it comes.
    std::string index;
    if (!key.empty()) {
        index = "CREATE UNIQUE INDEX " + table.name + "_key ON " + table.name + " (";
        for (std::size_t i = 0; i < key.size(); ++i) index += (i ? ", " : "") + Quoted(key[i]);
        index += ")";
    } else if (!lookup.empty()) {
        index = "CREATE INDEX " + table.name + "_lookup ON " + table.name + " (";
        for (std::size_t i = 0; i < lookup.size(); ++i) index += (i ? ", " : "") + Quoted(lookup[i]);
        index += ")";
    }
    create += ")";
    // Rows updated or deleted (also by a replacing insert) end the records
    // kept as read.
    const std::string& id = table.rowid;
    const std::string triggers = id.empty() ? std::string("SELECT 1")
                                            : "CREATE TEMP TRIGGER " + table.name + "_updated AFTER UPDATE ON main." +
                                                  table.name + " BEGIN SELECT legacy_rows_changed('" + table.name +
                                                  "', min(OLD." + id + ", NEW." + id +
                                                  ")); END; CREATE TEMP TRIGGER " + table.name +
                                                  "_deleted AFTER DELETE ON main." + table.name +
                                                  " BEGIN SELECT legacy_rows_changed('" + table.name + "', OLD." +
                                                  id + "); END";
    table.copySql = create + "; " + index;
    table.triggerSql = triggers;
    // The records as read serve a later write-back; a database open for
    // reading only never writes one, and a table read again inside a
    // transaction keeps none (a savepoint undone could take rows away from
    // under them): then they are not copied at all.
    const bool keepRecords = !readOnly_ && !id.empty() && depth_ == 0;
    // The rows may stay records only (no copy made) when the key's index can
    // be kept without the copy: each key field's bytes tell its values apart
    // as the index does (a floating zero's two signs would not).
    std::vector<std::pair<std::size_t, std::size_t>> keyPlaces;
    std::vector<bool> keyField(file.fields.size());
    bool recordsOnly = keepRecords;
    for (const std::string& column : key) {
        std::size_t at = 0;
        for (std::size_t f = 0; f < file.fields.size(); ++f) {
            const ParadoxField& field = file.fields[f];
            if (EqualNoCase(field.name, column)) {
                recordsOnly = recordsOnly && field.type != ParadoxType::Number;
                keyPlaces.emplace_back(at, static_cast<std::size_t>(field.size));
                keyField[f] = true;
                break;
            }
            at += static_cast<std::size_t>(field.size);
        }
    }
    if (int rc = Run("SAVEPOINT load; DROP TABLE IF EXISTS " + table.name + (recordsOnly ? "" : "; " + table.copySql));
        rc != kOk) {
        Run("ROLLBACK TO load; RELEASE load");
        return rc;
    }
    // The rows go into the copy as they are read, a statement's rows at a
    // time, never held all at once; while each row's record stands for it,
    // the records alone hold them (the reader hands none of those rows),
    // until a row whose record does not: the copy is made then, the rows
    // before from their records.
    const std::size_t width = file.fields.size();
    std::optional<CopyFiller> filler;
    int rc = SQLITE_OK;
    if (!recordsOnly) {
        filler.emplace(handle_, table.name, width);
        rc = filler->Code();
    }
    ParadoxRecords records;
    int read = kOk;
    if (rc == SQLITE_OK) {
        read = reader.ReadRows(
            [&](Row& row) {
                if (!filler) {
                    rc = sqlite3_exec(handle_, table.copySql.c_str(), nullptr, nullptr, nullptr);
                    if (rc == SQLITE_OK) rc = filler.emplace(handle_, table.name, width).Code();
                    TableRows before(file, records);
                    Row values;
                    for (std::size_t i = 0; rc == SQLITE_OK && i < records.count; ++i) {
                        before.Get(i, values);
                        rc = filler->Add(values);
                    }
                }
                if (rc == SQLITE_OK) rc = filler->Add(row);
                return rc == SQLITE_OK ? kOk : kErrStatement;
            },
            message_, keepRecords ? &records : nullptr, !recordsOnly);
        if (rc == SQLITE_OK && read == kOk && filler) rc = filler->Finish();
        if (rc != SQLITE_OK) read = kOk; // the copy failed, not the file
    }
    // Rows held as records only are checked against their key as the
    // copy's index would check them.
    std::unique_ptr<RecordKeys> keys;
    if (rc == SQLITE_OK && read == kOk && !filler && !keyPlaces.empty()) {
        keys = std::make_unique<RecordKeys>(keyPlaces, RecordSize(file), records.count);
        for (std::size_t i = 0; rc == SQLITE_OK && i < records.count; ++i)
            if (!keys->Take(records.bytes, i)) rc = SQLITE_CONSTRAINT;
    }
    if (rc == SQLITE_OK && read == kOk && filler) rc = sqlite3_exec(handle_, triggers.c_str(), nullptr, nullptr, nullptr);
    // A version that did not stand while it was read is read again, whatever
    // came of the read.
    replaced = replacedMeanwhile();
    if (rc != SQLITE_OK || read != kOk || replaced) {
        // Rows that repeat a key the table promises: the file is damaged.
        if (read == kOk) message_ = "file is not a database";
        filler.reset();
        Run("ROLLBACK TO load; RELEASE load");
        return read == kOk ? kErrStatement : read;
    }
    Run("RELEASE load");
    table.shape = file;
    table.commit = version.commit;
    table.changed = false;
    table.records = std::move(records);
    table.kept = table.records.count;
    table.copied = filler.has_value();
    table.keyPlaces = table.copied ? decltype(keyPlaces){} : std::move(keyPlaces);
    table.keys = std::move(keys);
    table.keyField = std::move(keyField);
    return kOk;
}

int LegacyDatabase::Lock()
{
    if (writersLock_ >= 0) return kOk;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    if (int rc = LockWriters(dataFolder_, deadline, writersLock_, message_); rc != kOk) return rc;
    lockProcess_ = static_cast<long>(::getpid());
    earlierRecord_.clear(); // taking the lock finished every record
    return kOk;
}

void LegacyDatabase::Unlock()
{
    // A child forked while the lock was held closes its copy only: the
    // lock is its parent's to let go.
    if (writersLock_ >= 0 && lockProcess_ == static_cast<long>(::getpid()))
        UnlockWriters(writersLock_);
    else if (writersLock_ >= 0)
        ::close(writersLock_);
    writersLock_ = -1;
    for (auto& [path, table] : tables_) table->held = false;
}

int LegacyDatabase::Current(LoadedTable& table, bool& current)
{
    TableVersion now;
    if (int rc = CommittedVersion(dataFolder_, table.path, now, message_); rc != kOk) return rc;
    current = now.commit == table.commit && table.stamp == StampOf(table.path);
    return kOk;
}

void LegacyDatabase::MarkChanged(const std::string& qualified)
{
    for (auto& [path, table] : tables_)
        if (table->name == qualified) table->changed = true;
}

std::size_t LegacyDatabase::RowCount(const LoadedTable& table)
{
    StatementGuard guard;
    const std::string sql = "SELECT count(*) FROM " + table.name;
    if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &guard.statement, nullptr) != SQLITE_OK ||
        sqlite3_step(guard.statement) != SQLITE_ROW)
        return 0;
    return static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(guard.statement, 0)));
}

int LegacyDatabase::WriteBack()
{
    // Every changed table is written beside its file first; only when all
    // are written are they renamed over the old ones.
    PreparedFiles prepared;
    // The new files stay open, so that each copy is stamped with the file
    // written from it, whatever another writer renames there after the lock.
    std::map<LoadedTable*, int> written;
    auto discard = [&] {
        DiscardTemporaries(dataFolder_, prepared.renames);
        for (const auto& [table, fd] : written) ::close(fd);
    };
    for (auto& [path, table] : tables_) {
        if (!table->changed) continue;
        ParadoxWriter writer(table->shape);
        bool numbered = false;
        if (int rc = Encode(*table, writer, numbered); rc != kOk) {
            discard();
            return rc;
        }
        PreparedFiles files;
        if (int rc = writer.Prepare(path, files, message_); rc != kOk) {
            discard();
            return rc;
        }
        // Rows without a copy stay records, as the file now holds them.
        if (!table->copied && !writer.TakeFileRecords(table->written)) {
            discard();
            return Fail(kErrStatement, "table " + path + " cannot be kept as written");
        }
        if (table->copied) table->written = numbered ? writer.TakeRecords() : ParadoxRecords{};
        written[table.get()] = ::open(files.renames.front().first.c_str(), O_RDONLY | O_CLOEXEC);
        prepared.renames.insert(prepared.renames.end(), files.renames.begin(), files.renames.end());
    }
    if (int rc = CommitRenames(dataFolder_, prepared.renames, prepared.flush, message_); rc != kOk) {
        discard();
        return rc;
    }
    for (auto& [table, fd] : written) {
        table->Hold(fd);
        table->commit.clear();
        table->changed = false;
        table->records = std::move(table->written);
        table->kept = table->records.count;
        table->keys.reset();
    }
    return kOk;
}

int LegacyDatabase::Encode(LoadedTable& table, ParadoxWriter& writer, bool& numbered)
{
    // The leading rows that are still the records read are taken as they
    // are; only the rows after them are converted. The records move into
    // the writer: the copy keeps none until the write-back gives it the
    // records written (a failed one rolls back, and the tables it changed
    // are read again).
    const std::size_t kept = table.copied ? std::min(table.kept, table.records.count) : table.records.count;
    table.kept = 0;
    if (int rc = writer.AddRecords(std::move(table.records), kept, message_); rc != kOk) return rc;
    // Without a copy the records are every row.
    numbered = true;
    if (!table.copied) return kOk;
    writer.Reserve(RowCount(table));
    StatementGuard guard;
    const std::string& id = table.rowid;
    // Where the fields take every name of the rowid, "ORDER BY rowid" would
    // order by a field: a scan that uses no index reads the rows in the
    // copy's order.
    const std::string sql = id.empty() ? "SELECT NULL, * FROM " + table.name + " NOT INDEXED"
                                       : "SELECT " + id + ", * FROM " + table.name + " WHERE " + id + " > ?1 ORDER BY " + id;
    if (int rc = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &guard.statement, nullptr); rc != SQLITE_OK)
        return FailSqlite(rc);
    if (!id.empty()) sqlite3_bind_int64(guard.statement, 1, static_cast<sqlite3_int64>(kept));
    const int count = sqlite3_column_count(guard.statement) - 1;
    Row row(static_cast<std::size_t>(count));
    // The records written stand for the rows of the next write-back when
    // the rows are numbered 1, 2, ... in their order.
    sqlite3_int64 next = static_cast<sqlite3_int64>(kept) + 1;
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {
        numbered = numbered && !id.empty() && sqlite3_column_int64(guard.statement, 0) == next++;
        for (int c = 0; c < count; ++c) AssignColumn(guard.statement, c + 1, row[static_cast<std::size_t>(c)]);
        if (int added = writer.Add(row, message_); added != kOk) return added;
    }
    return rc == SQLITE_DONE ? kOk : FailSqlite(rc);
}

int LegacyDatabase::Attach(const std::string& table, std::string& qualified, LoadedTable** loaded, bool copy)
{
    if (!earlierRecord_.empty() && !(earlierRecord_ = EarlierRecordUnfinished(dataFolder_)).empty())
        return Fail(kErrStatement, earlierRecord_);
    // A table held as read is not looked up again: its folder may have
    // been renamed or unmounted since.
    const bool held = holdVersions_ && depth_ == 0;
    std::string path;
    const auto name = held ? heldNames_.find(table) : heldNames_.end();
    const auto heldTable = name != heldNames_.end() ? tables_.find(name->second) : tables_.end();
    if (heldTable != tables_.end() && heldTable->second->Read())
        path = heldTable->first;
    else if (int rc = ResolveTable(table, path); rc != kOk)
        return Fail(rc, "table not found: " + table);
    if (held) heldNames_[table] = path;
    auto known = tables_.find(path);
    if (known == tables_.end()) {
        if (depth_ > 0) return Fail(kErrStatement, "table " + table + " is not part of the open transaction");
        auto slot = std::make_unique<LoadedTable>();
        slot->path = path;
        slot->name = "t" + std::to_string(nextAlias_++);
        known = tables_.emplace(path, std::move(slot)).first;
        known->second->stamp.size = -2; // never read
    }
    LoadedTable& slot = *known->second;
    // Inside a transaction the writers' lock holds every table; a copy is
    // read again whenever another commit replaced its table since it was
    // read, unless the versions read are held (a run reading a whole folder
    // then checks them all at once with VersionsCurrent).
    const bool keep = holdVersions_ && depth_ == 0 && slot.Read();
    bool current = slot.changed || keep;
    if (!current)
        if (int rc = Current(slot, current); rc != kOk) return rc;
    slot.held = slot.held || depth_ > 0;
    if (!current) {
        if (int rc = Load(slot); rc != kOk) {
            slot.Forget();
            return rc;
        }
    }
    if (copy)
        if (int rc = MakeCopy(slot); rc != kOk) return rc;
    qualified = slot.name;
    if (loaded) *loaded = &slot;
    return kOk;
}

int LegacyDatabase::MakeCopy(LoadedTable& table)
{
    if (table.copied) return kOk;
    if (int rc = Run("SAVEPOINT load; DROP TABLE IF EXISTS " + table.name + "; " + table.copySql); rc != kOk) {
        const std::string message = message_;
        Run("ROLLBACK TO load; RELEASE load");
        return Fail(rc, message);
    }
    CopyFiller filler(handle_, table.name, table.shape.fields.size());
    TableRows rows(table.shape, table.records);
    Row values;
    int rc = filler.Code();
    for (std::size_t i = 0; rc == SQLITE_OK && i < rows.Count(); ++i) {
        rows.Get(i, values);
        rc = filler.Add(values);
    }
    if (rc == SQLITE_OK) rc = filler.Finish();
    if (rc == SQLITE_OK) rc = sqlite3_exec(handle_, table.triggerSql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int code = FailSqlite(rc);
        const std::string message = message_;
        Run("ROLLBACK TO load; RELEASE load");
        return Fail(code, message);
    }
    Run("RELEASE load");
    table.copied = true;
    table.kept = table.records.count;
    table.keys.reset();
    return kOk;
}

int LegacyDatabase::ReadRows(const std::string& table, const std::function<int(TableRows&)>& use)
{
    std::string qualified;
    LoadedTable* loaded = nullptr;
    if (int rc = Attach(table, qualified, &loaded, false); rc != kOk) return rc;
    if (loaded->copied) return Fail(kErrNotSupported, "the rows of " + table + " are in the working copy only");
    message_.clear();
    TableRows rows(loaded->shape, loaded->records);
    return use(rows);
}

int LegacyDatabase::AttachTogether(const std::vector<std::string>& tables, std::vector<std::string>& qualified,
                                   std::vector<LoadedTable*>* used)
{
    // Outside a transaction another process may commit between the loads of
    // two tables: they are one committed version of each table and of each
    // transaction when, after the last load, every copy is still current
    // (a version once replaced never comes back: its file stays held).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        std::vector<LoadedTable*> loaded(tables.size());
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (int rc = Attach(tables[i], qualified[i], &loaded[i]); rc != kOk) return rc;
        bool together = true;
        for (std::size_t i = 0; together && depth_ == 0 && !holdVersions_ && tables.size() > 1 && i < loaded.size();
             ++i)
            if (int rc = Current(*loaded[i], together); rc != kOk) return rc;
        if (together) {
            if (used) used->insert(used->end(), loaded.begin(), loaded.end());
            return kOk;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return Fail(kErrLocked, "the tables are replaced by other writers faster than they are read");
    }
}

int LegacyDatabase::Prepare(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                            sqlite3_stmt*& statement, std::vector<LoadedTable*>* used)
{
    statement = nullptr;
    std::vector<std::string> qualified(tables.size());
    if (int rc = AttachTogether(tables, qualified, used); rc != kOk) return rc;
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
    if (depth_ == 0 && !tables.empty()) {
        // A statement of its own: its tables are held and written back
        // as one transaction.
        if (int rc = BeginTransaction(tables); rc != kOk) return rc;
        long long count = 0;
        if (int rc = Execute(sql, tables, parameters, &count); rc != kOk) {
            const std::string message = message_;
            Rollback();
            message_ = message;
            return rc;
        }
        const int rc = Commit();
        if (rc == kOk && changed) *changed = count;
        return rc;
    }
    StatementGuard guard;
    std::vector<LoadedTable*> used;
    if (int rc = Prepare(sql, tables, parameters, guard.statement, &used); rc != kOk) return rc;
    const auto before = sqlite3_total_changes64(handle_);
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    if (changed) *changed = sqlite3_changes64(handle_);
    if (sqlite3_total_changes64(handle_) != before)
        for (LoadedTable* table : used) table->changed = true;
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
    // One pass into runs of fields that double in size up to a bound: the
    // answer grows without moving its fields and without counting its rows
    // by running the statement twice.
    constexpr std::size_t kLongestRun = 4096; // rows
    std::vector<std::vector<FieldValue>> runs;
    std::size_t rows = 8;
    const auto width = static_cast<std::size_t>(count);
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {
        if (runs.empty() || runs.back().size() + width > runs.back().capacity()) {
            runs.emplace_back().reserve(rows * width);
            rows = std::min(rows * 2, kLongestRun);
        }
        std::vector<FieldValue>& run = runs.back();
        for (int c = 0; c < count; ++c) AssignColumn(guard.statement, c, run.emplace_back());
    }
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    answer = Answer::FromRuns(std::move(columns), std::move(runs));
    return kOk;
}

int LegacyDatabase::QueryBlocks(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                                std::size_t rows, const std::function<void(const std::vector<Row>&)>& take)
{
    StatementGuard guard;
    if (int rc = Prepare(sql, tables, parameters, guard.statement); rc != kOk) return rc;
    const int count = sqlite3_column_count(guard.statement);
    std::vector<Row> block(std::max<std::size_t>(rows, 1), Row(static_cast<std::size_t>(count)));
    std::size_t filled = 0;
    int rc;
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {
        Row& row = block[filled];
        for (int c = 0; c < count; ++c) AssignColumn(guard.statement, c, row[static_cast<std::size_t>(c)]);
        if (++filled == block.size()) {
            take(block);
            filled = 0;
        }
    }
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    if (filled > 0) {
        block.resize(filled);
        take(block);
    }
    return kOk;
}

int LegacyDatabase::OpenLive(const std::string& table, const std::vector<std::string>& columns,
                             std::string_view condition, const Row& parameters, std::unique_ptr<LiveAnswer>& answer)
{
    answer.reset();
    if (int rc = BeginTransaction({table}); rc != kOk) return rc;
    std::string qualified;
    LoadedTable* loaded = nullptr;
    int rc = Attach(table, qualified, &loaded);
    // The rows are told apart by the copy's rowid under the name no field
    // takes (as the write-back does); a table whose fields take every name
    // of it has no such rowid, and its rows cannot be changed one by one.
    const std::string id = rc == kOk ? loaded->rowid : std::string();
    if (rc == kOk && id.empty())
        rc = Fail(kErrStatement, "table " + table + " has fields named rowid, _rowid_ and oid: its records "
                                 "cannot be changed one by one");
    std::string sql = "SELECT " + id;
    for (const std::string& column : columns) sql += ", \"" + column + "\"";
    sql += " FROM {0}";
    if (!condition.empty()) sql += " WHERE " + std::string(condition);
    sql += " ORDER BY " + id;
    std::unique_ptr<Answer> rows;
    if (rc == kOk) rc = Query(sql, {table}, parameters, rows);
    if (rc != kOk) {
        std::string message = message_;
        Rollback();
        message_ = message;
        return rc;
    }
    answer.reset(new LiveAnswer(*this, qualified, id, columns));
    Row row;
    while (rows->NextRow(row) == kOk) {
        answer->rowids_.push_back(AsInteger(row.front()));
        row.erase(row.begin());
        answer->rows_.push_back(std::move(row));
    }
    return kOk;
}

// Appends the records of rows a block insert put after a table's kept
// records, while each row lands right after them and its values are what
// the file gives back (so the copy, which keeps them as they are, and the
// records give back the same row; values given otherwise are made so
// before, see GivenAsStored).
class LegacyDatabase::RecordAppender {
public:
    RecordAppender(LoadedTable* table, const std::vector<std::string>& columns) : table_(table)
    {
        if (!table_ || table_->rowid.empty() || table_->kept != table_->records.count) {
            table_ = nullptr;
            return;
        }
        const std::vector<ParadoxField>& fields = table_->shape.fields;
        for (const std::string& column : columns) {
            const auto found = std::find_if(fields.begin(), fields.end(),
                                            [&](const ParadoxField& f) { return EqualNoCase(f.name, column); });
            if (found == fields.end()) {
                table_ = nullptr;
                return;
            }
            inOrder_ = inOrder_ && static_cast<std::size_t>(found - fields.begin()) == fieldOf_.size();
            fieldOf_.push_back(static_cast<std::size_t>(found - fields.begin()));
        }
        inOrder_ = inOrder_ && fieldOf_.size() == fields.size();
        if (!table_->appender) table_->appender = std::make_unique<ParadoxWriter>(table_->shape);
        row_.resize(fields.size());
    }

    // Rows were put into the copy without their rowids known.
    void Stop() { table_ = nullptr; }

    void Inserted(const Row& given, sqlite3_int64 rowid)
    {
        if (table_ && rowid == static_cast<sqlite3_int64>(table_->records.count) + 1)
            Append(given);
        else
            table_ = nullptr;
    }

    // Appends the record of the row, when its values are what the copy
    // would keep; false (and no more records) otherwise.
    bool Append(const Row& given)
    {
        if (!table_) return false;
        ParadoxRecords& records = table_->records;
        bool exact = true;
        // Rows of every column in the fields' order are taken as they are.
        const bool whole = inOrder_ && given.size() == fieldOf_.size();
        if (!whole) std::fill(row_.begin(), row_.end(), FieldValue{});
        for (std::size_t i = 0; exact && i < fieldOf_.size() && i < given.size(); ++i) {
            exact = ReadBackAsGiven(table_->shape.fields[fieldOf_[i]].type, given[i]);
            if (!whole) row_[fieldOf_[i]] = given[i];
        }
        if (exact && table_->appender->AppendRecord(whole ? given : row_, records)) {
            table_->kept = records.count;
            return true;
        }
        table_ = nullptr;
        return false;
    }

private:
    LoadedTable* table_;
    std::vector<std::size_t> fieldOf_; // each column's field
    bool inOrder_ = true;              // every field, in order
    Row row_;                          // in the fields' order
};

namespace {

// `rows` of `columns` with each value as the table's field gives it back
// once written (ParadoxWriter::StoredValue), so that a row is checked
// against the key as the file will hold it, in the copy's index as in the
// records' keys ("08:00" repeats a stored "08:00:00", a logical 2 a 1), and
// the copy holds what a table read again holds (an empty text outside the
// key is a blank). A text of a key field that is written blank is the empty
// text: one key in the copy's index, as an empty text key always was there
// (the records leave such a row to the copy). `rows` itself when every
// value is so already; else the rows converted, in `converted`. `writer` is
// made when a value is converted.
const std::vector<Row>& GivenAsStored(const ParadoxTable& shape, const std::vector<bool>& keyField,
                                      std::unique_ptr<ParadoxWriter>& writer, const std::vector<std::string>& columns,
                                      const std::vector<Row>& rows, std::vector<Row>& converted)
{
    std::vector<std::size_t> fieldOf;
    for (const std::string& column : columns) {
        const auto found = std::find_if(shape.fields.begin(), shape.fields.end(),
                                        [&](const ParadoxField& f) { return EqualNoCase(f.name, column); });
        fieldOf.push_back(static_cast<std::size_t>(found - shape.fields.begin()));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < rows[r].size() && i < fieldOf.size(); ++i) {
            if (fieldOf[i] == shape.fields.size() || ReadBackAsGiven(shape.fields[fieldOf[i]].type, rows[r][i]))
                continue;
            if (!writer) writer = std::make_unique<ParadoxWriter>(shape);
            FieldValue stored;
            if (!writer->StoredValue(fieldOf[i], rows[r][i], stored)) continue;
            const bool keyText =
                fieldOf[i] < keyField.size() && keyField[fieldOf[i]] && std::holds_alternative<std::string>(rows[r][i]);
            if (keyText && IsBlank(stored)) {
                if (std::get<std::string>(rows[r][i]).empty()) continue;
                stored = std::string();
            }
            if (converted.empty()) converted = rows;
            converted[r][i] = std::move(stored);
        }
    }
    return converted.empty() ? rows : converted;
}

} // namespace

int LegacyDatabase::InsertBlock(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<Row>& given, std::size_t& written)
{
    written = 0;
    // Alone, the block is a transaction of its own; inside one it keeps the
    // rows before a failure, so it needs no savepoint (whose journal would
    // copy every page the block touches).
    const bool alone = depth_ == 0;
    if (alone)
        if (int rc = BeginTransaction({table}); rc != kOk) return rc;
    std::string qualified;
    LoadedTable* loaded = nullptr;
    int result = Attach(table, qualified, &loaded, false);
    std::vector<Row> converted;
    const std::vector<Row>& rows =
        result == kOk ? GivenAsStored(loaded->shape, loaded->keyField, loaded->appender, columns, given, converted)
                      : given;
    // Rows of a table held as records only are appended as records while
    // the copy would keep their values as given; the copy is made for the rest.
    std::size_t taken = 0;
    if (result == kOk && !loaded->copied) {
        taken = InsertRecords(*loaded, columns, rows, written);
        if (taken < rows.size()) result = MakeCopy(*loaded);
    }
    // A row repeating a key is passed over by the statement itself: a
    // statement that may end in a violation would have SQLite keep a copy
    // of every page it touches, row by row, for undoing it.
    std::string head = "INSERT OR IGNORE INTO " + qualified + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) head += (i ? ", \"" : "\"") + columns[i] + "\"";
    head += ") VALUES ";
    // Rows appended after the records kept are encoded at once, so that the
    // write-back takes them as they are too.
    RecordAppender appender(result == kOk && taken < rows.size() ? loaded : nullptr, columns);
    const std::size_t width = columns.size();
    const std::size_t batch = RowsPerStatement(handle_, width);
    // Rows up to this one go one by one: a statement of many rows that was
    // refused took none of them, and only the refused row is passed over.
    std::size_t singly = 0;
    // The rows outlive each step, so their texts are bound without a copy;
    // a statement keeps the values bound for the block's next rows, and its
    // bindings go before it waits for its next use.
    std::map<sqlite3_stmt*, RowBinder> binders;
    for (std::size_t r = taken; result == kOk && r < rows.size();) {
        const std::size_t count = r < singly ? 1 : std::min(batch, rows.size() - r);
        sqlite3_stmt* statement = nullptr;
        result = CachedStatement(head + ValuePlaces(width, count), statement);
        if (result != kOk) break;
        RowBinder& binder = binders.try_emplace(statement, statement, width * count).first->second;
        BindRows(binder, &rows[r], count, width);
        const int rc = sqlite3_step(statement);
        const auto added = static_cast<std::size_t>(sqlite3_changes64(handle_));
        const sqlite3_int64 last = sqlite3_last_insert_rowid(handle_);
        const bool refused = (rc & 0xFF) == SQLITE_CONSTRAINT;
        if (rc != SQLITE_DONE && !refused) result = FailSqlite(rc);
        sqlite3_reset(statement);
        if (rc == SQLITE_DONE) {
            written += added;
            // Each row taken got the rowid after the one before; which rows a
            // statement passed over is not told, so no record follows then.
            for (std::size_t i = 0; i < count && added == count; ++i)
                appender.Inserted(rows[r + i], last - static_cast<sqlite3_int64>(count - 1 - i));
            if (added != count) appender.Stop();
            r += count;
        } else if (refused) {
            if (count > 1) singly = r + count;
            else ++r;
        }
    }
    for (const auto& [statement, binder] : binders) sqlite3_clear_bindings(statement);
    if (written > 0) loaded->changed = true;
    if (!alone) return result;
    if (int rc = Commit(); result == kOk) result = rc;
    return result;
}

std::size_t LegacyDatabase::InsertRecords(LoadedTable& table, const std::vector<std::string>& columns,
                                          const std::vector<Row>& rows, std::size_t& written)
{
    RecordAppender appender(&table, columns);
    ParadoxRecords& records = table.records;
    const std::size_t size = RecordSize(table.shape);
    if (!table.keyPlaces.empty() && !table.keys) {
        table.keys = std::make_unique<RecordKeys>(table.keyPlaces, size, records.count + rows.size());
        for (std::size_t i = 0; i < records.count; ++i) table.keys->Take(records.bytes, i);
    }
    std::size_t r = 0;
    for (; r < rows.size() && appender.Append(rows[r]); ++r) {
        // A row repeating a key is left out, as the copy's insert leaves it.
        if (table.keys && !table.keys->Take(records.bytes, records.count - 1)) {
            records.bytes.resize(records.bytes.size() - size);
            table.kept = --records.count;
            continue;
        }
        ++written;
    }
    return r;
}

int LegacyDatabase::CachedStatement(const std::string& sql, sqlite3_stmt*& statement)
{
    auto& cached = statements_[sql];
    if (!cached) {
        const int rc = sqlite3_prepare_v3(handle_, sql.c_str(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &cached, nullptr);
        if (rc != SQLITE_OK) {
            const int code = FailSqlite(rc);
            statements_.erase(sql);
            return code;
        }
    }
    statement = cached;
    message_.clear();
    return kOk;
}

int LegacyDatabase::BeginTransaction(const std::vector<std::string>& tables)
{
    if (readOnly_) return Fail(kErrNotSupported, "the database is open for reading only");
    if (depth_ == 0) {
        // The writers' lock first (which finishes a transaction left
        // unfinished), then each table as the lock found it.
        std::string qualified;
        int rc = Lock();
        for (std::size_t i = 0; rc == kOk && i < tables.size(); ++i) {
            LoadedTable* loaded = nullptr;
            rc = Attach(tables[i], qualified, &loaded, false);
            if (rc == kOk) loaded->held = true;
        }
        if (rc != kOk) {
            Unlock();
            return rc;
        }
        if (int rc = Run("BEGIN IMMEDIATE"); rc != kOk) {
            Unlock();
            return rc;
        }
    } else {
        if (int rc = Run("SAVEPOINT level" + std::to_string(depth_)); rc != kOk) return rc;
        auto& marks = savepoints_.emplace_back();
        for (auto& [path, table] : tables_) marks.push_back({table.get(), table->records.count, table->copied});
    }
    ++depth_;
    return kOk;
}

int LegacyDatabase::Commit()
{
    if (depth_ == 0) return Fail(kErrInvalidHandle, "no transaction");
    int rc = depth_ == 1 ? WriteBack() : kOk;
    if (rc == kOk) rc = depth_ == 1 ? Run("COMMIT") : Run("RELEASE level" + std::to_string(depth_ - 1));
    if (rc != kOk) {
        const std::string message = message_;
        Rollback();
        message_ = message;
        return rc;
    }
    if (--depth_ == 0)
        Unlock();
    else
        savepoints_.pop_back();
    return kOk;
}

int LegacyDatabase::Rollback()
{
    if (depth_ == 0) return Fail(kErrInvalidHandle, "no transaction");
    --depth_;
    if (depth_ == 0) {
        const int rc = Run("ROLLBACK");
        // The copies of the tables held go back to what SQLite had; they
        // are read again from their files before the next use.
        for (auto& [path, table] : tables_) {
            if (!table->held && !table->changed) continue;
            table->changed = false;
            table->stamp = {};
            table->stamp.size = -2;
        }
        Unlock();
        return rc;
    }
    // Records appended since the savepoint go with the rows they stood for;
    // a copy made since goes with the savepoint, and the records are the
    // rows again.
    for (const TableMark& mark : savepoints_.back()) {
        LoadedTable* table = mark.table;
        if (table->records.count > mark.records) {
            table->records.bytes.resize(table->records.bytes.size() / table->records.count * mark.records);
            table->records.count = mark.records;
            table->keys.reset();
        }
        table->kept = std::min(table->kept, mark.records);
        if (!mark.copied) {
            table->copied = false;
            table->kept = table->records.count;
        }
    }
    savepoints_.pop_back();
    const std::string level = "level" + std::to_string(depth_);
    return Run("ROLLBACK TO " + level + "; RELEASE " + level);
}

} // namespace platform::legacydb
