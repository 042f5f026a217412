#pragma once
// Reads the rows of a statement once, front to back, without keeping them:
// for long read-only walks (a report's or export's readings) where a record
// set would hold every row at once. Each row fills the binding's buffer
// exactly as a record set fills it when its cursor comes to that row (same
// conversions, same errors), then `row` is called; it returns false to stop.
//
// Failures raise DbError and are recorded in the connection's errors, as
// record sets do: no open connection, a statement that does not prepare, a
// binding naming a column the statement lacks, a value that does not fit
// its binding (the buffer then holds the row before).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/RecordBinding.h"
#include "platform/db/Value.h"

namespace platform::db {

void readForward(Connection& connection, std::string_view sql, std::span<const Value> parameters,
                 const RecordBinding& binding, const std::function<bool()>& row);

// As readForward for "SELECT <columns> <from>" (`columns` a list of columns
// or expressions, `from` the rest: "FROM ... WHERE ... ORDER BY ..."), the
// same rows into the same buffer with the same errors; the engine hands
// each row's cells over in one piece, which a long read of many columns
// takes in much less time.
void readForwardColumns(Connection& connection, std::string_view columns, std::string_view from,
                        std::span<const Value> parameters, const RecordBinding& binding,
                        const std::function<bool()>& row);

// As readForwardColumns for several statements at once ("SELECT <columns>
// <froms[i]>" with parameters[i]), each part on a thread and a read-only
// handle of its own on the database file: part i fills bindings[i] and
// calls rows[i], on its own thread. All parts read one
// state of the file, the one the connection would read now. Returns false
// when that cannot be had, and the rows the parts gave are then to be
// thrown away: any of the reasons below (a database failure in a part,
// read again through the connection, raises there). Failures of `rows` are
// raised. The connection is held meanwhile: `rows` must not use it.
bool readForwardColumnsAtOnce(Connection& connection, std::string_view columns, std::span<const std::string> froms,
                              std::span<const std::vector<Value>> parameters, std::span<const RecordBinding> bindings,
                              std::span<const std::function<bool()>> rows);

// Why a read at once went back to the connection. What the parts rely on is
// proved on each part's own handle once its read has begun, since another
// program can change the file at any time before.
enum class AtOnceFallback {
    TransactionOpen, // a transaction open on the connection, whose rows only it sees
    NoReader,        // no handle on the connection's file: its name names another now, or none opens
    WouldWait,       // a part's read could not begin without waiting for another's lock
    NotBegun,        // a part's read could not begin otherwise (a journal left to roll back, ...)
    WriteAheadLog,   // the file keeps a write-ahead log, where a read held keeps no commit out
    OtherState,      // a part reads another state of the file than the first part
    PartFailed,      // a database failure in a part
};
inline constexpr int kAtOnceFallbackKinds = 7;

// How many reads at once in this process went back to the connection for `why`.
std::uint64_t atOnceFallbacks(AtOnceFallback why);

// For tests: `hook(part)` is called on the calling thread once that part's
// read has begun and been proved, before the next part's begins. An empty
// hook (the default) is none.
void setAtOnceReadBegunHook(std::function<void(std::size_t part)> hook);

} // namespace platform::db
