#pragma once
// The staging side of a measurement store, and the placement every store
// asks of the merge rules. When the download or import staging owns a store
// (main cursor mode 0), the main set holds staged records that never reach
// the table themselves: the bulk merge folds them into a spanning set of the
// patient's stored rows of the same minutes together with the patient's
// pending rows (typed, or merged by an earlier download or import), and
// what the merge adds or overwrites there joins the pending rows, which wait
// for a save that commits, whatever merges or failed saves come between.
// A row typed by hand is placed by the same merge rules against the stored
// and pending rows of its minute.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CHeldMeasStore.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbError.h"
#include "platform/db/Types.h"

namespace MetaPatient {

template <class Row>
class CStagedMeasStore : public CHeldMeasStore<Row> {
    using Base = CHeldMeasStore<Row>;

public:
    // The bulk merge of the store's kind (IMerge::MergeDiaryDataRs, ...).
    using BulkMerge = HRESULT (VELMETAPATIENTLib::IMerge::*)(std::uint32_t, IUnknown*, Row*,
                                                             platform::db::RecordBinding*, IUnknown*, Row*,
                                                             platform::db::RecordBinding*, VELMETAPATIENTLib::_E_MERGE,
                                                             std::int32_t*);

    explicit CStagedMeasStore(bool staging) : staging_(staging) { this->showsPending_ = !staging; }
    ~CStagedMeasStore() override { CloseSpanning(); }

    // The store stages records (main cursor mode 0) rather than serving the patient's own.
    bool Staging() const { return staging_; }
    // The save's transaction committed: the pending rows are stored, and
    // the next merge reads the stored rows afresh.
    void MergeSaved() noexcept
    {
        CloseSpanning();
        this->pending_->Clear();
    }

protected:
    // Adds a staged row to the main set; nothing is held for the table.
    void StageRow(const Row& row)
    {
        this->mainRow_ = row;
        this->mainSet_->addNew(this->mainBinding_);
    }
    // Replaces the staged row at a record index (checked by the caller).
    void ReplaceStagedRow(std::uint32_t index, const Row& row)
    {
        this->MoveToRecord(static_cast<long>(index));
        this->mainRow_ = row;
        this->mainSet_->update(this->mainBinding_);
    }
    // Counts the staged rows: `isInvalid(row)` for those without a valid date and time.
    template <class Invalid>
    HRESULT CountStaged(std::int32_t* valid, std::int32_t* invalid, Invalid&& isInvalid, const char* context)
    {
        *valid = *invalid = 0;
        if (!this->mainSet_ || !this->mainSet_->isOpen()) return S_OK;
        return AreaWork(context, [&] {
            for (this->mainSet_->moveFirst(); !this->mainSet_->eof(); this->mainSet_->moveNext())
                ++*(isInvalid(this->mainRow_) ? invalid : valid);
            return S_OK;
        });
    }
    // A read-only clone of the staged records in the main set's current
    // order (by time once merged), so that its record indexes are the store's.
    HRESULT StagedClone(std::shared_ptr<platform::db::Recordset>& rs, const char* context)
    {
        if (!this->mainSet_ || !this->mainSet_->isOpen()) return E_POINTER;
        return AreaWork(context, [&] {
            rs = this->mainSet_->clone(platform::db::LockType::ReadOnly);
            rs->setSort(this->mainSet_->sort());
            if (rs->recordCount() > 0) rs->moveFirst();
            return S_OK;
        });
    }
    // Empties the staged records; the merged rows wait, pending, for the
    // save. A store that serves the patient's own rows drops its changes.
    HRESULT ClearStaging(const char* context)
    {
        if (staging_) return this->ReopenEmpty(context);
        return this->Reset(this->patientId_, this->workdays_, this->sortMode_, context);
    }

