#pragma once
// Binding of a C++ row buffer to the columns of a record set by ordinal
// (1 = first column), the way the stores map table rows to their records.
// The set fills the buffer whenever its cursor comes to a row; AddNew and
// Update with a binding write the buffer's modifiable fields into the row.
//
//   struct DiaryRow { std::int32_t id = 0; std::uint32_t patient = 0; double dateTime = 0; ... };
//   DiaryRow row;
//   platform::db::RecordBinding binding;
//   binding.bind(1, row.id, platform::db::RecordBinding::ReadOnly).bind(2, row.patient).bind(3, row.dateTime);
//   recordset->bind(binding);
//
// The binding keeps pointers to the buffer: the buffer and the binding must
// outlive the set's use of them (unbind or close the set first).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/db/FieldInfo.h"
#include "platform/db/Value.h"

namespace platform::db {

class Recordset;

class RecordBinding {
public:
    enum Access { ReadOnly, Modifiable };

    RecordBinding& bind(int ordinal, std::int16_t& target, Access access = Modifiable);
    RecordBinding& bind(int ordinal, std::int32_t& target, Access access = Modifiable);
    RecordBinding& bind(int ordinal, std::uint32_t& target, Access access = Modifiable);
    RecordBinding& bind(int ordinal, double& target, Access access = Modifiable);
    RecordBinding& bind(int ordinal, bool& target, Access access = Modifiable);
    // A text of at most maxChars characters: a longer stored text is cut (on
    // a character boundary) when read; writing a longer one is refused.
    RecordBinding& bind(int ordinal, std::string& target, std::size_t maxChars, Access access = Modifiable);

    // Copies the values of one row into the buffer (a missing value reads as 0 or "").
    // A value that does not fit its binding (a number out of the bound type's
    // range, a negative into an unsigned one, a text that is no number into a
    // number) raises DbError (data conversion) naming the column, by the name
    // in `fields` where given; the buffer is then left entirely as it was,
    // holding the row it held before, never part of one row and part of another.
    void fill(const Value* row, std::span<const FieldInfo> fields = {}) const;

    // A cell as the engine gives it, before any conversion: null, a whole
    // number, a real, or something else (a text, a blob).
    struct RawCell {
        enum class Type : std::uint8_t { Null, Whole, Real, Other };
        Type type = Type::Other;
        std::int64_t whole = 0;
        double real = 0;
    };
    // The short way of fill() for the plain rows of long reads: from the raw
    // cells of one row (one per field of `fields`, which carry the columns'
    // declared types), fills the buffer exactly as fill() fills it from the
    // values a record set makes of those cells, and returns true. Where a
    // bound cell needs more than that (a text, a real into a whole number,
    // a number out of its binding's range, a truth-value or untyped column,
    // a text binding) it returns false and leaves the buffer as it was:
    // fill() on the row's values then decides, with its errors.
    bool fillRaw(const RawCell* cells, std::span<const FieldInfo> fields) const;
    // Writes the modifiable fields of the buffer into the set's current row.
    void store(Recordset& set) const;
    // As store(), for an edit of the current row: a field whose stored value
    // the buffer holds only cut or rounded (a text longer than its binding, a
    // fraction in a whole-number binding) keeps that value unless the buffer
    // changed it; a field the buffer holds as filled is left as it is.
    void storeChanges(Recordset& set) const;
    // Whether the buffer holds, in every bound field, what fill() makes of
    // `row`: the buffer was filled from a row with these values.
    bool holdsRow(const Value* row) const;
    // The highest ordinal bound, to check against a set's field count.
    int maxOrdinal() const;

private:
    enum class Kind : std::uint8_t { Int16, Int32, UInt32, Real, Bool, Text };
    struct Entry {
        int index; // 0-based column
        Kind kind;
        Access access;
        void* target;
        std::size_t maxChars;
    };
    // The bounds of a whole-number binding, and how an error names it (none for other kinds).
    struct WholeRange {
        std::int64_t lowest = 0;
        std::int64_t highest = 0;
        const char* name = nullptr;
    };
    static WholeRange wholeRange(Kind kind);
    RecordBinding& add(int ordinal, Kind kind, void* target, Access access, std::size_t maxChars = 0);
    static void check(const Entry& e, const Value& v, std::span<const FieldInfo> fields);
    // The text fill() puts into a text entry for `v`.
    static std::string textFor(const Entry& e, const Value& v);
    // Whether the entry's target holds what fill() makes of `v`.
    static bool holdsAsFilled(const Entry& e, const Value& v);
    static void store(Recordset& set, const Entry& e);

    std::vector<Entry> entries_;
};

} // namespace platform::db
