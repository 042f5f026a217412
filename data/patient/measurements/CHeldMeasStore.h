#pragma once
// A measurement store that holds its changes (rows added, stored rows edited
// and deleted) until the patient's save writes them inside the save's
// transaction; a failed save keeps them for the next one, and a new
// patient's rows get the patient's key when the patient is first stored.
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
#include "CWorkdays.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"

namespace MetaPatient {

template <class Row>
class CHeldMeasStore : public CCommonMeas {
public:
    bool HasUnsavedChanges() const { return !added_.empty() || !changed_.empty() || !deleted_.empty(); }
    // Counts the rows added, edited and deleted since the store was made: a
    // call that leaves it as it was stored nothing.
    std::uint64_t EditCount() const { return edits_; }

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
        added_.clear();
        changed_.clear();
        deleted_.clear();
        asLoaded_.clear();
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

    // Where a new record goes in the minute of `when`: kEqual when a row of
    // the minute is the same record (`same(row)`), kFull without a free
    // second, else kPlaced with `when` moved to the first free second.
    enum class Placement { kPlaced, kEqual, kOverlap, kFull };
    template <class Same>
    HRESULT PlaceInMinute(DATE& when, Same&& same, Placement& placement)
    {
        Row overlap;
        return PlaceInMinute(when, same, NeverOverlaps, placement, overlap);
    }
    // As above, and kOverlap, with the earliest such row in `overlap`, when
    // no row is the same record but one overlaps it (`overlaps(row)`).
    template <class Same, class Overlaps>
    HRESULT PlaceInMinute(DATE& when, Same&& same, Overlaps&& overlaps, Placement& placement, Row& overlap)
    {
        std::vector<Row> minute;
        if (const HRESULT hr = MinuteRows(when, minute); FAILED(hr)) return hr;
        bool taken[60] = {};
        const Row* first = nullptr;
        for (const Row& row : minute) {
            if (same(row)) {
                placement = Placement::kEqual;
                return S_OK;
            }
            if (!first && overlaps(row)) first = &row;
            taken[SecondOfMinute(row.DateTime)] = true;
        }
        if (first) {
            overlap = *first;
            placement = Placement::kOverlap;
            return S_OK;
        }
        const bool* free = std::find(std::begin(taken), std::end(taken), false);
        if (free == std::end(taken)) {
            placement = Placement::kFull;
            return S_OK;
        }
        when = AtSecond(when, static_cast<int>(free - std::begin(taken)));
        placement = Placement::kPlaced;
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
    // E_MPT_DUPLICATE_MEAS when a row of the minute of `when` is the same
    // record (`same(row)`), the edited row itself included.
    template <class Same>
    HRESULT RefuseDuplicate(DATE when, Same&& same)
    {
        return RefuseDuplicate(when, same, NeverOverlaps);
    }
    // As above, then E_MPT_MERGE_OVERLAP when a row of the minute overlaps
    // the record (`overlaps(row)`).
    template <class Same, class Overlaps>
    HRESULT RefuseDuplicate(DATE when, Same&& same, Overlaps&& overlaps)
    {
        std::vector<Row> minute;
        if (const HRESULT hr = MinuteRows(when, minute); FAILED(hr)) return hr;
        if (std::any_of(minute.begin(), minute.end(), same)) return E_MPT_DUPLICATE_MEAS;
        return std::any_of(minute.begin(), minute.end(), overlaps) ? E_MPT_MERGE_OVERLAP : S_OK;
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
                GetMinuteRange(earliest, first, nullptr);
                GetMinuteRange(latest, nullptr, last);
            }
            return S_OK;
        });
    }

    // The rows of the minute of `when`, stored and unsaved, in time order.
    // Raises platform::db::DbError.
    HRESULT MinuteRows(DATE when, std::vector<Row>& rows)
    {
        DATE start = 0, end = 0;
        GetMinuteRange(when, &start, &end);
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
                if (deleted_.count(row.*Row::c_key)) continue;
                const auto edit = changed_.find(row.*Row::c_key);
                rows.push_back(edit != changed_.end() ? edit->second : row);
            }
            set->unbind();
            CloseRecordset(set);
        }
        for (const Row& row : added_)
            if (row.DateTime > start - c_halfSecond && row.DateTime < end + c_halfSecond) rows.push_back(row);
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.DateTime < b.DateTime; });
        return S_OK;
    }

    // Adds `row` to the main set and to the unsaved rows.
    void AddRow(const Row& row)
    {
        mainRow_ = row;
        mainSet_->addNew(mainBinding_);
        added_.push_back(row);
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
        if (stored.*Row::c_key != 0) {
            asLoaded_.try_emplace(stored.*Row::c_key, stored); // the first edit sees the row as loaded
            changed_[stored.*Row::c_key] = edited;
        } else if (auto it = std::find(added_.begin(), added_.end(), stored); it != added_.end()) {
            *it = edited;
        }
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
            if (!changed_.empty() || !deleted_.empty()) {
                const Statement patientRows = CPatientQueries::SelectByPatient(Row::c_table, patientId);
                OpenRecordset(set, patientRows.sql, true, true, kServerSide, patientRows.parameters);
                set->bind(binding);
                std::size_t found = 0;
                for (; !set->eof(); set->moveNext()) {
                    const std::int32_t key = row.*Row::c_key;
                    if (deleted_.count(key)) {
                        RequireAsLoaded(*set, key);
                        set->deleteCurrent();
                        ++found;
                    } else if (auto edit = changed_.find(key); edit != changed_.end()) {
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
                if (found != changed_.size() + deleted_.size()) {
                    WriteErrorLog("E_MPT_RECORD_NOT_FOUND", missing);
                    return E_MPT_RECORD_NOT_FOUND;
                }
            }
            if (!added_.empty()) {
                const Statement none = NoRows();
                OpenRecordset(set, none.sql, true, true, kServerSide, none.parameters);
                set->bind(binding);
                for (const Row& added : added_) {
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
        added_.clear();
        changed_.clear();
        deleted_.clear();
        asLoaded_.clear();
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
        if (mainRow_.*Row::c_key != 0) {
            asLoaded_.try_emplace(mainRow_.*Row::c_key, mainRow_);
            changed_.erase(mainRow_.*Row::c_key);
            deleted_.insert(mainRow_.*Row::c_key);
            return;
        }
        // Equal unsaved rows are alike: dropping any one of them is the same.
        if (auto it = std::find(added_.begin(), added_.end(), mainRow_); it != added_.end()) added_.erase(it);
    }

    CWorkdays* workdays_ = nullptr;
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
    static bool NeverOverlaps(const Row&) { return false; }
    // A held edit or deletion is written only while the stored row still
    // holds what this store loaded: the set's current row, read again for
    // the save, is checked against that, so another object's save in
    // between is never overwritten (an update conflict naming the row).
    void RequireAsLoaded(platform::db::Recordset& set, std::int32_t key)
    {
        const auto loaded = asLoaded_.find(key);
        if (loaded == asLoaded_.end()) return;
        Row expected = loaded->second;
        const platform::db::RecordBinding binding = expected.Binding();
        set.requireAsLoaded(binding);
    }

    // The main set's order: by date and time, or as stored (by key).
    static void AppendOrder(Statement& statement, int sortMode)
    {
        const std::string key = Row::c_keyColumn;
        statement.sql += sortMode == kSortAscending    ? " ORDER BY DateTime ASC, " + key
                         : sortMode == kSortDescending ? " ORDER BY DateTime DESC, " + key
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
        if (!changed_.empty() || !deleted_.empty()) {
            for (set.moveFirst(); !set.eof(); set.moveNext()) {
                const std::int32_t key = mainRow_.*Row::c_key;
                if (deleted_.count(key)) {
                    set.deleteCurrent();
                } else if (auto edit = changed_.find(key); edit != changed_.end()) {
                    mainRow_ = edit->second;
                    set.update(mainBinding_);
                }
            }
        }
        for (const Row& row : added_) {
            if (!selection.Holds(row)) continue;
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

    // Unsaved changes: rows added (told apart by their values), stored rows
    // edited and deleted (by key).
    std::vector<Row> added_;
    std::map<std::int32_t, Row> changed_;
    std::set<std::int32_t> deleted_;
    std::map<std::int32_t, Row> asLoaded_; // stored rows edited or deleted, as loaded (by key)
    std::uint64_t edits_ = 0;
};

} // namespace MetaPatient
