/*
 * Ties columns of a row to variables of the caller and moves values both ways. Each bind() adds an
 * entry with a column index, a kind and a bare pointer; fill() and fillRaw() run through the
 * entries to write a row into the variables, and store() and storeChanges() hand the variables
 * back to a record set. Both filling ways check the whole row before writing any of it. Reading
 * cuts a long text to the entry's limit while storing refuses one, so the comparison behind
 * storeChanges() and holdsRow() cuts the stored value in the same way first.
 */
#include "platform/db/RecordBinding.h"

#include <algorithm>
#include <limits>

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Utf.h"

namespace platform::db {

// Ordinals count from 1 for the caller and are kept from 0 in the entry. Only the address of the
// target is kept, so the variable must stay alive and in place as long as the binding is used.
RecordBinding& RecordBinding::add(int ordinal, Kind kind, void* target, Access access, std::size_t maxChars)
{
    if (ordinal < 1) throw DbError(kErrInvalidArgument, "Binding ordinals start at 1.", "RecordBinding");
    entries_.push_back(Entry{ordinal - 1, kind, access, target, maxChars});
    return *this;
}

RecordBinding& RecordBinding::bind(int ordinal, std::int16_t& target, Access access)
{
    return add(ordinal, Kind::Int16, &target, access);
}
RecordBinding& RecordBinding::bind(int ordinal, std::int32_t& target, Access access)
{
    return add(ordinal, Kind::Int32, &target, access);
}
RecordBinding& RecordBinding::bind(int ordinal, std::uint32_t& target, Access access)
{
    return add(ordinal, Kind::UInt32, &target, access);
}
RecordBinding& RecordBinding::bind(int ordinal, double& target, Access access)
{
    return add(ordinal, Kind::Real, &target, access);
}
RecordBinding& RecordBinding::bind(int ordinal, bool& target, Access access)
{
    return add(ordinal, Kind::Bool, &target, access);
}
RecordBinding& RecordBinding::bind(int ordinal, std::string& target, std::size_t maxChars, Access access)
{
    return add(ordinal, Kind::Text, &target, access, maxChars);
}

// Kinds that are not whole numbers get an empty result; check() tells them by the missing name and
// then skips the range test.
RecordBinding::WholeRange RecordBinding::wholeRange(Kind kind)
{
    switch (kind) {
    case Kind::Int16: return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), "16-bit"};
    case Kind::Int32: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "32-bit"};
    case Kind::UInt32: return {0, std::numeric_limits<std::uint32_t>::max(), "unsigned 32-bit"};
    default: return {};
    }
}

// An empty binding gives 0, which passes the callers' test against the number of fields whatever
// the row looks like.
int RecordBinding::maxOrdinal() const
{
    int highest = 0;
    for (const Entry& e : entries_) highest = std::max(highest, e.index + 1);
    return highest;
}

// Raises when `v` cannot be written into the entry's target as it stands.
void RecordBinding::check(const Entry& e, const Value& v, std::span<const FieldInfo> fields)
{
    // Called only when an error is raised. holdsAsFilled() passes no fields, and then the ordinal
    // alone names the column.
    auto column = [&] {
        const std::string ordinal = "column " + std::to_string(e.index + 1);
        return static_cast<std::size_t>(e.index) < fields.size()
                   ? "field '" + fields[e.index].name + "' (" + ordinal + ")"
                   : ordinal;
    };
    if (e.kind == Kind::Text) return; // any value reads as a text
    const WholeRange range = wholeRange(e.kind);
    std::int64_t whole = 0;
    // The conversions to double and bool are run only for the error they may raise; their results
    // are dropped and fill() converts again.
    try {
        if (e.kind == Kind::Real)
            v.toDouble();
        else if (e.kind == Kind::Bool)
            v.toBool();
        else
            whole = v.toInt64();
    } catch (const DbError& error) {
        throw DbError(kErrDataConversion, std::string(error.what()) + " (" + column() + ")", "RecordBinding");
    }
    // A 16-bit entry refuses 40000, above 32767, and an unsigned one refuses -1, below 0. The
    // narrowing casts in fill() rely on this test.
    if (range.name && (whole < range.lowest || whole > range.highest))
        throw DbError(kErrDataConversion,
                      "The value " + std::to_string(whole) + " of " + column() + " does not fit its " + range.name +
                          " binding.",
                      "RecordBinding");
}

