/*
 * Keeps a cursor over rows held in a store that several cursors can share. Each cursor has its own
 * view, a list of store row numbers after filter and sort, and a place in it; the inverse table
 * placeOf_ finds a row's place from its number. Changes are gathered in an edit buffer, and
 * update() sends them to the database at once or leaves them marked in the store until
 * updateBatch(). The store's removal counter and row count tell the other cursors that their views
 * are out of date, so methods call sync() before they use the place.
 */
#include "platform/db/Recordset.h"

#include <algorithm>
#include <cctype>
#include <compare>

#include "platform/db/src/RowIo.h"
#include "platform/db/src/RowStore.h"
#include "platform/db/src/Session.h"

namespace platform::db {

namespace {

struct SortKey {
    int field;
    bool descending;
};

// The lengths are compared first, so names that differ in length never match, whatever the text
// comparison makes of them.
bool sameName(std::string_view a, std::string_view b) { return a.size() == b.size() && compareTextNoCase(a, b) == 0; }

std::string trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// The one place where a comparison operator meets an ordering; matches() deals with missing values
// before it gets here.
bool holds(CompareOp op, std::weak_ordering order)
{
    switch (op) {
    case CompareOp::Equal: return order == 0;
    case CompareOp::NotEqual: return order != 0;
    case CompareOp::Less: return order < 0;
    case CompareOp::LessEqual: return order <= 0;
    case CompareOp::Greater: return order > 0;
    case CompareOp::GreaterEqual: return order >= 0;
    }
    return false;
}

// Runs `write` inside a savepoint of the session: all of it lands or none.
template <class Write>
void atomically(sqlite3* db, Write write)
{
    // Gives each savepoint a name of its own: "rs1", then "rs2", and so on.
    static std::uint64_t counter = 0;
    const std::string name = "rs" + std::to_string(++counter);
    // Must be read before the SAVEPOINT: outside a transaction that statement opens one itself and
    // switches autocommit off. The release and rollback helpers are told whether this was the
    // case.
    const bool begins = sqlite3_get_autocommit(db) != 0;
    if (int rc = sqlite3_exec(db, ("SAVEPOINT " + name).c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        detail::throwSqlite(db, rc, "Recordset::UpdateBatch");
    try {
        write();
    } catch (...) {
        try {
            detail::rollbackSavepoint(db, name, begins, "Recordset::UpdateBatch");
        } catch (const DbError&) {
            // The write's own error is the one to report.
        }
        throw;
    }
    detail::releaseSavepoint(db, name, begins, "Recordset::UpdateBatch");
}

// A sort key's value when every value of the key is a real or a date, or missing.
struct NumberKey {
    bool present = false;
    double value = 0;
};

std::weak_ordering compareNumbers(const NumberKey& a, const NumberKey& b)
{
    // With a missing and b present this compares false with true, which gives less, so the missing
    // one comes first. Two missing values are equivalent.
    if (!a.present || !b.present) return !b.present <=> !a.present; // missing sorts first
    return a.value < b.value ? std::weak_ordering::less
                             : (b.value < a.value ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

// The values of `field` of the rows shown, by store row; false when one is
// neither missing, a real nor a date (compareValues then decides).
bool numberKeys(const detail::RowStore& store, const std::vector<std::uint32_t>& view, size_t field,
                std::vector<NumberKey>& numbers)
{
    // Sized by the store, not by the view, because the comparison looks values up by store row
    // number.
    numbers.assign(store.rowCount(), NumberKey{});
    for (const std::uint32_t r : view) {
        const Value& v = store.row(r)[field];
        if (v.isMissing()) continue;
        // A single value of another kind ends the attempt; the keys gathered so far are then not
        // used.
        if (v.kind() != ValueKind::Real && v.kind() != ValueKind::Date) return false;
        numbers[r] = {true, v.toDouble()};
    }
    return true;
}

// Puts the rows in the order of `before`, rows of equal keys keeping their
// order. Rows read in that order already (the query's own ORDER BY) stay as
// they are: one look along them instead of a sort. Rows read in the
// opposite order are turned round, each run of equal keys keeping its
// order: what the stable sort gives, without the sort.
template <class Before>
void orderView(std::vector<std::uint32_t>& view, Before before)
{
    const auto after = [&](std::uint32_t a, std::uint32_t b) { return before(b, a); };
    // Covers empty and single-row views too, so the code below has at least two rows.
    if (std::is_sorted(view.begin(), view.end(), before)) return;
    if (!std::is_sorted(view.begin(), view.end(), after)) {
        std::stable_sort(view.begin(), view.end(), before);
        return;
    }
    // Rows with keys 3a, 3b, 1 wanted in ascending order become 1, 3b, 3a by the reversal. Turning
    // the run of equal keys round again gives 1, 3a, 3b, with 3a before 3b as they were read.
    std::reverse(view.begin(), view.end());
    for (auto run = view.begin(); run != view.end();) {
        auto next = run + 1;
        while (next != view.end() && !before(*(next - 1), *next)) ++next;
        std::reverse(run, next);
        run = next;
    }
}

} // namespace

// ---------------------------------------------------------------- Field

const FieldInfo& Field::info() const { return set_->fieldInfo(index_); }
const Value& Field::value() const { return set_->value(index_); }
Value Field::originalValue() const { return set_->originalValue(index_); }
void Field::setValue(Value v) { set_->setValue(index_, std::move(v)); }

// ---------------------------------------------------------------- opening

Recordset::~Recordset() = default;

// Reports to the connection, if there is one, and notes the error on the record set. Control does
// not come back to the caller, and several methods here rely on that by having no return after it.
void Recordset::fail(const DbError& error) const
{
    if (store_ && store_->connection) store_->connection->fail(error);
    noteFailure(error.error());
    throw error;
}

// Thrown directly and not through fail(): a closed set has no store and so no connection to tell.
void Recordset::requireOpen(const char* source) const
{
    if (!store_) throw DbError(kErrObjectClosed, "The record set is closed.", source);
}

void Recordset::open(std::string_view source, const std::shared_ptr<Connection>& connection, CursorType,
                     LockType lockType, CommandType commandType, std::span<const Value> parameters)
{
    openOn(source, connection, lockType, commandType, parameters, true);
}

// The same opening as open() on a whole table, with the flag that says the rows are not to be
// read.
void Recordset::openForAdding(std::string_view table, const std::shared_ptr<Connection>& connection, LockType lockType)
{
    openOn(table, connection, lockType, CommandType::Table, {}, false);
}

void Recordset::openOn(std::string_view source, const std::shared_ptr<Connection>& connection, LockType lockType,
                       CommandType commandType, std::span<const Value> parameters, bool readsRows)
{
    if (store_) throw DbError(kErrIllegalOperation, "The record set is already open.", "Recordset::Open");
    if (!connection || !connection->isOpen())
        throw DbError(kErrNoConnection, "The connection is not open.", "Recordset::Open");
    try {
        // The store is filled on the side and put in place only after a successful read, so a
        // failed opening leaves the set closed.
        auto store = std::make_shared<detail::RowStore>();
        store->connection = connection;
        store->location = connection->cursorLocation();
        store->source = std::string(source);
        store->commandType = commandType;
        store->parameters.assign(parameters.begin(), parameters.end());
        store->readsRows = readsRows;
        // When this returns false the set stays closed without an error; a caller that cannot know
        // the source has to test for that.
        if (!detail::readRows(*store, connection->session()->handle(), source, commandType, parameters)) return;
        store_ = std::move(store);
    } catch (const DbError& e) {
        // The code below needs store_, so it counts on this call not returning.
        connection->fail(e);
    }
    lockType_ = lockType == LockType::Unspecified ? LockType::ReadOnly : lockType;
    filter_ = FilterKind::None;
    sort_.clear();
    editMode_ = EditMode::None;
    rebuildView();
}

// Drops only this cursor's share of the store; clones keep theirs. An edit in progress is thrown
// away, not written, and the bound buffer is let go.
void Recordset::close()
{
    store_.reset();
    view_.clear();
    placeOf_.clear();
    editBuffer_.clear();
    editMode_ = EditMode::None;
    binding_ = nullptr;
    filter_ = FilterKind::None;
    sort_.clear();
}

// Reads the same source again into a new store and moves only this cursor to it; clones stay on
// the old rows. Filter, sort and binding are kept, and the cursor goes to the first row. An edit
// in progress and batch changes not yet sent do not carry over.
void Recordset::requery()
{
    requireOpen("Recordset::Requery");
    auto connection = store_->connection;
    if (!connection || !connection->isOpen())
        fail(DbError(kErrNoConnection, "The record set has no open connection to read from.", "Recordset::Requery"));
    auto store = std::make_shared<detail::RowStore>();
    store->connection = connection;
    store->location = store_->location;
    store->source = store_->source;
    store->commandType = store_->commandType;
    store->parameters = store_->parameters;
    store->readsRows = store_->readsRows;
    try {
        detail::readRows(*store, connection->session()->handle(), store->source, store->commandType, store->parameters);
    } catch (const DbError& e) {
        fail(e);
    }
    // Replaced only now, so a failed read leaves the old rows and the open edit as they were.
    store_ = std::move(store);
    editMode_ = EditMode::None;
    rebuildView();
    afterMove();
}

std::shared_ptr<Connection> Recordset::activeConnection() const { return store_ ? store_->connection : nullptr; }

CursorLocation Recordset::cursorLocation() const { return store_ ? store_->location : CursorLocation::Server; }

// The connection belongs to the shared store, so clones are attached or detached with this set. A
// null connection detaches, after which changes stay in the store until a connection is set again.
void Recordset::setActiveConnection(std::shared_ptr<Connection> connection)
{
    requireOpen("Recordset::ActiveConnection");
    if (!connection && store_->location == CursorLocation::Server)
        fail(DbError(kErrIllegalOperation, "A server-side record set cannot be detached.",
                     "Recordset::ActiveConnection"));
    if (connection && !connection->isOpen())
        fail(DbError(kErrNoConnection, "The connection is not open.", "Recordset::ActiveConnection"));
    // Must come before the change of connection: an open edit belongs to the old one.
    finishPendingEdit();
    store_->connection = std::move(connection);
}

// ---------------------------------------------------------------- the view

bool Recordset::visible(std::uint32_t row) const
{
    const detail::RowMeta& m = store_->meta[row];
    // Gone rows keep their number in the store but are hidden under any filter. Renumbering them
    // instead would break bookmarks and the other cursors' views.
    if (m.gone) return false;
    // The pending view is the only one that shows rows marked as deleted, since they still wait to
    // be sent.
    if (filter_ == FilterKind::Pending) return m.status != RecordStatus::Unmodified;
    return m.status != RecordStatus::Deleted;
}

// Looks the names up once for a whole pass over the rows; an unknown name raises before any row is
// compared.
std::vector<int> Recordset::resolve(const Criteria& criteria) const
{
    std::vector<int> indices;
    for (const Criterion& c : criteria.terms) indices.push_back(fieldIndex(c.field));
    return indices;
}

bool Recordset::matches(std::uint32_t row, const Criteria& criteria, const std::vector<int>& indices) const
{
    const Value* cells = store_->row(row);
    for (size_t t = 0; t < criteria.terms.size(); ++t) {
        const Criterion& c = criteria.terms[t];
        const Value& v = cells[indices[t]];
        if (c.value.isNull()) {
            // Against null, Equal accepts missing values and any other operator accepts those
            // present.
            if (v.isMissing() != (c.op == CompareOp::Equal)) return false;
            continue;
        }
        // A missing value fails every comparison with a real value, NotEqual included: "City <>
        // 'Rome'" does not find rows without a city.
        if (v.isMissing() || !holds(c.op, compareValues(v, c.value))) return false;
    }
    return true;
}

void Recordset::reindex() const
{
    // Rows not shown have -1; bookmarks to them are refused by that mark.
    placeOf_.assign(store_->rowCount(), -1);
    for (size_t i = 0; i < view_.size(); ++i) placeOf_[view_[i]] = static_cast<std::int32_t>(i);
}

// Brings the view up to date with changes made through other cursors (or
// this one): rows that left drop out, rows added are appended at the end.
void Recordset::sync() const
{
    const std::uint32_t rows = store_->rowCount();
    if (seenGeneration_ == store_->removals && seenRows_ == rows) return;
    const long size = static_cast<long>(view_.size());
    // Taken before the view changes, so that a cursor at the end stays at the end when rows leave
    // or are added.
    const bool atEof = pos_ >= size;
    if (seenGeneration_ != store_->removals) {
        long newPos = pos_;
        size_t kept = 0;
        for (long i = 0; i < size; ++i) {
            // Take rows a to e with the cursor on c, place 2, when a and c leave. The loss of a
            // moves the place to 1, the loss of c only sets the flag, and in the new view b, d, e
            // place 1 is d, the row after the lost one. moveNext(), movePrevious() and move()
            // depend on this meaning of the place.
            const std::uint32_t r = view_[static_cast<size_t>(i)];
            if (visible(r)) {
                view_[kept++] = r;
            } else if (i < pos_) {
                --newPos;
            } else if (i == pos_) {
                onRemovedRow_ = true;
            }
        }
        view_.resize(kept);
        pos_ = atEof ? static_cast<long>(kept) : newPos;
        reindex();
        seenGeneration_ = store_->removals;
    }
    // Only rows past those already seen are looked at. They go to the end whatever the sort, and a
    // criteria filter is not applied to them until the next rebuildView().
    placeOf_.resize(rows, -1);
    for (std::uint32_t r = seenRows_; r < rows; ++r) {
        if (!visible(r)) continue;
        placeOf_[r] = static_cast<std::int32_t>(view_.size());
        view_.push_back(r);
    }
    // A cursor on a removed last row keeps its place instead, so that the first row added behind
    // it becomes the next one.
    if (atEof && !onRemovedRow_) pos_ = static_cast<long>(view_.size());
    seenRows_ = rows;
}

// Filters and sorts from scratch and puts the cursor on the first row. It does not fill the bound
// buffer: callers follow it with afterMove().
void Recordset::rebuildView()
{
    view_.clear();
    const std::uint32_t rows = store_->rowCount();
    const std::vector<int> indices = filter_ == FilterKind::Criteria ? resolve(criteria_) : std::vector<int>();
    for (std::uint32_t r = 0; r < rows; ++r)
        if (visible(r) && (filter_ != FilterKind::Criteria || matches(r, criteria_, indices))) view_.push_back(r);
    if (!sort_.empty()) {
        std::vector<SortKey> keys;
        size_t start = 0;
        // Runs once more when start equals the length, so the last part is read although no comma
        // follows it. Empty parts are skipped.
        while (start <= sort_.size()) {
            size_t comma = sort_.find(',', start);
            if (comma == std::string::npos) comma = sort_.size();
            std::string part = trim(std::string_view(sort_).substr(start, comma - start));
            start = comma + 1;
            if (part.empty()) continue;
            bool descending = false;
            // For "[Last Name] DESC" the last word is a direction and is taken off, leaving the
            // name in brackets. For "Last Name" the last word is no direction, so the whole part
            // remains the name.
            if (const auto space = part.find_last_of(' '); space != std::string::npos) {
                const std::string dir = trim(part.substr(space + 1));
                if (sameName(dir, "DESC") || sameName(dir, "ASC")) {
                    descending = sameName(dir, "DESC");
                    part = trim(part.substr(0, space));
                }
            }
            if (part.size() > 2 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
            keys.push_back({fieldIndex(part), descending});
        }
        const detail::RowStore& store = *store_;
        // One key whose values are all reals or dates (or missing, which
        // sort first): compared as plain numbers, as compareValues compares
        // them, each value looked up once.
        std::vector<NumberKey> numbers;
        if (keys.size() == 1 && numberKeys(store, view_, static_cast<size_t>(keys[0].field), numbers)) {
            const bool descending = keys[0].descending;
            orderView(view_, [&](std::uint32_t a, std::uint32_t b) {
                const auto order = compareNumbers(numbers[a], numbers[b]);
                // Equal keys must give false in both directions: the sort needs a strict order and
                // keeps such rows as they were.
                return order != 0 && (descending ? order > 0 : order < 0);
            });
        } else {
            orderView(view_, [&](std::uint32_t a, std::uint32_t b) {
                // The first key that differs decides; later keys are looked at only when the
                // earlier ones are equal.
                for (const SortKey& k : keys) {
                    auto order = compareValues(store.row(a)[k.field], store.row(b)[k.field]);
                    if (order != 0) return k.descending ? order > 0 : order < 0;
                }
                return false;
            });
        }
    }
    // Marks the view as up to date, so that the next sync() does not go over the same changes
    // again.
    seenGeneration_ = store_->removals;
    seenRows_ = rows;
    reindex();
    onRemovedRow_ = false;
    pos_ = 0;
}

void Recordset::setSort(std::string_view sort)
{
    requireOpen("Recordset::Sort");
    finishPendingEdit();
    const std::string previous = sort_;
    sort_ = trim(sort);
    try {
        rebuildView();
    } catch (const DbError& e) {
        // rebuildView() had already replaced the view when the unknown name came up, so the old
        // sort is put back and the view built anew. The cursor ends on the first row, not where it
        // was.
        sort_ = previous;
        rebuildView();
        afterMove();
        fail(e);
    }
    afterMove();
}

void Recordset::setFilter(std::string_view criteria, DateOrder order)
{
    requireOpen("Recordset::Filter");
    // A blank text removes the filter, as clearFilter() does.
    if (trim(criteria).empty()) return clearFilter();
    Criteria parsed;
    try {
        parsed = Criteria::parse(criteria, order);
    } catch (const DbError& e) {
        fail(e);
    }
    setFilter(parsed);
}

void Recordset::setFilter(const Criteria& criteria)
{
    requireOpen("Recordset::Filter");
    for (const Criterion& c : criteria.terms) fieldIndex(c.field); // unknown names fail before anything changes
    finishPendingEdit();
    criteria_ = criteria;
    // Set after the pending edit was written: if that write fails, the old filter stays in force.
    filter_ = FilterKind::Criteria;
    rebuildView();
    afterMove();
}

void Recordset::filterPending()
{
    requireOpen("Recordset::Filter");
    finishPendingEdit();
    filter_ = FilterKind::Pending;
    rebuildView();
    afterMove();
}

void Recordset::clearFilter()
{
    requireOpen("Recordset::Filter");
    finishPendingEdit();
    filter_ = FilterKind::None;
    rebuildView();
    afterMove();
}

// Shares the rows, and with them each change, but has its own place, starting on the first row.
// Filter, sort and binding are not taken over.
std::shared_ptr<Recordset> Recordset::clone(LockType lockType)
{
    requireOpen("Recordset::Clone");
    // Written first, since the edit buffer belongs to this cursor and the clone would not see it.
    finishPendingEdit();
    auto copy = Recordset::create();
    copy->store_ = store_;
    copy->lockType_ = lockType == LockType::Unspecified ? lockType_ : lockType;
    copy->cacheSize_ = cacheSize_;
    copy->rebuildView();
    return copy;
}

// ---------------------------------------------------------------- navigation

bool Recordset::bof() const
{
    requireOpen("Recordset::BOF");
    sync();
    // An empty view counts as BOF whatever the place, so an empty set just opened answers true to
    // both BOF and EOF.
    return pos_ < 0 || view_.empty();
}

bool Recordset::eof() const
{
    requireOpen("Recordset::EOF");
    sync();
    return pos_ >= static_cast<long>(view_.size());
}

// Counts the rows this cursor shows, not those of the store.
long Recordset::recordCount() const
{
    requireOpen("Recordset::RecordCount");
    sync();
    return static_cast<long>(view_.size());
}

// Gives the row's number in the store, which sorting and filtering do not change, unlike the place
// in the view.
std::uint32_t Recordset::currentRow(const char* source) const
{
    requireOpen(source);
    sync();
    if (onRemovedRow_ || pos_ < 0 || pos_ >= static_cast<long>(view_.size()))
        fail(
            DbError(kErrNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.", source));
    return view_[static_cast<size_t>(pos_)];
}

// Fills the bound buffer from the current row. A row that does not fit the
// buffer raises; the set stays on that row and the buffer keeps the last row it held.
void Recordset::afterMove()
{
    // At BOF, at EOF or on a removed row the buffer is left with what it held, so callers must
    // test for the end before they use it.
    if (!binding_ || onRemovedRow_ || pos_ < 0 || pos_ >= static_cast<long>(view_.size())) return;
    try {
        binding_->fill(store_->row(view_[static_cast<size_t>(pos_)]), store_->fields);
    } catch (const DbError& e) {
        fail(e);
    }
}

void Recordset::position(long index)
{
    const long size = static_cast<long>(view_.size());
    // Places run from -1 for BOF to the number of rows for EOF. Anything further out is brought to
    // the nearer end.
    pos_ = index < 0 ? -1 : (index > size ? size : index);
    if (pos_ >= size && size > 0) pos_ = size;
    onRemovedRow_ = false;
    afterMove();
}

void Recordset::moveFirst()
{
    requireOpen("Recordset::MoveFirst");
    // Leaving a row saves its open edit. If the write fails this raises, and the cursor stays with
    // the edit still open.
    finishPendingEdit();
    sync();
    position(0);
}

void Recordset::moveLast()
{
    requireOpen("Recordset::MoveLast");
    finishPendingEdit();
    sync();
    // In an empty view the place becomes 0, which is EOF.
    position(view_.empty() ? 0 : static_cast<long>(view_.size()) - 1);
}

void Recordset::moveNext()
{
    requireOpen("Recordset::MoveNext");
    if (editMode_ != EditMode::None) finishPendingEdit();
    sync();
    if (onRemovedRow_) {
        // The place already names the row after the removed one; a step here would skip that row.
        onRemovedRow_ = false;
    } else {
        if (pos_ >= static_cast<long>(view_.size()))
            fail(DbError(kErrNoCurrentRecord, "MoveNext at EOF.", "Recordset::MoveNext"));
        ++pos_;
    }
    afterMove();
}

void Recordset::movePrevious()
{
    requireOpen("Recordset::MovePrevious");
    finishPendingEdit();
    sync();
    if (pos_ < 0) fail(DbError(kErrNoCurrentRecord, "MovePrevious at BOF.", "Recordset::MovePrevious"));
    onRemovedRow_ = false;
    // Right on a removed row too: the place names its successor, so one less is its predecessor.
    --pos_;
    afterMove();
}

void Recordset::move(long n, BookmarkStart start)
{
    requireOpen("Recordset::Move");
    finishPendingEdit();
    sync();
    long from = 0;
    switch (start) {
    case BookmarkStart::First: from = 0; break;
    case BookmarkStart::Last: from = static_cast<long>(view_.size()) - 1; break;
    case BookmarkStart::Current:
        if (onRemovedRow_) {
            if (n == 0) fail(DbError(kErrNoCurrentRecord, "The current record has been deleted.", "Recordset::Move"));
            // With the cursor between two rows, n = 1 has to give the successor at pos_ and n = -1
            // the predecessor at pos_ - 1. Forward moves therefore count from one place earlier.
            from = n > 0 ? pos_ - 1 : pos_;
        } else {
            if ((pos_ < 0 && n < 0) || (pos_ >= static_cast<long>(view_.size()) && n > 0))
                fail(DbError(kErrNoCurrentRecord, "Move beyond BOF or EOF.", "Recordset::Move"));
            from = pos_;
        }
        break;
    }
    position(from + n);
}

void Recordset::move(long n, Bookmark start)
{
    requireOpen("Recordset::Move");
    finishPendingEdit();
    sync();
    const double v = start.value;
    const long row = static_cast<long>(v) - 1;
    // The number has to be whole: 3.0 names store row 2, while 2.5 is cut to 2 and refused because
    // the two differ. A row that exists but is hidden by the filter is refused as well.
    if (v != static_cast<double>(row + 1) || row < 0 || row >= static_cast<long>(placeOf_.size()) ||
        placeOf_[static_cast<size_t>(row)] < 0)
        fail(DbError(kErrInvalidArgument, "The bookmark does not name a row of this record set.", "Recordset::Move"));
    position(placeOf_[static_cast<size_t>(row)] + n);
}

long Recordset::absolutePosition() const
{
    requireOpen("Recordset::AbsolutePosition");
    sync();
    if (onRemovedRow_) return kPosUnknown;
    if (pos_ < 0 || view_.empty()) return kPosBOF;
    if (pos_ >= static_cast<long>(view_.size())) return kPosEOF;
    return pos_ + 1;
}

void Recordset::setAbsolutePosition(long position1)
{
    requireOpen("Recordset::AbsolutePosition");
    finishPendingEdit();
    sync();
    // Refused when out of range, where move() would stop at BOF or EOF.
    if (position1 < 1 || position1 > static_cast<long>(view_.size()))
        fail(DbError(kErrInvalidArgument, "There is no row at that position.", "Recordset::AbsolutePosition"));
    position(position1 - 1);
}

// The store row number plus one. It therefore survives sorting and filtering, and clones on the
// same store can use it, but not a set after requery(), whose rows are read anew.
Bookmark Recordset::bookmark() const { return Bookmark{static_cast<double>(currentRow("Recordset::Bookmark")) + 1.0}; }

void Recordset::setBookmark(Bookmark mark) { move(0, mark); }

CompareResult Recordset::compareBookmarks(Bookmark a, Bookmark b) const
{
    requireOpen("Recordset::CompareBookmarks");
    sync();
    // Order is judged by place in the view, so the same two bookmarks may compare differently
    // after a new sort.
    auto place = [&](Bookmark m) -> long {
        const long row = static_cast<long>(m.value) - 1;
        if (m.value != static_cast<double>(row + 1) || row < 0 || row >= static_cast<long>(placeOf_.size())) return -1;
        return placeOf_[static_cast<size_t>(row)];
    };
    const long pa = place(a), pb = place(b);
    // A bookmark without a place in this view has no order; it can only be equal to itself.
    if (pa < 0 || pb < 0) return a == b ? CompareResult::Equal : CompareResult::NotComparable;
    return pa < pb ? CompareResult::LessThan : (pa > pb ? CompareResult::GreaterThan : CompareResult::Equal);
}

bool Recordset::findFrom(long index, const Criteria& criteria, SearchDirection direction)
{
    const long size = static_cast<long>(view_.size());
    const long step = direction == SearchDirection::Forward ? 1 : -1;
    const std::vector<int> indices = resolve(criteria);
    // The start index may lie outside the view; the loop then does not run and the search counts
    // as failed.
    for (long i = index; i >= 0 && i < size; i += step) {
        if (matches(view_[static_cast<size_t>(i)], criteria, indices)) {
            position(i);
            return true;
        }
    }
    // A search without a match does not return to the old row: it ends at EOF, or at BOF when
    // going backward.
    position(direction == SearchDirection::Forward ? size : -1);
    return false;
}

bool Recordset::find(std::string_view criteria, long skip, SearchDirection direction, std::optional<Bookmark> start,
                     DateOrder order)
{
    requireOpen("Recordset::Find");
    Criteria parsed;
    try {
        parsed = Criteria::parse(criteria, order);
    } catch (const DbError& e) {
        fail(e);
    }
    if (parsed.terms.size() != 1)
        fail(DbError(kErrInvalidArgument, "Find takes a single comparison.", "Recordset::Find"));
    return find(parsed.terms.front(), skip, direction, start);
}

bool Recordset::find(const Criterion& criterion, long skip, SearchDirection direction, std::optional<Bookmark> start)
{
    requireOpen("Recordset::Find");
    Criteria criteria{{criterion}};
    // Looked up only for the error: an unknown field must raise before the edit is written and the
    // cursor moved.
    fieldIndex(criterion.field);
    finishPendingEdit();
    sync();
    // This truly moves the cursor and fills the bound buffer, even if the search then finds
    // nothing.
    if (start) move(0, *start);
    long from = pos_;
    // The place names the row after the removed one, so a backward search begins one earlier.
    if (onRemovedRow_ && direction == SearchDirection::Backward) --from;
    if (from < 0) from = direction == SearchDirection::Forward ? 0 : -1;
    // From place 4 with a skip of 1 the search begins at 5 going forward and at 3 going backward;
    // a skip of 0 tests the current row first.
    const long step = direction == SearchDirection::Forward ? skip : -skip;
    return findFrom(from + step, criteria, direction);
}

// ---------------------------------------------------------------- fields

int Recordset::fieldCount() const
{
    requireOpen("Recordset::Fields");
    return static_cast<int>(store_->width());
}

int Recordset::checkedIndex(int index) const
{
    requireOpen("Recordset::Fields");
    if (index < 0 || index >= static_cast<int>(store_->width()))
        fail(DbError(kErrItemNotFound, "No field at index " + std::to_string(index) + ".", "Recordset::Fields"));
    return index;
}

const FieldInfo& Recordset::fieldInfo(int index) const
{
    return store_->fields[static_cast<size_t>(checkedIndex(index))];
}

int Recordset::fieldIndex(std::string_view name) const
{
    requireOpen("Recordset::Fields");
    // Case does not count, and of several fields with the same name the first is taken.
    for (size_t i = 0; i < store_->width(); ++i)
        if (sameName(store_->fields[i].name, name)) return static_cast<int>(i);
    fail(DbError(kErrItemNotFound, "Item cannot be found: no field named '" + std::string(name) + "'.",
                 "Recordset::Fields"));
}

const Value& Recordset::value(int index) const
{
    const std::uint32_t r = currentRow("Field::Value");
    checkedIndex(index);
    // During an edit the unsaved values are read. The returned reference points into the edit
    // buffer or the store, so it must not be kept beyond the end of the edit.
    if (editMode_ != EditMode::None) return editBuffer_[static_cast<size_t>(index)];
    return store_->row(r)[index];
}

Value Recordset::originalValue(int index) const
{
    const std::uint32_t r = currentRow("Field::OriginalValue");
    checkedIndex(index);
    const detail::RowMeta& m = store_->meta[r];
    // The copy kept before the first batch change, if there is one. Otherwise the store's row,
    // which an open edit has not touched yet.
    if (m.original >= 0) return store_->originals[static_cast<size_t>(m.original)][static_cast<size_t>(index)];
    return store_->row(r)[index];
}

RecordStatus Recordset::status() const { return store_->meta[currentRow("Recordset::Status")].status; }

// ---------------------------------------------------------------- changes

bool Recordset::writesThrough() const
{
    return store_->connection && (lockType_ == LockType::Optimistic || lockType_ == LockType::Pessimistic);
}

void Recordset::requireWritable(const char* source) const
{
    requireOpen(source);
    if (lockType_ == LockType::ReadOnly) fail(DbError(kErrIllegalOperation, "The record set is read-only.", source));
    if (!store_->updatable)
        fail(DbError(kErrFeatureNotAvailable, "The rows of this query cannot be changed: it does not read one table.",
                     source));
    if (writesThrough() && !store_->connection->isOpen())
        fail(DbError(kErrNoConnection, "The record set's connection is closed.", source));
}

void Recordset::setValue(int index, Value v)
{
    requireWritable("Field::Value");
    const std::uint32_t r = currentRow("Field::Value");
    checkedIndex(index);
    const FieldInfo& f = store_->fields[static_cast<size_t>(index)];
    if (!f.updatable)
        fail(DbError(kErrIllegalOperation, "The field '" + f.name + "' cannot be written.", "Field::Value"));
    Value checked;
    try {
        // Converted before the edit begins, so a refused value neither starts an edit nor changes
        // the buffer.
        checked = detail::coerceForField(f, std::move(v));
    } catch (const DbError& e) {
        fail(e);
    }
    if (editMode_ == EditMode::None) {
        // The edit works on a copy of the row, which is what lets cancelUpdate() drop it without
        // undoing anything in the store.
        editBuffer_.assign(store_->row(r), store_->row(r) + store_->width());
        edited_.assign(store_->width(), false);
        editMode_ = EditMode::InProgress;
    }
    editBuffer_[static_cast<size_t>(index)] = std::move(checked);
    // Needed only when editing an existing row; for a new row update() takes the whole buffer.
    if (editMode_ == EditMode::InProgress) edited_[static_cast<size_t>(index)] = true;
}

void Recordset::addNew()
{
    requireWritable("Recordset::AddNew");
    finishPendingEdit();
    const std::uint32_t r = store_->appendRow();
    store_->meta[r].status = RecordStatus::New;
    // Brings the new row into the view and gives it the place read below. It stands at the end,
    // whatever the sort.
    sync();
    // Straight to the new row, without filling a bound buffer: AddNew from a buffer writes it next.
    pos_ = placeOf_[r];
    onRemovedRow_ = false;
    editBuffer_.assign(store_->width(), Value());
    editMode_ = EditMode::Add;
}

void Recordset::update()
{
    requireOpen("Recordset::Update");
    if (editMode_ == EditMode::None) return;
    const std::uint32_t r = currentRow("Recordset::Update");
    detail::RowStore& store = *store_;
    detail::RowMeta& meta = store.meta[r];
    Value* row = store.row(r);
    if (writesThrough()) {
        sqlite3* db = store.connection->session()->handle();
        try {
            if (editMode_ == EditMode::Add) {
                // The last argument receives the row in the store itself, so the cursor shows what
                // the insert gives back rather than the edit buffer.
                meta.rowid = detail::insertRow(store, db, editBuffer_.data(), row);
                meta.status = RecordStatus::Unmodified;
            } else {
                // Only the fields this edit set are written (a clone may have written
                // others meanwhile), each checked against what the set last read or wrote.
                Value* stored = store.stored(r);
                // Suppose A=1, B=2 were read, this edit set B to 5 and a clone has since written
                // A=9. The stored row gives 9 and 5; the edit buffer would give 1 and 5 and undo
                // the clone's change.
                std::vector<Value> wanted(stored, stored + store.width());
                for (size_t i = 0; i < wanted.size(); ++i)
                    if (edited_[i]) wanted[i] = editBuffer_[i];
                detail::updateRow(store, db, meta.rowid, wanted.data(), stored);
                // Written: the written values are now what the table holds.
                for (size_t i = 0; i < wanted.size(); ++i) {
                    if (!edited_[i]) continue;
                    // The stored values may be a separate copy or the row itself; where they are
                    // separate, both have to take the new value, or the next update would be
                    // checked against an old one.
                    if (stored != row) stored[i] = editBuffer_[i];
                    row[i] = editBuffer_[i];
                }
            }
        } catch (const DbError& e) {
            fail(e); // the edit stays open: the caller may correct it or cancel
        }
    } else {
        // Kept only at the first change: a value of 5 changed to 6 and then to 7 still has 5 as
        // its original, which the later write is checked against.
        if (editMode_ == EditMode::InProgress && meta.status == RecordStatus::Unmodified) {
            store.keepOriginal(r);
            meta.status = RecordStatus::Modified;
        }
        for (size_t i = 0; i < editBuffer_.size(); ++i)
            if (editMode_ == EditMode::Add || edited_[i]) row[i] = editBuffer_[i];
    }
    editBuffer_.clear();
    editMode_ = EditMode::None;
    afterMove();
}

void Recordset::cancelUpdate()
{
    requireOpen("Recordset::CancelUpdate");
    if (editMode_ == EditMode::Add && pos_ >= 0 && pos_ < static_cast<long>(view_.size())) {
        // The row was added to the store by addNew(), so it is marked gone here; the raised
        // counter makes each cursor on the store drop it at its next sync().
        store_->meta[view_[static_cast<size_t>(pos_)]].gone = true;
        ++store_->removals;
    }
    editBuffer_.clear();
    editMode_ = EditMode::None;
    afterMove();
}

// Called before anything that leaves the row or changes the view, so an edit is saved implicitly
// and any of those calls can raise a write error.
void Recordset::finishPendingEdit()
{
    if (editMode_ != EditMode::None) update();
}

void Recordset::deleteCurrent()
{
    requireWritable("Recordset::Delete");
    // A row still being added was never saved, so deleting it is the same as cancelling it.
    if (editMode_ == EditMode::Add) return cancelUpdate();
    editBuffer_.clear();
    editMode_ = EditMode::None;
    const std::uint32_t r = currentRow("Recordset::Delete");
    detail::RowMeta& meta = store_->meta[r];
    if (writesThrough()) {
        try {
            detail::deleteRow(*store_, store_->connection->session()->handle(), meta.rowid, store_->stored(r));
        } catch (const DbError& e) {
            fail(e);
        }
        meta.gone = true;
    } else if (meta.status == RecordStatus::New) {
        // Never sent to the table, so there is nothing to delete there later.
        meta.gone = true;
    } else {
        // Only marked: updateBatch() still needs the row to delete it from the table, and
        // cancelBatch() can bring it back.
        meta.status = RecordStatus::Deleted;
    }
    ++store_->removals;
    // Takes the row out of this view and flags the cursor as standing on a removed row; the place
    // then names the row that followed.
    sync();
}

void Recordset::updateBatch(Affect affect)
{
    requireOpen("Recordset::UpdateBatch");
    finishPendingEdit();
    auto connection = store_->connection;
    if (!connection || !connection->isOpen())
        fail(DbError(kErrNoConnection, "The record set has no open connection to write to.", "Recordset::UpdateBatch"));
    if (!store_->updatable)
        fail(DbError(kErrFeatureNotAvailable, "The rows of this query cannot be written back.",
                     "Recordset::UpdateBatch"));
    sync();
    std::vector<std::uint32_t> rows;
    auto pending = [&](std::uint32_t r) {
        return !store_->meta[r].gone && store_->meta[r].status != RecordStatus::Unmodified;
    };
    if (affect == Affect::Current) {
        const std::uint32_t r = currentRow("Recordset::UpdateBatch");
        if (pending(r)) rows.push_back(r);
    } else if (affect == Affect::Group) {
        // Only the rows shown. Rows marked as deleted are among them under the pending filter, not
        // under the others.
        for (std::uint32_t r : view_)
            if (pending(r)) rows.push_back(r);
    } else {
        for (std::uint32_t r = 0; r < store_->rowCount(); ++r)
            if (pending(r)) rows.push_back(r);
    }
    if (rows.empty()) return;

    detail::RowStore& store = *store_;
    sqlite3* db = connection->session()->handle();
    // Results of inserts are held here until the savepoint is released. If a later row fails and
    // all is rolled back, the new rows in the store have not taken values or row ids that no
    // longer exist.
    std::vector<std::pair<std::uint32_t, std::vector<Value>>> inserted;
    try {
        atomically(db, [&] {
            for (std::uint32_t r : rows) {
                const detail::RowMeta& m = store.meta[r];
                if (m.status == RecordStatus::New) {
                    // The row as stored, with its row id carried along at the end (taken off below).
                    std::vector<Value> fresh(store.width() + 1);
                    fresh.back() = Value(detail::insertRow(store, db, store.row(r), fresh.data()));
                    inserted.emplace_back(r, std::move(fresh));
                } else if (m.status == RecordStatus::Modified) {
                    // The present values are written, and the values last known from the table go
                    // along for the check.
                    detail::updateRow(store, db, m.rowid, store.row(r), store.stored(r));
                } else {
                    detail::deleteRow(store, db, m.rowid, store.stored(r));
                }
            }
        });
    } catch (const DbError& e) {
        fail(e);
    }
    // Written: the rows are now as stored.
    for (auto& [r, fresh] : inserted) {
        store.meta[r].rowid = fresh.back().toInt64();
        // The row id has to come off before the move, or one value too many would be written past
        // the store's row.
        fresh.pop_back();
        std::move(fresh.begin(), fresh.end(), store.row(r));
    }
    for (std::uint32_t r : rows) {
        detail::RowMeta& m = store.meta[r];
        // Tested before the status is reset on the next line, which would hide that the row was
        // deleted.
        if (m.status == RecordStatus::Deleted) m.gone = true;
        m.status = RecordStatus::Unmodified;
        m.original = -1;
    }
    // Raised even when nothing was deleted: views of pending rows must drop those that are now
    // unmodified.
    ++store.removals;
    sync();
    afterMove();
}

void Recordset::cancelBatch(Affect affect)
{
    requireOpen("Recordset::CancelBatch");
    // The open edit is dropped and not saved, unlike in most calls that change the view.
    editBuffer_.clear();
    editMode_ = EditMode::None;
    sync();
    std::vector<std::uint32_t> rows;
    if (affect == Affect::Current) {
        rows.push_back(currentRow("Recordset::CancelBatch"));
    } else if (affect == Affect::Group) {
        rows = view_;
    } else {
        for (std::uint32_t r = 0; r < store_->rowCount(); ++r) rows.push_back(r);
    }
    detail::RowStore& store = *store_;
    for (std::uint32_t r : rows) {
        detail::RowMeta& m = store.meta[r];
        if (m.gone) continue;
        // A row that was never sent has no earlier state to return to, so it leaves the set.
        if (m.status == RecordStatus::New) m.gone = true;
        if (m.original >= 0) {
            // A deleted row that had been changed before gets its first values back here, and the
            // status below makes it visible again.
            const auto& before = store.originals[static_cast<size_t>(m.original)];
            std::copy(before.begin(), before.end(), store.row(r));
            m.original = -1;
        }
        m.status = RecordStatus::Unmodified;
    }
    ++store.removals;
    // Rows that come back from a pending delete reappear at their old places.
    rebuildView();
    afterMove();
}

// ---------------------------------------------------------------- binding

void Recordset::bind(RecordBinding& binding)
{
    // The set keeps a pointer to the binding and fills it at each move, so the binding must live
    // until close() or until another one replaces it.
    requireOpen("Recordset::Bind");
    if (binding.maxOrdinal() > fieldCount())
        fail(DbError(kErrItemNotFound,
                     "The binding names a column beyond the record set's " + std::to_string(fieldCount()) + ".",
                     "Recordset::Bind"));
    binding_ = &binding;
    sync();
    try {
        // Fills the buffer at once from the current row. On failure no binding is left, not even
        // one set earlier.
        afterMove();
    } catch (const DbError&) {
        binding_ = nullptr; // a current row that does not fit the buffer refuses the binding
        throw;
    }
}

void Recordset::addNew(const RecordBinding& from)
{
    addNew();
    try {
        from.store(*this);
        update();
    } catch (const DbError&) {
        // Takes the half-made row out again, whether a value was refused or the insert failed.
        cancelUpdate();
        throw;
    }
}

void Recordset::update(const RecordBinding& from)
{
    // When nothing in the buffer differs no edit begins, and update() returns without writing.
    from.storeChanges(*this);
    update();
}

// Checks that the row still has the values the caller's buffer was filled with, before the caller
// changes it. Compared is the row as last known from the table, through the buffer's own cuts and
// conversions, so a shortened text raises no false conflict.
void Recordset::requireAsLoaded(const RecordBinding& loaded)
{
    requireOpen("Recordset::Update");
    const std::uint32_t r = currentRow("Recordset::Update");
    if (loaded.holdsRow(store_->stored(r))) return;
    fail(detail::updateConflict(*store_, store_->meta[r].rowid, true, "Recordset::Update"));
}

} // namespace platform::db
