#pragma once
// What the store's tables share: statements opened as record sets on the
// shared server-side connection (closed again on every path), database
// failures turned into logged E_ODT_DATABASE_ERR, and the rule that gives new
// custom units and tips their ids.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/RecordBinding.h"
#include "platform/db/Recordset.h"
#include "store/CSystemQueries.h"

namespace OrviaData {

// A record set that is closed when it goes out of scope.
class OpenSet {
public:
    // Opens `statement` on the server-side connection; raises platform::db::DbError.
    OpenSet(const Statement& statement, bool writable);
    ~OpenSet();
    OpenSet(const OpenSet&) = delete;
    OpenSet& operator=(const OpenSet&) = delete;

    platform::db::Recordset& operator*() const { return *set_; }
    platform::db::Recordset* operator->() const { return set_.get(); }
    bool Empty() const { return !set_->isOpen() || (set_->bof() && set_->eof()); }

private:
    std::shared_ptr<platform::db::Recordset> set_;
};

// Every row of `statement` (read-only), each as a `Row` whose Binding()
// binds it; raises platform::db::DbError.
template <class Row>
std::vector<Row> ReadRows(const Statement& statement)
{
    OpenSet set(statement, false);
    Row row;
    platform::db::RecordBinding binding = row.Binding();
    set->bind(binding);
    std::vector<Row> rows;
    for (; !set.Empty() && !set->eof(); set->moveNext()) rows.push_back(row);
    return rows;
}

// Runs a statement that returns no rows (a deletion).
void RunStatement(const Statement& statement);

// Logs a database failure: "E_ODT_DATABASE_ERR", "ADO error 0x%X, <context>".
HRESULT ReportDatabaseError(HRESULT code, const char* context);

// Runs `work`; a database failure is logged as "E_ODT_DATABASE_ERR" with
// "ADO error 0x%X, " and `context`, and answered with E_ODT_DATABASE_ERR.
template <class Work>
HRESULT TableWork(const char* context, Work&& work)
{
    try {
        return work();
    } catch (const platform::db::DbError& e) {
        return ReportDatabaseError(e.code(), context);
    }
}

// The id for a new row of a table whose ids are handed out from `first` on:
// one above every id the table's key sequence has given (so the id of a
// deleted row never comes back) and above the highest stored id.
// E_ODT_INVALID_ARG when that would pass `last`.
HRESULT NextFreeId(int table, std::int64_t highestStored, std::int64_t first, std::int64_t last, std::int32_t& id);

// Adds a row under a new id (NextFreeId) to a table that `ordered` reads in
// ascending id order. `binding` is bound to the row buffer, `storedId()` gives
// the buffer's id of the current row, `fill(id)` prepares the buffer for the
// new row. `id` is the new id.
template <class StoredId, class Fill>
HRESULT AddWithNewId(const Statement& ordered, int table, std::int64_t first, std::int64_t last,
                     platform::db::RecordBinding& binding, StoredId storedId, Fill fill, std::int32_t& id)
{
    OpenSet set(ordered, true);
    set->bind(binding);
    std::int64_t highest = first - 1;
    if (!set.Empty()) {
        set->moveLast();
        highest = storedId();
    }
    HRESULT hr = NextFreeId(table, highest, first, last, id);
    if (FAILED(hr)) return hr;
    fill(id);
    set->addNew(binding);
    return S_OK;
}

} // namespace OrviaData
