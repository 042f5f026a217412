#pragma once
// Record sets: the one row-set type of the system (data stores, grids,
// staging, reports), shaped like the record-set library the stores were
// designed against.
//
// Every set is a static snapshot read when it is opened. A set opened on a
// server-side connection stays attached and writes each AddNew/Update/Delete
// through to its table at once (optimistic locking). A client-side set can be
// detached (setActiveConnection(nullptr)) and lives on its own; its changes
// stay pending per row (new, modified, deleted) until it is reconnected and
// written back with updateBatch. Clones share the rows but move
// independently; bookmarks are shared by a set and its clones and survive
// Sort and Filter.
//
// Updatable are sets over one table: a table opened by name, or
// "SELECT ... FROM <table> [WHERE ...] [ORDER BY ...]". Other queries give
// read-only sets.
//
// Not thread-safe: a set and its clones belong to one thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Criteria.h"
#include "platform/db/FieldInfo.h"
#include "platform/db/RecordBinding.h"
#include "platform/db/Types.h"
#include "platform/db/Value.h"

namespace platform::db {

namespace detail {
struct RowStore;
}

class Recordset;

// One field of a set's current row.
class Field {
public:
    Field(Recordset& set, int index) : set_(&set), index_(index) {}
    const FieldInfo& info() const;
    const std::string& name() const { return info().name; }
    DataType type() const { return info().type; }
    long definedSize() const { return info().definedSize; }
    const Value& value() const;
    Value originalValue() const;
    void setValue(Value v);

private:
    Recordset* set_;
    int index_;
};

class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    static std::shared_ptr<Recordset> create() { return std::shared_ptr<Recordset>(new Recordset()); }
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // ---- opening and closing
    // Opens on `connection` a table (CommandType::Table, `source` a table
    // name) or a statement with bound parameters (CommandType::Text). A
    // statement that returns no rows (DELETE, UPDATE ...) is run and leaves
    // the set closed. The cursor location is the connection's. The set is
    // positioned on its first row.
    void open(std::string_view source, const std::shared_ptr<Connection>& connection, CursorType cursorType,
              LockType lockType, CommandType commandType, std::span<const Value> parameters = {});
    void open(std::string_view source, const std::shared_ptr<Connection>& connection, CursorType cursorType,
              LockType lockType, CommandType commandType, std::initializer_list<Value> parameters)
    {
        open(source, connection, cursorType, lockType, commandType,
             std::span<const Value>(parameters.begin(), parameters.size()));
    }
    // Opens `table` on `connection` for adding rows: the set has the table's
    // fields and none of its rows, and reads none, so that adding to a table
    // costs what is added, not what the table holds. Otherwise it is the
    // table opened by name: AddNew appends, writes through or stays pending
    // as the lock type and the connection's cursor location say, and the
    // rows added have bookmarks and clones as any set's. Requery reads no
    // rows either.
    void openForAdding(std::string_view table, const std::shared_ptr<Connection>& connection, LockType lockType);
    // Ends the set; pending changes of a client-side set are dropped.
    void close();
    ObjectState state() const { return store_ ? ObjectState::Open : ObjectState::Closed; }
    bool isOpen() const { return store_ != nullptr; }

    // ---- connection
    std::shared_ptr<Connection> activeConnection() const;
    // nullptr detaches a client-side set; an open connection (re)attaches it.
    // Server-side sets cannot be detached.
    void setActiveConnection(std::shared_ptr<Connection> connection);
    CursorLocation cursorLocation() const;
    LockType lockType() const { return lockType_; }
    // Accepted for compatibility; the whole set is in memory anyway.
    void setCacheSize(long rows) { cacheSize_ = rows; }
    long cacheSize() const { return cacheSize_; }

    // ---- navigation
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves n rows (negative: back) from the current row, the first or last
    // row, or a bookmark. Past either end the set stands at EOF or BOF.
    void move(long n, BookmarkStart start = BookmarkStart::Current);
    void move(long n, Bookmark start);
    long recordCount() const;
    // 1-based place of the current row in the set's order; kPosBOF/kPosEOF off the rows.
    long absolutePosition() const;
    void setAbsolutePosition(long position);
    Bookmark bookmark() const;
    void setBookmark(Bookmark mark);
    // Compares two bookmarks by the places of their rows in this set's order.
    CompareResult compareBookmarks(Bookmark a, Bookmark b) const;

    // ---- fields of the current row (index 0-based)
    int fieldCount() const;
    const FieldInfo& fieldInfo(int index) const;
    // Index of a field by name (without regard to case); raises item-not-found.
    int fieldIndex(std::string_view name) const;
    Field field(int index) { return Field(*this, checkedIndex(index)); }
    Field field(std::string_view name) { return Field(*this, fieldIndex(name)); }
    // The value in the current row; valid until the set next changes.
    const Value& value(int index) const;
    const Value& value(std::string_view name) const { return value(fieldIndex(name)); }
    Value originalValue(int index) const;
    // Changes a field of the current row: checked against the field's type
    // and defined size (a text too long or a number out of range is refused).
    void setValue(int index, Value v);
    void setValue(std::string_view name, Value v) { setValue(fieldIndex(name), std::move(v)); }

