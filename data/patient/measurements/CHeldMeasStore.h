#pragma once
// A measurement store that holds its changes (rows added, stored rows edited
// and deleted) until the patient's save writes them inside the save's
// transaction; a failed save keeps them for the next one, and a new
// patient's rows get the patient's key when the patient is first stored.
// The changes live in a pending set (CPendingRows) that the patient object
// shares with the download and import staging of the same table, so rows
// typed and rows merged are one set: each path places its rows against the
// stored rows and all pending ones, and the one save writes them all.
// The main set is a detached snapshot of the rows a query selected with the
// changes applied, so a query made before the save still shows them.
//
// `Row` is a store's row buffer: its `Binding()`, the fields DateTime,
// DayOfWeek and InternalPatientID, its table `c_table`, its key column
// `c_keyColumn` and key member `c_key`.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "AreaWork.h"
#include "CCommonMeas.h"
#include "CPendingRows.h"
#include "CWorkdays.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"

namespace MetaPatient {

template <class Row>
class CHeldMeasStore : public CCommonMeas {
public:
    bool HasUnsavedChanges() const { return !pending_->Empty(); }
    // Counts the rows added, edited and deleted since the store was made: a
    // call that leaves it as it was stored nothing.
    std::uint64_t EditCount() const { return edits_; }

    // The pending set this store places against and adds to: its own until
    // the patient object hands it the one it shares between its stores.
    const std::shared_ptr<CPendingRows<Row>>& PendingRows() const { return pending_; }
    void SharePendingRows(std::shared_ptr<CPendingRows<Row>> pending)
    {
        if (pending) pending_ = std::move(pending);
    }

protected:
    // What the main set's query selects, for the rows added since.
    struct Selection {
        bool dated = false;
        DATE from = 0, to = 0;
        int day = 0;      // 1..7, or 0 for any
        int workdays = 0; // 1 workdays, 2 days off, 0 any
        WorkdayFlags flags{};

        bool Holds(const Row& row) const
        {
            if (dated && (row.DateTime < from || row.DateTime > to)) return false;
            if (day != 0 && row.DayOfWeek != day) return false;
            if (workdays != 0) {
                if (row.DayOfWeek < 1 || row.DayOfWeek > 7) return false;
                const bool workday = flags[static_cast<std::size_t>(row.DayOfWeek - 1)] != 0;
                if (workday != (workdays == 1)) return false;
            }
            return true;
        }
    };

    // A row time given and a calendar date (0.0 stands for no time).
    static bool HasTime(DATE date)
    {
        return date != 0.0 && GetDayOfWeek(date) != VELMETAPATIENTLib::DAY_UNKNOWN;
    }

    // Forgets the last query and every unsaved change, and opens the main
    // set empty for `patientId`.
    HRESULT Reset(std::uint32_t patientId, CWorkdays* workdays, int sortMode, const char* context)
    {
        patientId_ = patientId;
        workdays_ = workdays;
        sortMode_ = sortMode;
        queried_ = false;
        pending_->Clear();
        return AreaWork(context, [&] {
            OpenEmpty();
            return S_OK;
        });
    }

    // The rows of a range for this patient into the main set, and a
    // read-only clone of it in `sortMode`; DATERANGE_ALL writes back the span
    // of the rows read.
    HRESULT ReadRange(std::int32_t range, DATE* start, DATE* end, std::shared_ptr<platform::db::Recordset>& rs,
                      int sortMode, const char* context, const char* spanContext)
    {
        if (!start || !end) return E_POINTER;
        Statement statement;
        Selection selection;
        const HRESULT hr = BuildQuery(range, start, end, sortMode, statement, selection);
        if (FAILED(hr)) return hr;
        const HRESULT result = AreaWork(context, [&]() -> HRESULT {
            OpenMain(statement, selection, sortMode);
            queried_ = true;
            range_ = range;
            start_ = *start;
            end_ = *end;
            sortMode_ = sortMode;
            if ((range & VELORVIADATALib::DATERANGE_RANGE_MASK) == VELORVIADATALib::DATERANGE_ALL) {
                const HRESULT span = SpanningRange(start, end, spanContext);
                if (FAILED(span)) return span;
            }
            // A clone starts in the order read: it gets the main set's order too.
            rs = mainSet_->clone(platform::db::LockType::ReadOnly);
            SetSortOrder(sortMode, *rs);
            return S_OK;
        });
        if (FAILED(result)) CloseMainRecordset();
        return result;
    }

