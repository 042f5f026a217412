#include "legacy/testing/ConverterInputFixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace legacy::testing {

namespace {

class Connection {
public:
    explicit Connection(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "";
            sqlite3_free(error);
            throw std::runtime_error(message + ": " + sql);
        }
    }
    sqlite3* Get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Binds an optional value as blank or the value.
template <class T>
void BindOptional(sqlite3_stmt* statement, int index, const std::optional<T>& value) {
    if (!value) sqlite3_bind_null(statement, index);
    else if constexpr (std::is_same_v<T, std::string>) sqlite3_bind_text(statement, index, value->c_str(), -1, SQLITE_TRANSIENT);
    else if constexpr (std::is_floating_point_v<T>) sqlite3_bind_double(statement, index, *value);
    else sqlite3_bind_int64(statement, index, *value);
}

void InsertRows(Connection& db, const std::string& sql, const std::function<void(sqlite3_stmt*, std::size_t)>& bind,
                std::size_t count) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.Get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.Get()));
    db.Exec("BEGIN");
    for (std::size_t i = 0; i < count; ++i) {
        bind(statement, i);
        if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.Get()));
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    sqlite3_finalize(statement);
    db.Exec("COMMIT");
}

} // namespace

void WriteSingleTableLayout(const std::string& folder, const std::vector<SingleTablePatient>& patients,
                            const std::vector<SingleTableLogbookRow>& logbook) {
    std::filesystem::create_directories(folder);
    {
        std::string columns = "ID INTEGER, NAME TEXT, HYPO REAL, LOW REAL, HIGH REAL";
        for (int field = 5; field <= 25; ++field) columns += ", F" + std::to_string(field) + " TEXT";
        columns += ", VISIT1 DATE, VISIT2 DATE, VISIT3 DATE, VISIT4 DATE";
        Connection db(folder + "/PATIENT.DB");
        db.Exec("CREATE TABLE PATIENT (" + columns + ")");
        InsertRows(db, "INSERT INTO PATIENT (ID, NAME, HYPO, LOW, HIGH, VISIT1, VISIT2, VISIT3, VISIT4) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   [&](sqlite3_stmt* s, std::size_t i) {
                       const SingleTablePatient& p = patients[i];
                       sqlite3_bind_int64(s, 1, p.id);
                       sqlite3_bind_text(s, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
                       sqlite3_bind_double(s, 3, p.hypo);
                       sqlite3_bind_double(s, 4, p.low);
                       sqlite3_bind_double(s, 5, p.high);
                       for (int v = 0; v < 4; ++v) BindOptional(s, 6 + v, p.visits[static_cast<std::size_t>(v)]);
                   },
                   patients.size());
    }
    Connection db(folder + "/LOGBOOK.DB");
    db.Exec("CREATE TABLE LOGBOOK (ID INTEGER, \"DATE\" DATE, \"TIME\" INTEGER, BG INTEGER, F4 TEXT, "
            "INSULIN1 REAL, INSULIN2 REAL, CODE INTEGER)");
    InsertRows(db, "INSERT INTO LOGBOOK VALUES (?, ?, ?, ?, NULL, ?, ?, ?)",
               [&](sqlite3_stmt* s, std::size_t i) {
                   const SingleTableLogbookRow& r = logbook[i];
                   sqlite3_bind_int64(s, 1, r.id);
                   sqlite3_bind_text(s, 2, r.date.c_str(), -1, SQLITE_TRANSIENT);
                   BindOptional(s, 3, r.minutes);
                   sqlite3_bind_int64(s, 4, r.bg);
                   BindOptional(s, 5, r.insulin1);
                   BindOptional(s, 6, r.insulin2);
                   sqlite3_bind_int64(s, 7, r.code);
               },
               logbook.size());
}

namespace {

void WriteSplitTable(const std::string& path, const std::string& table, std::size_t fields,
                     const std::vector<SplitRow>& rows) {
    Connection db(path);
    std::string columns = "ID INTEGER";
    std::string places = "?";
    for (std::size_t field = 1; field < fields; ++field) {
        columns += field == 1 && table == "LOGBOOK" ? ", \"DATE\" TEXT"
                 : field == 2 && table == "LOGBOOK" ? ", \"TIME\" TEXT"
                                                    : ", F" + std::to_string(field) + " TEXT";
        places += ", ?";
    }
    db.Exec("CREATE TABLE " + table + " (" + columns + ")");
    InsertRows(db, "INSERT INTO " + table + " VALUES (" + places + ")",
               [&](sqlite3_stmt* s, std::size_t i) {
                   for (std::size_t field = 0; field < fields; ++field) {
                       const std::optional<std::string> blank;
                       BindOptional(s, static_cast<int>(field + 1), field < rows[i].size() ? rows[i][field] : blank);
                   }
               },
               rows.size());
}

} // namespace

void WriteSplitLayout(const std::string& folder, const std::vector<SplitRow>& patients,
                      const std::vector<SplitRow>& logbook, const std::optional<std::vector<SplitRow>>& targets,
                      const std::optional<std::vector<SplitRow>>& details) {
    std::filesystem::create_directories(folder);
    WriteSplitTable(folder + "/PATIENT.DB", "PATIENT", 6, patients);
    WriteSplitTable(folder + "/LOGBOOK.DB", "LOGBOOK", 8, logbook);
    if (targets) WriteSplitTable(folder + "/PAT_CA.DB", "PAT_CA", 30, *targets);
    if (details) WriteSplitTable(folder + "/PAT_DC.DB", "PAT_DC", 13, *details);
}

void WritePatname(const std::string& folder, int announced, const std::vector<PatnameFixtureEntry>& entries,
                  std::optional<std::size_t> cutAt) {
    std::filesystem::create_directories(folder);
    std::string bytes(6, '\0');
    bytes[4] = static_cast<char>(announced % 16);
    bytes[5] = static_cast<char>(announced / 16);
    for (const PatnameFixtureEntry& entry : entries) {
        // The folder block counts its length byte and two bytes before the name.
        bytes += static_cast<char>(entry.folder.size() + 3);
        bytes += "\x01\x02";
        bytes += entry.folder;
        bytes += static_cast<char>(entry.name.size());
        bytes += entry.name;
    }
    if (cutAt) bytes.resize(*cutAt);
    std::ofstream(folder + "/patname.dat", std::ios::binary) << bytes;
}

void WritePatFile(const std::string& path, const PatFileHeader& header, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "Lorant\tData\r\n"
        << "Device\t" << header.device << "\r\n"
        << "Patient\t" << header.pid << "\r\n"
        << "High\t" << header.high << "\r\n"
        << "Low\t" << header.low << "\r\n"
        << "Hypo\t" << header.hypo << "\r\n"
        << "Columns\t-\r\n";
    for (const std::string& line : lines) out << line << "\r\n";
}

} // namespace legacy::testing
