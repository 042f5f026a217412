#include "platform/db/ReadForward.h"

#include <array>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/db/src/RowCells.h"
#include "platform/db/src/RowIo.h"

namespace platform::db {

namespace {

// The current row's cells as the engine holds them, without conversion.
void readRawCells(const detail::Statement& stmt, std::vector<RecordBinding::RawCell>& cells)
{
    // One turn of the connection's lock for the row; reading a number from a
    // cell takes none.
    sqlite3_mutex* mutex = sqlite3_db_mutex(sqlite3_db_handle(stmt.get()));
    sqlite3_mutex_enter(mutex);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = detail::rawCell(sqlite3_column_value(stmt.get(), static_cast<int>(i)));
    sqlite3_mutex_leave(mutex);
}

void checkBinding(const RecordBinding& binding, const std::vector<FieldInfo>& fields)
{
    if (binding.maxOrdinal() > static_cast<int>(fields.size()))
        throw DbError(kErrItemNotFound,
                      "The binding names a column beyond the record set's " + std::to_string(fields.size()) + ".",
                      "Recordset::Bind");
}

} // namespace

void readForward(Connection& connection, std::string_view sql, std::span<const Value> parameters,
                 const RecordBinding& binding, const std::function<bool()>& row)
{
    if (!connection.isOpen()) throw DbError(kErrNoConnection, "The connection is not open.", "Recordset::Open");
    try {
        detail::Statement stmt(connection.session()->handle(), sql, "Recordset::Open");
        stmt.bindAll(parameters);
        std::vector<FieldInfo> fields;
        detail::describeColumns(stmt, 0, fields);
        checkBinding(binding, fields);
        // One row of raw cells and one of values, used again for each row read.
        std::vector<RecordBinding::RawCell> cells(fields.size());
        std::vector<Value> values(fields.size());
        while (stmt.step()) {
            // Plain numbers go straight into the buffer; anything else takes a
            // record set's way through values, with its conversions and errors.
            readRawCells(stmt, cells);
            if (!binding.fillRaw(cells.data(), fields)) {
                detail::readRow(stmt, 0, fields, values.data());
                binding.fill(values.data(), fields);
            }
            if (!row()) break;
        }
    } catch (const DbError& e) {
        connection.fail(e);
    }
}

namespace {

// The rows of "SELECT <columns> <from>" on `db` into the binding's buffer,
// the engine handing each row's cells over in one piece; raises DbError.
void readColumnsOn(sqlite3* db, std::string_view columns, std::string_view from, std::span<const Value> parameters,
                   const RecordBinding& binding, const std::function<bool()>& row)
{
    const std::string select = "SELECT " + std::string(columns) + " " + std::string(from);
    // The fields come from the statement as the caller wrote it; it is
    // prepared for them alone and never run.
    std::vector<FieldInfo> fields;
    {
        const detail::Statement described(db, select, "Recordset::Open");
        detail::describeColumns(described, 0, fields);
    }
    checkBinding(binding, fields);
    detail::Statement stmt(
        db, "SELECT " + std::string(detail::kRowCellsFunction) + "(" + std::string(columns) + ") " + std::string(from),
        "Recordset::Open");
    stmt.bindAll(parameters);
    std::vector<RecordBinding::RawCell> cells(fields.size());
    std::vector<std::string_view> texts(fields.size());
    std::vector<Value> values(fields.size());
    while (stmt.step()) {
        detail::unpackColumnCells(stmt.get(), 0, cells, texts, "Recordset::MoveNext");
        if (!binding.fillRaw(cells.data(), fields)) {
            detail::readCells(cells.data(), texts.data(), fields, values.data());
            binding.fill(values.data(), fields);
        }
        if (!row()) break;
    }
}

// The first bytes of a database file: its journal kind, its change counter
// and the rest of what describes its state.
using FileHeader = std::array<unsigned char, 100>;

// The header of the file the handle has open, read from that file itself
// (not by its name) and so under the handle's own lock; false when unread.
bool readFileHeader(sqlite3* db, FileHeader& header)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    return file->pMethods->xRead(file, header.data(), static_cast<int>(header.size()), 0) == SQLITE_OK;
}

// Whether writers of the file keep a rollback journal (format versions 1):
// then a handle in a read transaction keeps every other from committing.
// Versions 2 mean a write-ahead log, where it does not.
bool keepsRollbackJournal(const FileHeader& header) { return header[18] == 1 && header[19] == 1; }

// Whether the handle itself keeps a rollback journal: asked once its read
// has begun, it tells the mode it found the file in then.
bool handleKeepsRollbackJournal(sqlite3* db)
{
    try {
        detail::Statement mode(db, "PRAGMA journal_mode", "Recordset::Open");
        return mode.step() && mode.columnText(0) != "wal";
    } catch (const DbError&) {
        return false;
    }
}

std::array<std::atomic<std::uint64_t>, kAtOnceFallbackKinds> fallbacks;

std::mutex hookMutex;
std::function<void(std::size_t)>& readBegunHook()
{
    static std::function<void(std::size_t)> hook;
    return hook;
}

void readBegun(std::size_t part)
{
    std::function<void(std::size_t)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = readBegunHook();
    }
    if (hook) hook(part);
}

// Counts the fallback; the read goes back to the connection.
bool fallBack(AtOnceFallback why)
{
    fallbacks[static_cast<std::size_t>(why)].fetch_add(1, std::memory_order_relaxed);
    return false;
}