    // ReadRange in `sortMode` (as stored by default), handed out as a record set object.
    HRESULT HandOutRange(std::int32_t range, DATE* start, DATE* end, IUnknown** ppRs, const char* context,
                         const char* spanContext, int sortMode = kSortNone)
    {
        if (!start || !end || !ppRs) return E_POINTER;
        *ppRs = nullptr;
        std::shared_ptr<platform::db::Recordset> clone;
        HRESULT hr = ReadRange(range, start, end, clone, sortMode, context, spanContext);
        if (FAILED(hr)) return hr;
        platform::db::IDbRecordset* object = nullptr;
        if (FAILED(hr = platform::db::createRecordsetObject(std::move(clone), &object))) return hr;
        *ppRs = object;
        return S_OK;
    }

    // Moves the main set to the row an edit replaces and copies it into
    // `stored`: E_MPT_INVALID_ARG for an index naming no row, and
    // E_MPT_RECORD_MISMATCH (logged with `mismatch`) when the row has a time
    // and it is not `when`: the time ties the index to the caller's record.
    HRESULT RowForEdit(std::uint32_t index, DATE when, const char* mismatch, Row& stored)
    {
        if (!MoveToRecord(static_cast<long>(index))) return E_MPT_INVALID_ARG;
        stored = mainRow_;
        if (stored.DateTime != when && stored.DateTime != 0.0) {
            WriteErrorLog("0xCFCF0008", mismatch);
            return E_MPT_RECORD_MISMATCH;
        }
        return S_OK;
    }
    // The two rows are one record: the same key, or both unsaved at the same time.
    static bool IsSameRow(const Row& a, const Row& b)
    {
        return a.*Row::c_key != 0 ? a.*Row::c_key == b.*Row::c_key : b.*Row::c_key == 0 && a.DateTime == b.DateTime;
    }

    // The earliest and the latest timed row of the main set, at second 0
    // and second 59 of their minutes; both 0.0 without one.
    HRESULT SpanningRange(DATE* first, DATE* last, const char* context)
    {
        if (!first || !last) return E_POINTER;
        *first = *last = 0.0;
        if (!mainSet_ || !mainSet_->isOpen()) return S_OK;
        return AreaWork(context, [&] {
            bool any = false;
            DATE earliest = 0, latest = 0;
            for (mainSet_->moveFirst(); !mainSet_->eof(); mainSet_->moveNext()) {
                const DATE when = mainRow_.DateTime;
                if (!HasTime(when)) continue;
                if (!any || when < earliest) earliest = when;
                if (!any || when > latest) latest = when;
                any = true;
            }
            if (any) {
                GetMinuteBounds(earliest, first, nullptr);
                GetMinuteBounds(latest, nullptr, last);
            }
            return S_OK;
        });
    }