    // ---- changes
    // Appends a new row at the end of the set (whatever its Sort) and moves to it.
    void addNew();
    // Ends the edit of the current row: written through at once by an
    // attached set with optimistic locking, otherwise kept pending. A
    // write-through writes the fields the edit set, and only while the table
    // row still holds what this set (or a clone) last read or wrote in them;
    // a row changed or deleted by another writer meanwhile raises an update
    // conflict, nothing is written and the edit stays open. Deletes check
    // every updatable field the same way.
    void update();
    void cancelUpdate();
    // Deletes the current row (only Affect::Current). The set stays at that
    // place until it moves: the next MoveNext comes to the row after it.
    void deleteCurrent();
    EditMode editMode() const { return editMode_; }
    // Pending status of the current row.
    RecordStatus status() const;
    // Writes pending rows back through the active connection: the current
    // row, the rows of the current filter (Group) or every pending row (All).
    // All rows are written or none (a failure leaves every row pending and
    // the table unchanged). Each row is checked as update() checks it, against
    // its values as read: one changed or deleted meanwhile fails the whole
    // batch with an update conflict naming that row.
    void updateBatch(Affect affect = Affect::All);
    // Drops pending changes (new rows go, modified rows get their read values back).
    void cancelBatch(Affect affect = Affect::All);

    // ---- binding
    // Binds a buffer and fills it from the current row, then on every move.
    // A row whose values do not fit the buffer raises a data-conversion error
    // when the set moves onto it (the set stays there, the buffer keeps the
    // row it held); when it is the current row, the binding is refused.
    void bind(RecordBinding& binding);
    void unbind() { binding_ = nullptr; }
    // AddNew and Update from a bound buffer: the buffer's modifiable fields
    // go into the new or current row, which is then updated.
    void addNew(const RecordBinding& from);
    void update(const RecordBinding& from);
    // For a caller that loaded a row earlier and reads it again only to
    // write it: raises an update conflict naming the current row, and
    // changes nothing, when the row as this set read it differs in a bound
    // field from `loaded`, the caller's buffer as filled when it loaded the
    // row. The write then checks against what the caller loaded, not
    // against what this set has just read.
    void requireAsLoaded(const RecordBinding& loaded);

    // ---- views
    // An independent cursor over the same rows, at the first row. Its lock
    // type may be narrowed (e.g. to ReadOnly).
    std::shared_ptr<Recordset> clone(LockType lockType = LockType::Unspecified);
    // "Field [ASC|DESC][, ...]"; empty restores the order read. Moves to the first row.
    void setSort(std::string_view sort);
    const std::string& sort() const { return sort_; }
    // Shows only rows meeting the criteria; moves to the first row.
    void setFilter(std::string_view criteria, DateOrder order = DateOrder::MonthDayYear);
    void setFilter(const Criteria& criteria);
    // Shows only the pending rows (new, modified and deleted).
    void filterPending();
    void clearFilter();
    bool filtered() const { return filter_ != FilterKind::None; }
    // Searches from the current row (or `start`), skipping `skip` rows first,
    // for the first row meeting the criteria: true and positioned there, or
    // false at EOF (BOF searching backward).
    bool find(std::string_view criteria, long skip = 0, SearchDirection direction = SearchDirection::Forward,
              std::optional<Bookmark> start = {}, DateOrder order = DateOrder::MonthDayYear);
    bool find(const Criterion& criterion, long skip = 0, SearchDirection direction = SearchDirection::Forward,
              std::optional<Bookmark> start = {});
    // Reads the rows again from the active connection; pending changes go.
    void requery();

private:
    friend class Field;
    enum class FilterKind { None, Pending, Criteria };

    Recordset() = default;
    void requireOpen(const char* source) const;
    int checkedIndex(int index) const;
    [[noreturn]] void fail(const DbError& error) const;
    void sync() const;
    void rebuildView();
    void reindex() const;
    bool visible(std::uint32_t row) const;
    std::vector<int> resolve(const Criteria& criteria) const;
    bool matches(std::uint32_t row, const Criteria& criteria, const std::vector<int>& indices) const;
    std::uint32_t currentRow(const char* source) const;
    void position(long index);
    void afterMove();
    void finishPendingEdit();
    bool writesThrough() const;
    void requireWritable(const char* source) const;
    void openOn(std::string_view source, const std::shared_ptr<Connection>& connection, LockType lockType,
                CommandType commandType, std::span<const Value> parameters, bool readsRows);
    bool findFrom(long index, const Criteria& criteria, SearchDirection direction);

    std::shared_ptr<detail::RowStore> store_;
    LockType lockType_ = LockType::ReadOnly;
    long cacheSize_ = 1;
    // This cursor's view: rows (store indices) in the set's order.
    mutable std::vector<std::uint32_t> view_;
    mutable std::vector<std::int32_t> placeOf_; // store index -> place in view_, -1 when not shown
    mutable std::uint64_t seenGeneration_ = 0;
    mutable std::uint32_t seenRows_ = 0;
    mutable long pos_ = 0;              // -1 BOF, view_.size() EOF
    mutable bool onRemovedRow_ = false; // the current row left the view; pos_ is the row after it
    FilterKind filter_ = FilterKind::None;
    Criteria criteria_;
    std::string sort_;
    EditMode editMode_ = EditMode::None;
    std::vector<Value> editBuffer_; // a write-through set's edit before Update
    std::vector<bool> edited_;      // the fields the edit of an existing row set
    RecordBinding* binding_ = nullptr;
};

} // namespace platform::db
