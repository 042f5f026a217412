#pragma once
// Result codes of the legacy table engine. The older program's database code
// tests several of them by number, so the numbers are fixed; 0 is success.
#include <string>

namespace platform::legacydb {

inline constexpr int kOk = 0;
// A block read got fewer rows than it asked for: the answer is used up.
inline constexpr int kErrEndOfFile = 8706;
// A row would repeat the key of a row the table already holds.
inline constexpr int kErrKeyViolation = 9729;
// An operation on a database that is not open.
inline constexpr int kErrInvalidHandle = 9990;
// The data folder of a database does not exist.
inline constexpr int kErrUnknownDatabase = 10014;
// A statement names a table whose file is not there.
inline constexpr int kErrNoSuchTable = 10024;
// Another connection holds the table for writing longer than we wait.
inline constexpr int kErrLocked = 10241;
// The private folder cannot be used.
inline constexpr int kErrDirectoryBusy = 10244;
// The function is not supported for this kind of database.
inline constexpr int kErrNotSupported = 12289;
// A statement the engine could not prepare or run (details: LastMessage()).
inline constexpr int kErrStatement = 15876;
// A value that does not fit its column (a date or time that does not parse).
inline constexpr int kErrInvalidValue = 15877;

// The engine's message for a code; empty for codes it has no text for.
std::string EngineErrorText(int code);

} // namespace platform::legacydb