    // The rows of the minute of `when`, stored and unsaved, in time order.
    // Raises platform::db::DbError.
    HRESULT MinuteRows(DATE when, std::vector<Row>& rows)
    {
        DATE start = 0, end = 0;
        GetMinuteBounds(when, &start, &end);
        rows.clear();
        if (patientId_ != 0) { // a patient not stored yet has no stored rows
            Statement statement;
            const HRESULT hr = CPatientQueries::BuildMeasQuery(statement, patientId_, Row::c_table,
                                                               VELORVIADATALib::DATERANGE_EXACT, &start, &end, nullptr);
            if (FAILED(hr)) return hr;
            std::shared_ptr<platform::db::Recordset> set;
            OpenRecordset(set, statement.sql, true, false, kClientSideOptimistic, statement.parameters);
            Row row;
            platform::db::RecordBinding binding = row.Binding();
            set->bind(binding);
            for (; !set->eof(); set->moveNext()) {
                if (pending_->deleted.count(row.*Row::c_key)) continue;
                const auto edit = pending_->changed.find(row.*Row::c_key);
                rows.push_back(edit != pending_->changed.end() ? edit->second : row);
            }
            set->unbind();
            CloseRecordset(set);
        }
        for (const Row& row : pending_->added)
            if (row.DateTime > start - c_halfSecond && row.DateTime < end + c_halfSecond) rows.push_back(row);
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.DateTime < b.DateTime; });
        return S_OK;
    }

    // Adds `row` to the main set and to the unsaved rows.
    void AddRow(const Row& row)
    {
        mainRow_ = row;
        mainSet_->addNew(mainBinding_);
        pending_->added.push_back(row);
        ++edits_;
    }
    // Replaces the row at a record index, `stored` before, by `edited`.
    void ReplaceRow(std::uint32_t index, const Row& stored, const Row& edited)
    {
        MoveToRecord(static_cast<long>(index));
        mainRow_ = edited;
        mainSet_->update(mainBinding_);
        HoldEdit(stored, edited);
    }
    // Holds the edit of `stored` (a row of the minute rows or of the main
    // set) to `edited`; the main set's row, if shown, is the caller's.
    void HoldEdit(const Row& stored, const Row& edited)
    {
        ++edits_;
        pending_->Edit(stored, edited);
    }

    // Writes the unsaved changes for `patientId` inside the caller's
    // transaction; `missing` is logged when an edited or deleted row is gone.
    HRESULT SaveChanges(std::uint32_t patientId, const char* context, const char* missing)
    {
        if (!HasUnsavedChanges()) return S_OK;
        return AreaWork(context, [&]() -> HRESULT {
            Row row;
            platform::db::RecordBinding binding = row.Binding();
            std::shared_ptr<platform::db::Recordset> set;
            const std::map<std::int32_t, Row>& changed = pending_->changed;
            const std::set<std::int32_t>& deleted = pending_->deleted;
            if (!changed.empty() || !deleted.empty()) {
                const Statement patientRows = CPatientQueries::SelectByPatient(Row::c_table, patientId);
                OpenRecordset(set, patientRows.sql, true, true, kServerSide, patientRows.parameters);
                set->bind(binding);
                std::size_t found = 0;
                for (; !set->eof(); set->moveNext()) {
                    const std::int32_t key = row.*Row::c_key;
                    if (deleted.count(key)) {
                        RequireAsLoaded(*set, key);
                        set->deleteCurrent();
                        ++found;
                    } else if (auto edit = changed.find(key); edit != changed.end()) {
                        RequireAsLoaded(*set, key);
                        row = edit->second;
                        row.*Row::c_key = key;
                        set->update(binding);
                        ++found;
                    }
                }
                set->unbind();
                CloseRecordset(set);
                // A row removed by someone else since it was read cannot be edited or deleted.
                if (found != changed.size() + deleted.size()) {
                    WriteErrorLog("E_MPT_RECORD_NOT_FOUND", missing);
                    return E_MPT_RECORD_NOT_FOUND;
                }
            }
            if (!pending_->added.empty()) {
                const Statement none = NoRows();
                OpenRecordset(set, none.sql, true, true, kServerSide, none.parameters);
                set->bind(binding);
                for (const Row& added : pending_->added) {
                    row = added;
                    row.InternalPatientID = patientId;
                    set->addNew(binding);
                }
                set->unbind();
                CloseRecordset(set);
            }
            return S_OK;
        });
    }

    // The save's transaction committed: the changes are stored, the patient
    // is `patientId`, and the main set is read again so that its rows carry
    // their keys. A failure is logged and leaves the store empty, never
    // showing what is not stored.
    void ReadAgain(std::uint32_t patientId, const char* context)
    {
        patientId_ = patientId;
        pending_->Clear();
        const HRESULT hr = AreaWork(context, [&] {
            if (!queried_) {
                OpenEmpty();
                return S_OK;
            }
            Statement statement;
            Selection selection;
            DATE start = start_, end = end_;
            const HRESULT built = BuildQuery(range_, &start, &end, sortMode_, statement, selection);
            if (FAILED(built)) return built;
            OpenMain(statement, selection, sortMode_);
            return S_OK;
        });
        if (FAILED(hr)) CloseMainRecordset();
    }

    void NoteDeletion() override
    {
        ++edits_;
        // Equal unsaved rows are alike: dropping any one of them is the same.
        pending_->Delete(mainRow_);
    }

    // Empties the main set and forgets its query; the pending rows stay.
    HRESULT ReopenEmpty(const char* context)
    {
        queried_ = false;
        return AreaWork(context, [&] {
            OpenEmpty();
            return S_OK;
        });
    }

    CWorkdays* workdays_ = nullptr;
    // The main set shows the pending rows; a staging store's main set holds its staged records only.
    bool showsPending_ = true;
    // Unsaved changes, shared with the staging of the same table.
    std::shared_ptr<CPendingRows<Row>> pending_ = std::make_shared<CPendingRows<Row>>();
    Row mainRow_;
    int sortMode_ = kSortNone;

    // A query of no rows with the table's columns (a stray row without a
    // patient must not show in a new patient's store).
    static Statement NoRows()
    {
        Statement none = CPatientQueries::SelectByPatient(Row::c_table, 0);
        none.sql += " AND 0";
        return none;
    }