void RecordBinding::fill(const Value* row, std::span<const FieldInfo> fields) const
{
    // Checked first, written after: a row that does not fit leaves the buffer untouched.
    for (const Entry& e : entries_) check(e, row[e.index], fields);
    for (const Entry& e : entries_) {
        const Value& v = row[e.index];
        switch (e.kind) {
        case Kind::Int16: *static_cast<std::int16_t*>(e.target) = static_cast<std::int16_t>(v.toInt64()); break;
        case Kind::Int32: *static_cast<std::int32_t*>(e.target) = static_cast<std::int32_t>(v.toInt64()); break;
        case Kind::UInt32: *static_cast<std::uint32_t*>(e.target) = static_cast<std::uint32_t>(v.toInt64()); break;
        case Kind::Real: *static_cast<double*>(e.target) = v.toDouble(); break;
        case Kind::Bool: *static_cast<bool*>(e.target) = v.toBool(); break;
        case Kind::Text: {
            auto& target = *static_cast<std::string*>(e.target);
            // Characters never outnumber bytes in UTF-8, so a text whose byte count is within the
            // limit needs no cut and is copied directly. Others, and values that are not texts, go
            // through textFor().
            if (v.kind() == ValueKind::Text && v.text().size() <= e.maxChars)
                target.assign(v.text());
            else
                target = textFor(e, v);
            break;
        }
        }
    }
}

// The quick way for plain numbers. False means that nothing was written and the caller has to take
// the row through fill(), which converts or raises the proper error; it is not an error in itself.
bool RecordBinding::fillRaw(const RawCell* cells, std::span<const FieldInfo> fields) const
{
    using Type = RawCell::Type;
    // Checked first, written after, as fill() does.
    for (const Entry& e : entries_) {
        if (static_cast<std::size_t>(e.index) >= fields.size()) return false;
        const DataType declared = fields[e.index].type;
        // The stored cell alone is not enough for these declared types, so such columns are left
        // to the way through values.
        if (declared == DataType::Empty || declared == DataType::Boolean) return false;
        const RawCell& cell = cells[e.index];
        switch (e.kind) {
        case Kind::Int16:
        case Kind::Int32:
        case Kind::UInt32: {
            // A null is accepted here and is written as 0 by the second loop, or as false for a
            // bool.
            if (cell.type == Type::Null) break;
            const WholeRange range = wholeRange(e.kind);
            // With a 16-bit entry a cell of 70000 returns false here; fill() then meets the same
            // value and raises an error naming the column.
            if (cell.type != Type::Whole || cell.whole < range.lowest || cell.whole > range.highest) return false;
            break;
        }
        case Kind::Real:
        case Kind::Bool:
            // A real entry takes whole numbers, reals and nulls; a bool entry takes no real.
            if (cell.type == Type::Other || (e.kind == Kind::Bool && cell.type == Type::Real)) return false;
            break;
        // One text entry is enough to send the whole row through fill().
        case Kind::Text: return false;
        }
    }
    for (const Entry& e : entries_) {
        const RawCell& cell = cells[e.index];
        // Stays 0 for a null, which is how the kinds below get their zero or false.
        const std::int64_t whole = cell.type == Type::Whole ? cell.whole : 0;
        switch (e.kind) {
        case Kind::Int16: *static_cast<std::int16_t*>(e.target) = static_cast<std::int16_t>(whole); break;
        case Kind::Int32: *static_cast<std::int32_t*>(e.target) = static_cast<std::int32_t>(whole); break;
        case Kind::UInt32: *static_cast<std::uint32_t*>(e.target) = static_cast<std::uint32_t>(whole); break;
        case Kind::Real:
            *static_cast<double*>(e.target) = cell.type == Type::Real ? cell.real : static_cast<double>(whole);
            break;
        case Kind::Bool: *static_cast<bool*>(e.target) = whole != 0; break;
        case Kind::Text: break; // refused above
        }
    }
    return true;
}

