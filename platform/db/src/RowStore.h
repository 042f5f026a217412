#pragma once
// The rows of a record set, shared by the set and its clones.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/FieldInfo.h"
#include "platform/db/Types.h"
#include "platform/db/Value.h"

namespace platform::db::detail {

struct RowMeta {
    std::int64_t rowid = 0; // the table row; 0 for a new row not yet written
    RecordStatus status = RecordStatus::Unmodified;
    bool gone = false;          // deleted and written back, or a new row given up
    std::int32_t original = -1; // index into RowStore::originals while modified
};

struct RowStore {
    // The rows' fields are kept in chunks of this many rows, row-major, so
    // that rows never move as the set grows: reading many rows copies each
    // value once.
    static constexpr std::uint32_t kChunkRows = 64;

    std::vector<FieldInfo> fields;
    std::vector<std::unique_ptr<Value[]>> chunks;
    // Per field: a value written in the field's own type reads back the same
    // (the column's affinity does not turn it into another kind).
    std::vector<bool> readsBackAsWritten;
    std::vector<RowMeta> meta;
    std::vector<std::vector<Value>> originals; // values as read, for modified rows

    // Bumped whenever a row already in the store changes whether it is shown
    // (deleted, written back, given up); rows added are seen by their count.
    std::uint64_t removals = 1;

    std::shared_ptr<Connection> connection; // null while detached
    CursorLocation location = CursorLocation::Server;
    std::string table; // the one table an updatable set reads
    bool updatable = false;

    // What was opened, for Requery.
    std::string source;
    CommandType commandType = CommandType::Text;
    std::vector<Value> parameters;
    bool readsRows = true; // false for a table opened for adding: its stored rows are never read

    std::size_t width() const { return fields.size(); }
    std::uint32_t rowCount() const { return static_cast<std::uint32_t>(meta.size()); }
    Value* row(std::uint32_t r) { return chunks[r / kChunkRows].get() + static_cast<std::size_t>(r % kChunkRows) * width(); }
    const Value* row(std::uint32_t r) const
    {
        return chunks[r / kChunkRows].get() + static_cast<std::size_t>(r % kChunkRows) * width();
    }
    // A new row of empty fields at the end.
    std::uint32_t appendRow()
    {
        if (meta.size() % kChunkRows == 0) chunks.emplace_back(new Value[kChunkRows * width()]);
        meta.push_back(RowMeta{});
        return rowCount() - 1;
    }
    // The row as the set last read it from or wrote it to its table: the
    // originals of a pending row, the row itself otherwise. Writes check
    // the table still holds these values.
    const Value* stored(std::uint32_t r) const
    {
        return meta[r].original >= 0 ? originals[static_cast<std::size_t>(meta[r].original)].data() : row(r);
    }
    Value* stored(std::uint32_t r)
    {
        return meta[r].original >= 0 ? originals[static_cast<std::size_t>(meta[r].original)].data() : row(r);
    }
    void keepOriginal(std::uint32_t r)
    {
        if (meta[r].original >= 0) return;
        originals.emplace_back(row(r), row(r) + width());
        meta[r].original = static_cast<std::int32_t>(originals.size() - 1);
    }
};

} // namespace platform::db::detail
