#pragma once
// How a record's fields meet a table's columns: one entry per column with
// the field's place and kind. Reading, inserting and updating a record all
// walk the same list, so a column is named once.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/legacydb/FieldValue.h"

namespace JXComObj {

enum class FieldKind {
    Text,          // char array (Windows-1252); blank reads as ""
    Date,          // char[9] YYYYMMDD; blank keeps the record's value
    Time,          // char[7] HHMMSS; blank keeps the record's value
    Long,          // 32-bit; blank keeps the record's value
    LongAlways,    // 32-bit; blank reads as 0
    Short,         // 16-bit; blank keeps the record's value
    ShortAlways,   // 16-bit; blank reads as 0
    LongAsShort,   // 32-bit field in a 16-bit column; blank keeps
    Float,         // 32-bit float in a floating column; blank keeps
    OwnedText,     // char* task-allocator block of `size` bytes; blank reads as null,
                   // null or empty writes blank, longer than size - 1 is refused
};

struct FieldMap {
    const char* column;
    FieldKind kind;
    std::size_t offset;
    std::size_t size;
};

#define JX_FIELD(Record, member, column, kind) \
    ::JXComObj::FieldMap { column, ::JXComObj::FieldKind::kind, offsetof(Record, member), sizeof(Record::member) }

// A text pointer field whose text holds at most `limit` characters.
#define JX_OWNED_TEXT(Record, member, column, limit) \
    ::JXComObj::FieldMap { column, ::JXComObj::FieldKind::OwnedText, offsetof(Record, member), (limit) + 1 }

// Frees the task-allocator texts a map's OwnedText fields point to and nulls them.
void FreeOwnedTexts(const std::vector<FieldMap>& map, void* record);

// The column names of a map, in order.
std::vector<std::string> ColumnsOf(const std::vector<FieldMap>& map);
// Fills the record from a row whose fields are the map's columns in order,
// starting at field `first`.
void ReadRecord(const platform::legacydb::Row& row, const std::vector<FieldMap>& map, void* record, int first = 1);
// The record's values in the map's order; false (naming the column in
// `bad`) when a date or time field holds no valid value or a text is
// longer than its column.
bool RecordValues(const void* record, const std::vector<FieldMap>& map, platform::legacydb::Row& values,
                  std::string& bad);
// Statement pieces of a map's columns: the quoted list ("A", "B"), one
// place per value (?, ?) and the assignments from `first` on ("A" = ?, ...).
std::string SelectList(const std::vector<FieldMap>& map);
std::string Places(std::size_t n);
std::string SetList(const std::vector<FieldMap>& map, std::size_t first = 0);
// A float as the older program wrote it into a statement ("%f": six decimals).
double StoredFloat(float value);

} // namespace JXComObj