// Readers taken for one read, each in a read transaction, given back after:
// kept for the next read, except one whose read began but was refused (a
// handle left on a write-ahead log would hold the file in that mode, which
// no other program could then leave).
class Readers {
public:
    explicit Readers(detail::Session& session) : session_(session) {}
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;
    ~Readers()
    {
        for (std::size_t i = 0; i < readers_.size(); ++i) {
            sqlite3* reader = readers_[i];
            const bool ended = sqlite3_get_autocommit(reader) ||
                               sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            session_.giveBackReader(reader, ended && i != refused_);
        }
    }
    // One more reader whose read transaction has begun, proved to read the
    // state the connection would read; the reason it cannot serve otherwise.
    std::optional<AtOnceFallback> add()
    {
        sqlite3* reader = session_.takeReader();
        if (!reader) return AtOnceFallback::NoReader;
        readers_.push_back(reader);
        const int rc = sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return (rc & 0xff) == SQLITE_BUSY ? AtOnceFallback::WouldWait : AtOnceFallback::NotBegun;
        const std::optional<AtOnceFallback> why = proveState(reader);
        if (why)
            refused_ = readers_.size() - 1;
        else
            readBegun(readers_.size() - 1);
        return why;
    }
    sqlite3* operator[](std::size_t i) const { return readers_[i]; }

private:
    // Proved under the read just begun on `reader`, on the file as it reads
    // it now, whatever a handle saw before: a rollback journal, in the
    // handle's own mode and in the file's, and the state the connection's
    // file is in, which no commit can change while the first reader holds
    // its read. The shared handle is held, so its file is read here safely.
    std::optional<AtOnceFallback> proveState(sqlite3* reader)
    {
        FileHeader header{};
        if (!readFileHeader(reader, header)) return AtOnceFallback::NotBegun;
        if (!keepsRollbackJournal(header) || !handleKeepsRollbackJournal(reader)) return AtOnceFallback::WriteAheadLog;
        if (readers_.size() == 1 && !readFileHeader(session_.handle(), first_)) return AtOnceFallback::NotBegun;
        if (header != first_) return AtOnceFallback::OtherState;
        return std::nullopt;
    }

    detail::Session& session_;
    std::vector<sqlite3*> readers_;
    std::size_t refused_ = std::numeric_limits<std::size_t>::max();
    FileHeader first_{};
};

} // namespace

void readForwardColumns(Connection& connection, std::string_view columns, std::string_view from,
                        std::span<const Value> parameters, const RecordBinding& binding,
                        const std::function<bool()>& row)
{
    if (!connection.isOpen()) throw DbError(kErrNoConnection, "The connection is not open.", "Recordset::Open");
    try {
        readColumnsOn(connection.session()->handle(), columns, from, parameters, binding, row);
    } catch (const DbError& e) {
        connection.fail(e);
    }
}

bool readForwardColumnsAtOnce(Connection& connection, std::string_view columns, std::span<const std::string> froms,
                              std::span<const std::vector<Value>> parameters, std::span<const RecordBinding> bindings,
                              std::span<const std::function<bool()>> rows)
{
    const std::size_t parts = froms.size();
    if (!connection.isOpen() || parts == 0 || parameters.size() != parts || bindings.size() != parts ||
        rows.size() != parts)
        return false;
    detail::Session& session = *connection.session();
    sqlite3* shared = session.handle();
    // The shared handle is held to the end: no other thread writes through
    // it meanwhile, and a transaction open on it (whose rows only it sees)
    // sends the read back to it.
    sqlite3_mutex* mutex = sqlite3_db_mutex(shared);
    sqlite3_mutex_enter(mutex);
    struct Leave {
        sqlite3_mutex* mutex;
        ~Leave() { sqlite3_mutex_leave(mutex); }
    } leave{mutex};
    std::vector<std::exception_ptr> failures(parts);
    {
        if (!sqlite3_get_autocommit(shared)) return fallBack(AtOnceFallback::TransactionOpen);
        Readers readers(session);
        // Each reader's transaction begins while those before hold theirs; with
        // a rollback journal, proved on each, no commit can come between them:
        // all read one state of the file.
        for (std::size_t i = 0; i < parts; ++i)
            if (const std::optional<AtOnceFallback> why = readers.add()) return fallBack(*why);
        const auto read = [&](std::size_t i) {
            try {
                readColumnsOn(readers[i], columns, froms[i], parameters[i], bindings[i], rows[i]);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        };
        std::vector<std::thread> threads;
        try {
            for (std::size_t i = 1; i < parts; ++i) threads.emplace_back(read, i);
        } catch (const std::system_error&) {
            // Fewer threads than parts: the rest are read here, in turn.
            for (std::size_t i = threads.size() + 1; i < parts; ++i) read(i);
        }
        read(0);
        for (std::thread& thread : threads) thread.join();
    }
    // A database failure sends the read back to the shared handle, which
    // reports it; any other (the caller's own) goes on to the caller.
    for (const std::exception_ptr& failure : failures) {
        if (!failure) continue;
        try {
            std::rethrow_exception(failure);
        } catch (const DbError&) {
            return fallBack(AtOnceFallback::PartFailed);
        }
    }
    return true;
}

std::uint64_t atOnceFallbacks(AtOnceFallback why)
{
    return fallbacks[static_cast<std::size_t>(why)].load(std::memory_order_relaxed);
}

void setAtOnceReadBegunHook(std::function<void(std::size_t part)> hook)
{
    std::lock_guard lock(hookMutex);
    readBegunHook() = std::move(hook);
}

} // namespace platform::db