private:
    // A held edit or deletion is written only while the stored row still
    // holds what this store loaded: the set's current row, read again for
    // the save, is checked against that, so another object's save in
    // between is never overwritten (an update conflict naming the row).
    void RequireAsLoaded(platform::db::Recordset& set, std::int32_t key)
    {
        const auto loaded = pending_->loaded.find(key);
        if (loaded == pending_->loaded.end()) return;
        Row expected = loaded->second;
        const platform::db::RecordBinding binding = expected.Binding();
        set.requireAsLoaded(binding);
    }

    // The order the main set reads its rows in: by date and time, or as
    // stored (by key). Latest first is read earliest first, the order of the
    // table's index on patient and time, so the engine sorts nothing; the
    // set's sort turns the rows round, rows of one time keeping their key
    // order (SetSortOrder).
    static void AppendOrder(Statement& statement, int sortMode)
    {
        const std::string key = Row::c_keyColumn;
        statement.sql += sortMode == kSortAscending || sortMode == kSortDescending ? " ORDER BY DateTime ASC, " + key
                                                                                  : " ORDER BY " + key;
    }

    void OpenEmpty()
    {
        Statement empty = NoRows();
        AppendOrder(empty, sortMode_);
        OpenMain(empty, Selection{}, sortMode_);
    }

    // Opens the main set on `statement` with the unsaved changes applied.
    void OpenMain(const Statement& statement, const Selection& selection, int sortMode)
    {
        OpenMainRecordset(statement, true, kClientSide, mainRow_.Binding());
        platform::db::Recordset& set = *mainSet_;
        if (showsPending_ && (!pending_->changed.empty() || !pending_->deleted.empty())) {
            for (set.moveFirst(); !set.eof(); set.moveNext()) {
                const std::int32_t key = mainRow_.*Row::c_key;
                if (pending_->deleted.count(key)) {
                    set.deleteCurrent();
                } else if (auto edit = pending_->changed.find(key); edit != pending_->changed.end()) {
                    mainRow_ = edit->second;
                    set.update(mainBinding_);
                }
            }
        }
        for (const Row& row : pending_->added) {
            if (!showsPending_ || !selection.Holds(row)) continue;
            mainRow_ = row;
            set.addNew(mainBinding_);
        }
        SetSortOrder(sortMode, set);
        set.setCacheSize(set.recordCount() + 1);
        if (set.recordCount() > 0) set.moveFirst();
    }

    // The query of a range for this patient, and what it selects.
    HRESULT BuildQuery(std::int32_t range, DATE* start, DATE* end, int sortMode, Statement& statement,
                       Selection& selection)
    {
        HRESULT hr =
            CPatientQueries::BuildMeasQuery(statement, patientId_, Row::c_table, range, start, end, workdays_);
        if (FAILED(hr)) return hr;
        AppendOrder(statement, sortMode);
        selection = Selection{};
        // The statement's date bounds, as it compares them.
        if ((range & VELORVIADATALib::DATERANGE_RANGE_MASK) != VELORVIADATALib::DATERANGE_ALL &&
            statement.parameters.size() >= 3) {
            selection.dated = true;
            selection.from = statement.parameters[1].toDouble();
            selection.to = statement.parameters[2].toDouble();
        }
        for (int day = 0; day < 7; ++day)
            if ((range & VELORVIADATALib::DATERANGE_DAY_MASK) == (VELORVIADATALib::DATERANGE_SUNDAY << day))
                selection.day = day + 1;
        const std::int32_t workdayBits = range & VELORVIADATALib::DATERANGE_WORKDAY_MASK;
        if (workdayBits != 0) {
            selection.workdays = workdayBits == VELORVIADATALib::DATERANGE_WORKDAYS ? 1 : 2;
            if (FAILED(hr = workdays_->GetWorkdayFlags(selection.flags))) return hr; // the builder had them
        }
        return S_OK;
    }

    // The last query of the main set, to read it again after a save.
    bool queried_ = false;
    std::int32_t range_ = 0;
    DATE start_ = 0, end_ = 0;

    std::uint64_t edits_ = 0;
};

} // namespace MetaPatient