    // What the merge rules answer for one record placed by hand.
    struct RulesAnswer {
        HRESULT code = S_OK; // S_OK, E_MPT_DUPLICATE_MEAS or E_MPT_MERGE_OVERLAP
        bool store = false;  // the record is to be stored: added, or over `overlapped`
        bool full = false;   // no second of its minute is left for it
        Row overlapped;      // the row of an overlap
    };
    // Asks the merge rules of the store's kind (`rules`) where
    // `record` goes among the stored and pending rows of its minute, leaving
    // out `exclude` (the row an edit replaces). The record comes back at its
    // place: a free second, or the time of the row it overlaps.
    template <class Record, class Rules>
    HRESULT PlaceByRules(Record& record, VELMETAPATIENTLib::_E_MERGE decision, Rules& rules, const Row* exclude,
                         RulesAnswer& answer)
    {
        std::vector<Row> minute;
        if (const HRESULT hr = this->MinuteRows(record.dtDateTime, minute); FAILED(hr)) return hr;
        if (exclude) std::erase_if(minute, [&](const Row& row) { return Base::IsSameRow(*exclude, row); });
        // The rows as the rules read them: a detached set of the table's columns.
        const Statement none = Base::NoRows();
        std::shared_ptr<platform::db::Recordset> around;
        CCommonDatabase::OpenRecordset(around, none.sql, true, true, CCommonDatabase::kClientSide, none.parameters);
        Row aroundRow;
        platform::db::RecordBinding binding = aroundRow.Binding();
        around->bind(binding);
        for (const Row& row : minute) {
            aroundRow = row;
            around->addNew(binding);
        }
        std::int32_t mergeable = 0, full = 0;
        answer.code = rules.MergeSingleMeas(&record, *around, aroundRow, decision, &mergeable, &full);
        around->unbind();
        CCommonDatabase::CloseRecordset(around);
        if (FAILED(answer.code) && answer.code != E_MPT_DUPLICATE_MEAS && answer.code != E_MPT_MERGE_OVERLAP)
            return answer.code;
        answer.store = mergeable != 0;
        answer.full = full != 0;
        if (answer.code == E_MPT_MERGE_OVERLAP)
            for (const Row& row : minute)
                if (row.DateTime == record.dtDateTime) {
                    answer.overlapped = row;
                    break;
                }
        return S_OK;
    }

    // The bulk merge of the staged records through `merge` of the store's
    // own merge object. The first pass (MERGE_UNKNOWN), or a decision with
    // no first pass standing, reads the stored rows of the staged minutes
    // into the spanning set with the pending rows laid over them; a decision
    // after an overlap goes on with that set. What the merge adds or
    // overwrites joins the pending rows. E_MPT_NO_PATIENT for a patient not
    // stored yet.
    HRESULT MergeStaged(VELMETAPATIENTLib::_E_MERGE decision, std::int32_t* exceeded, BulkMerge merge,
                        const char* context, const char* createFailure)
    {
        using namespace VELMETAPATIENTLib;
        if (!exceeded) return E_POINTER;
        *exceeded = 0;
        if (decision != MERGE_UNKNOWN && decision != MERGE_USE_ORVIA_DATA && decision != MERGE_USE_NEW_DATA &&
            decision != MERGE_DO_NOT_MERGE)
            return E_MPT_INVALID_ARG;
        if (!this->mainSet_ || !this->mainSet_->isOpen()) return E_POINTER;
        // A patient not stored yet has no rows to merge into, nor a key for the merged ones.
        if (this->patientId_ == 0) return E_MPT_NO_PATIENT;
        if (!merge_ && (FAILED(merge_.CreateInstance(CLSID_CoMergeRules)) || !merge_)) {
            WriteErrorLog("E_FAIL", createFailure);
            return E_FAIL;
        }
        return AreaWork(context, [&]() -> HRESULT {
            if (decision == MERGE_UNKNOWN || !spanning_ || !spanning_->isOpen()) {
                DATE first = 0, last = 0;
                CCommonMeas::SetSortOrder(CCommonMeas::kSortAscending, *this->mainSet_);
                if (const HRESULT hr = this->SpanningRange(&first, &last, context); FAILED(hr)) return hr;
                if (const HRESULT hr = OpenSpanning(first, last); FAILED(hr)) return hr;
                OverlayPending();
                if (this->mainSet_->recordCount() > 0) this->mainSet_->moveFirst();
            }
            platform::com::ComPtr<platform::db::IDbRecordset> staged, stored;
            HRESULT hr = platform::db::createRecordsetObject(this->mainSet_, staged.ReleaseAndGetAddressOf());
            if (SUCCEEDED(hr)) hr = platform::db::createRecordsetObject(spanning_, stored.ReleaseAndGetAddressOf());
            if (FAILED(hr)) return hr;
            hr = (merge_.Get()->*merge)(this->patientId_, staged.Get(), &this->mainRow_, &this->mainBinding_,
                                        stored.Get(), &spanningRow_, &spanningBinding_, decision, exceeded);
            if (hr != S_OK && hr != E_MPT_MERGE_OVERLAP) {
                CloseSpanning();
                return hr;
            }
            TakeMerged();
            return hr;
        });
    }

