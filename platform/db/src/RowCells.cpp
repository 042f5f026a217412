/*
 * Carries a whole row through SQLite as one blob. An SQL function packs its arguments into the
 * blob, and unpackColumnCells later takes that blob from a result column and splits it into typed
 * cells and text views. Both ends copy values in the machine's own byte order, so the packing and
 * unpacking switches must agree on types and sizes. registerRowCells has to run on a connection
 * before a statement naming the function is prepared there.
 */
#include "platform/db/src/RowCells.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/db/DbError.h"

namespace platform::db::detail {

namespace {

using Type = RecordBinding::RawCell::Type;

// A row's packed cells: in place up to a row of plain numbers of 64 cells,
// in the heap beyond.
class Packed {
public:
    template <class T>
    void put(const T& value)
    {
        append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void append(const char* bytes, std::size_t count)
    {
        // The array holds 576 bytes. With 570 in it, adding 8 would make 578, so the 570 move to
        // the heap first and later appends follow them there.
        if (heap_.empty() && size_ + count <= sizeof inPlace_) {
            std::memcpy(inPlace_ + size_, bytes, count);
        } else {
            if (heap_.empty()) heap_.assign(inPlace_, size_);
            heap_.append(bytes, count);
        }
        size_ += count;
    }
    const char* data() const { return heap_.empty() ? inPlace_ : heap_.data(); }
    std::size_t size() const { return size_; }

private:
    char inPlace_[64 * (1 + 8)];
    std::string heap_;
    std::size_t size_ = 0;
};

// Copies with memcpy because packed numbers may be unaligned; on short input it returns false and
// consumes nothing.
template <class T>
bool take(std::string_view& in, T& value)
{
    if (in.size() < sizeof value) return false;
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}

// Each cell: its type, then a number's 8 bytes, or a text's length and bytes.
void packRowCells(sqlite3_context* context, int count, sqlite3_value** values)
{
    Packed packed;
    for (int i = 0; i < count; ++i) {
        const RecordBinding::RawCell cell = rawCell(values[i]);
        packed.put(cell.type);
        switch (cell.type) {
        case Type::Null: break;
        case Type::Whole: packed.put(cell.whole); break;
        case Type::Real: packed.put(cell.real); break;
        case Type::Other: {
            // As a column's text is read: the engine's text of the value, its bytes counted.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
            // Asked after the text call, since converting a value to text can change its byte
            // count.
            const auto length = static_cast<std::uint32_t>(sqlite3_value_bytes(values[i]));
            if (!text && length) {
                sqlite3_result_error_nomem(context);
                return;
            }
            packed.put(length);
            packed.append(text ? text : "", length);
            break;
        }
        }
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which packed frees on return.
    sqlite3_result_blob64(context, packed.data(), packed.size(), SQLITE_TRANSIENT);
}

} // namespace

int registerRowCells(sqlite3* db)
{
    return sqlite3_create_function_v2(db, kRowCellsFunction, -1, SQLITE_UTF8, nullptr, packRowCells, nullptr,
                                      nullptr, nullptr);
}

RecordBinding::RawCell rawCell(sqlite3_value* value)
{
    RecordBinding::RawCell cell;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: cell.type = Type::Null; break;
    case SQLITE_INTEGER: cell.type = Type::Whole, cell.whole = sqlite3_value_int64(value); break;
    case SQLITE_FLOAT: cell.type = Type::Real, cell.real = sqlite3_value_double(value); break;
    // Text and blobs both land here with only the type set; the caller fetches their bytes itself.
    default: cell.type = Type::Other; break;
    }
    return cell;
}

// The size of cells is the expected column count, and texts needs at least as many entries because
// it is indexed unchecked. A false result can leave earlier entries already overwritten.
bool unpackRowCells(std::string_view packed, std::vector<RecordBinding::RawCell>& cells,
                    std::vector<std::string_view>& texts)
{
    std::size_t n = 0;
    for (; !packed.empty(); ++n) {
        if (n == cells.size()) return false;
        RecordBinding::RawCell& cell = cells[n];
        // Clears the view left by a previous row, so a number or null has no stale text.
        texts[n] = {};
        if (!take(packed, cell.type)) return false;
        switch (cell.type) {
        case Type::Null: break;
        case Type::Whole:
            if (!take(packed, cell.whole)) return false;
            break;
        case Type::Real:
            if (!take(packed, cell.real)) return false;
            break;
        case Type::Other: {
            std::uint32_t length = 0;
            if (!take(packed, length) || packed.size() < length) return false;
            texts[n] = packed.substr(0, length);
            packed.remove_prefix(length);
            break;
        }
        default: return false;
        }
    }
    // Too few cells fail here; one too many already failed inside the loop.
    return n == cells.size();
}

// The views put in texts point into SQLite's own memory, so use or copy them before the statement
// is stepped, reset or finalized.
void unpackColumnCells(sqlite3_stmt* stmt, int column, std::vector<RecordBinding::RawCell>& cells,
                       std::vector<std::string_view>& texts, const char* source)
{
    sqlite3_value* packed = sqlite3_column_value(stmt, column);
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(packed));
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(packed));
    if (!unpackRowCells(std::string_view(bytes ? bytes : "", size), cells, texts))
        throw DbError(kErrEngine, "The engine gave a row of other cells than the statement's columns.", source);
}

} // namespace platform::db::detail