// Used both to fill and to compare. The two must cut alike, or an untouched long text would look
// changed and be written back shortened.
std::string RecordBinding::textFor(const Entry& e, const Value& v)
{
    return std::string(platform::sys::Utf8Prefix(v.toText(), e.maxChars));
}

// Tells whether the target still holds what fill() would put there for this value. With a limit of
// 5, a buffer of "abcde" holds the stored "abcdefg" as filled.
bool RecordBinding::holdsAsFilled(const Entry& e, const Value& v)
{
    try {
        check(e, v, {});
    } catch (const DbError&) {
        return false; // fill() could not have put it there
    }
    switch (e.kind) {
    case Kind::Int16: return *static_cast<const std::int16_t*>(e.target) == v.toInt64();
    case Kind::Int32: return *static_cast<const std::int32_t*>(e.target) == v.toInt64();
    case Kind::UInt32: return *static_cast<const std::uint32_t*>(e.target) == v.toInt64();
    // Exact comparison works because the target was filled by this same conversion.
    case Kind::Real: return *static_cast<const double*>(e.target) == v.toDouble();
    case Kind::Bool: return *static_cast<const bool*>(e.target) == v.toBool();
    case Kind::Text: return *static_cast<const std::string*>(e.target) == textFor(e, v);
    }
    return false;
}

bool RecordBinding::holdsRow(const Value* row) const
{
    return std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return holdsAsFilled(e, row[e.index]); });
}

// A missing value counts as changed, so the buffer's content is stored over it. Entries found
// unchanged start no edit in the record set.
void RecordBinding::storeChanges(Recordset& set) const
{
    for (const Entry& e : entries_) {
        const Value& current = set.value(e.index);
        // A value the buffer holds only cut or rounded stays as stored unless the buffer changed it.
        if (e.access == Modifiable && !current.isMissing() && holdsAsFilled(e, current)) continue;
        store(set, e);
    }
}

void RecordBinding::store(Recordset& set) const
{
    for (const Entry& e : entries_) store(set, e);
}

// Entries not bound as modifiable are skipped here, for both callers.
void RecordBinding::store(Recordset& set, const Entry& e)
{
    if (e.access != Modifiable) return;
    switch (e.kind) {
    case Kind::Int16: set.setValue(e.index, Value(*static_cast<const std::int16_t*>(e.target))); break;
    case Kind::Int32: set.setValue(e.index, Value(*static_cast<const std::int32_t*>(e.target))); break;
    case Kind::UInt32: set.setValue(e.index, Value(*static_cast<const std::uint32_t*>(e.target))); break;
    case Kind::Real: set.setValue(e.index, Value(*static_cast<const double*>(e.target))); break;
    case Kind::Bool: set.setValue(e.index, Value(*static_cast<const bool*>(e.target))); break;
    case Kind::Text: {
        const auto& text = *static_cast<const std::string*>(e.target);
        // Refused rather than cut: a text too long for its entry must not lose its end silently on
        // the way to the table.
        if (platform::sys::Utf8Length(text) > e.maxChars)
            throw DbError(kErrDataConversion,
                          "The text for column " + std::to_string(e.index + 1) + " is longer than its " +
                              std::to_string(e.maxChars) + " characters.",
                          "RecordBinding");
        set.setValue(e.index, Value(text));
        break;
    }
    }
}

} // namespace platform::db