    // Writes the pending rows for `patientId` inside the caller's
    // transaction. A staging store that never merged has nothing to give:
    // E_MPT_DATABASE_ERR. In the patient object the pending rows are shared
    // and its own store writes them.
    HRESULT SavePending(std::uint32_t patientId, const char* context, const char* missing)
    {
        if (staging_ && !merged_) {
            CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", platform::db::kErrObjectClosed, context);
            return E_MPT_DATABASE_ERR;
        }
        return this->SaveChanges(patientId, context, missing);
    }

private:
    // The stored rows dated from `first` to `last` (the bounds of the staged
    // minutes), ascending, as a detached set. Raises platform::db::DbError.
    HRESULT OpenSpanning(DATE first, DATE last)
    {
        Statement statement;
        const HRESULT hr = CPatientQueries::BuildMeasQuery(statement, this->patientId_, Row::c_table,
                                                           VELORVIADATALib::DATERANGE_EXACT, &first, &last, nullptr);
        if (FAILED(hr)) return hr;
        statement.sql += std::string(" ORDER BY DateTime ASC, ") + Row::c_keyColumn;
        // The set a merge object indexed last stays allocated until the new
        // one is open, so the merge can never take the new set for the old.
        std::shared_ptr<platform::db::Recordset> retired = std::move(spanning_);
        CloseSpanning(retired);
        std::shared_ptr<platform::db::Recordset> fresh;
        CCommonDatabase::OpenRecordset(fresh, statement.sql, true, true, CCommonDatabase::kClientSide,
                                       statement.parameters);
        fresh->setCacheSize(1000);
        spanningBinding_ = spanningRow_.Binding();
        fresh->bind(spanningBinding_);
        spanning_ = std::move(fresh);
        merged_ = true;
        return S_OK;
    }

    // Lays the pending rows over the stored rows of the spanning set: rows
    // deleted go, rows edited show their edit, rows added join at the end.
    // Each pending row is kept by its place in the set, so that TakeMerged
    // tells the merge's work from it. Raises platform::db::DbError.
    void OverlayPending()
    {
        overlay_.clear();
        const CPendingRows<Row>& pending = *this->pending_;
        if (spanning_->recordCount() > 0 && (!pending.changed.empty() || !pending.deleted.empty())) {
            for (spanning_->moveFirst(); !spanning_->eof(); spanning_->moveNext()) {
                const std::int32_t key = spanningRow_.*Row::c_key;
                if (pending.deleted.count(key)) {
                    spanning_->deleteCurrent();
                } else if (auto edit = pending.changed.find(key); edit != pending.changed.end()) {
                    spanningRow_ = edit->second;
                    spanning_->update(spanningBinding_);
                    overlay_[spanning_->bookmark()] = edit->second;
                }
            }
        }
        for (const Row& row : pending.added) {
            spanningRow_ = row;
            spanning_->addNew(spanningBinding_);
            overlay_[spanning_->bookmark()] = row;
        }
    }

    // Takes what the merge added to or overwrote in the spanning set into the
    // pending rows: a row added is added, a stored row overwritten is edited,
    // a pending row overwritten takes its new values. Raises platform::db::DbError.
    void TakeMerged()
    {
        const std::shared_ptr<platform::db::Recordset> changes = spanning_->clone(platform::db::LockType::ReadOnly);
        changes->filterPending();
        Row row;
        platform::db::RecordBinding binding = row.Binding();
        changes->bind(binding);
        if (changes->recordCount() > 0) changes->moveFirst();
        for (; !changes->eof(); changes->moveNext()) {
            const platform::db::RecordStatus status = changes->status();
            if (status != platform::db::RecordStatus::New && status != platform::db::RecordStatus::Modified) continue;
            Row now = row;
            if (status == platform::db::RecordStatus::New) now.*Row::c_key = 0;
            const auto known = overlay_.find(changes->bookmark());
            if (known != overlay_.end()) {
                if (known->second == now) continue;
                this->pending_->Edit(known->second, now);
                known->second = now;
            } else if (status == platform::db::RecordStatus::New) {
                this->pending_->added.push_back(now);
                overlay_[changes->bookmark()] = now;
            } else {
                this->pending_->Edit(AsLoaded(*changes), now);
                overlay_[changes->bookmark()] = now;
            }
        }
        changes->unbind();
    }

    // The current row of `set` as it was read from the table.
    static Row AsLoaded(platform::db::Recordset& set)
    {
        std::vector<platform::db::Value> values;
        for (int i = 0; i < set.fieldCount(); ++i) values.push_back(set.originalValue(i));
        Row loaded;
        loaded.Binding().fill(values.data());
        return loaded;
    }

    void CloseSpanning() noexcept
    {
        CloseSpanning(spanning_);
        overlay_.clear();
    }
    static void CloseSpanning(const std::shared_ptr<platform::db::Recordset>& set) noexcept
    {
        if (!set) return;
        set->unbind();
        CCommonDatabase::CloseRecordset(set);
    }

    bool staging_;
    platform::com::ComPtr<VELMETAPATIENTLib::IMerge> merge_;
    std::shared_ptr<platform::db::Recordset> spanning_;
    Row spanningRow_;
    platform::db::RecordBinding spanningBinding_;
    // A merge has read a spanning set since the store was made.
    bool merged_ = false;
    // The pending rows as laid over the spanning set, by their place in it.
    std::map<platform::db::Bookmark, Row> overlay_;
};

} // namespace MetaPatient
