#pragma once
// Errors of the database layer. Every failure is raised as DbError carrying an
// HRESULT in the manner of the record-set library the stores were written
// against, the engine's own error number and a description; connections also
// keep the last failure in their errors collection.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/com/HResult.h"
#include "platform/sys/WinTypes.h"

namespace platform::db {

// HRESULTs of the database layer (facility 0x0A, the record-set library's).
inline constexpr HRESULT kErrInvalidArgument = MakeHResult(0x800A0BB9u); // argument out of range or of the wrong kind
inline constexpr HRESULT kErrNoCurrentRecord = MakeHResult(0x800A0BCDu); // BOF or EOF, or the current row was deleted
inline constexpr HRESULT kErrIllegalOperation =
    MakeHResult(0x800A0C93u); // not allowed in this state (read-only, closed, ...)
inline constexpr HRESULT kErrFeatureNotAvailable =
    MakeHResult(0x800A0CB3u);                                           // the set cannot do this (e.g. update a join)
inline constexpr HRESULT kErrItemNotFound = MakeHResult(0x800A0CC1u);   // no field of that name or ordinal
inline constexpr HRESULT kErrDataConversion = MakeHResult(0x800A0D5Du); // a value does not fit its field
inline constexpr HRESULT kErrObjectClosed = MakeHResult(0x800A0E78u);   // the object is closed
inline constexpr HRESULT kErrNoConnection = MakeHResult(0x800A0E7Du);   // no active connection for the operation
inline constexpr HRESULT kErrUpdateConflict =
    MakeHResult(0x800A0CB5u);                 // a row written was changed or deleted since it was read
inline constexpr HRESULT kErrEngine = E_FAIL; // the database engine refused (see native error)

struct Error {
    HRESULT code = S_OK;
    int nativeError = 0; // the engine's extended result code, 0 when the layer itself refused
    std::string description;
    std::string source; // the operation that failed, e.g. "Connection::Open"
    // The Windows error number of the file operation that failed (disk full,
    // access denied, ...), where the failure was one; 0 otherwise.
    std::uint32_t systemError = 0;
};

class DbError : public std::runtime_error {
public:
    explicit DbError(Error error) : std::runtime_error(error.description), error_(std::move(error)) {}
    DbError(HRESULT code, std::string description, std::string source = {}, int nativeError = 0)
        : DbError(Error{code, nativeError, std::move(description), std::move(source)})
    {}

    HRESULT code() const { return error_.code; }
    int nativeError() const { return error_.nativeError; }
    std::uint32_t systemError() const { return error_.systemError; }
    const Error& error() const { return error_; }

private:
    Error error_;
};

// Whether `error` is a write refused for want of room: the engine's "database
// or disk is full", or a file operation that failed on a full disk.
bool isDiskFull(const DbError& error);

// What kept an operation from the database, as a Windows error number the
// clinic's message can be chosen by: ERROR_DISK_FULL for a full disk,
// ERROR_SHARING_VIOLATION for a database another program holds (its lock
// outlasted the wait), the file call's own error where one failed,
// ERROR_GEN_FAILURE for any other failure of the engine's file calls (an
// I/O error), and 0 for a failure that is no file's (a constraint, a closed set).
DWORD causeOf(const Error& error);

// Notes a failure a connection of this process recorded (Connection::fail),
// for the watches below.
void noteFailure(const Error& error);
// Notes the failed file call (its Windows error number) of a step that
// copies the database or its data to a file or back (a backup, a restore,
// an export), whose answer names no cause of its own, for the same watches.
void noteFileFailure(DWORD systemError);

// The failures the connections of the whole process record from its making
// on (every store module shares this library), and the file failures noted
// with them, so that whoever asked a store for a save, or a step for its
// copy, can tell why it failed even where the answer is only its own
// "database error" or "file error". UI thread or any other; the counts are
// process-wide.
class FailureWatch {
public:
    FailureWatch();
    // The cause (causeOf) of the weightiest failure noted since: a full
    // disk before another program's lock before any other file's failure;
    // 0 when none was noted.
    DWORD cause() const;
    // The cause as a step that copies a file tells it: a full disk or
    // another program's lock that any failure met, else the newest of the
    // step's own file failures (noteFileFailure); a failure of the engine
    // that is no file call's (a file that is no database) is none.
    DWORD fileCause() const;

private:
    std::array<std::uint64_t, 4> seen_{};
};

} // namespace platform::db
