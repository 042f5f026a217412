#pragma once
// Enumerations of the database layer, with the numeric values of the
// record-set library the stores were designed against, so that code and
// stored settings speaking those numbers keep their meaning.
#include <cstdint>

namespace platform::db {

enum class CursorLocation { Server = 2, Client = 3 };

// Connection modes; only the read bit and the share-exclusive bits matter here.
enum class ConnectMode {
    Unknown = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
    ShareDenyRead = 4,
    ShareDenyWrite = 8,
    ShareExclusive = 12,
    ShareDenyNone = 16,
};

enum class ObjectState { Closed = 0, Open = 1 };

// Every set is a static snapshot; the other cursor types are accepted and served as static.
enum class CursorType { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };

enum class LockType { Unspecified = -1, ReadOnly = 1, Pessimistic = 2, Optimistic = 3, BatchOptimistic = 4 };

enum class CommandType { Text = 1, Table = 2 };

// Field types (their numbers are the record-set library's).
enum class DataType {
    Empty = 0,
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Date = 7,
    Boolean = 11,
    BigInt = 20,
    VarWChar = 202,
    LongVarWChar = 203,
};

// Pending status of a row in a set.
enum class RecordStatus { Unmodified = 8, New = 1, Modified = 2, Deleted = 4 };

enum class EditMode { None = 0, InProgress = 1, Add = 2 };

// Which rows an update-batch, cancel-batch or delete concerns.
enum class Affect { Current = 1, Group = 2, All = 3 };

enum class BookmarkStart { Current = 0, First = 1, Last = 2 };

enum class SearchDirection { Forward = 1, Backward = -1 };

enum class CompareResult { LessThan = 0, Equal = 1, GreaterThan = 2, NotEqual = 3, NotComparable = 4 };

// AbsolutePosition when not on a row.
inline constexpr long kPosUnknown = -1;
inline constexpr long kPosBOF = -2;
inline constexpr long kPosEOF = -3;

// A row's bookmark: stable for the life of the set (across Sort, Filter and
// the set's own changes, shared by its clones) and ordered by the row's
// place in the set as it was read. It travels as a double, so that it fits a
// VARIANT (VT_R8).
struct Bookmark {
    double value = 0.0;
    friend auto operator<=>(const Bookmark&, const Bookmark&) = default;
};

} // namespace platform::db
