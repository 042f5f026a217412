#pragma once
// The staging side of a measurement store. When the download or import
// staging owns a store (main cursor mode 0), the main set holds staged
// records that never reach the table themselves: the bulk merge folds them
// into a spanning set of the patient's stored rows of the same days, and the
// save writes that set's pending rows (added or overwritten by the merge).
//
// The spanning set keeps its pending rows through a save until the save's
// transaction has committed (MergeSaved): a failed save, rolled back, leaves
// them pending so that the next save writes them again, never twice.
#include <cstdint>
#include <memory>
#include <string>

#include "CHeldMeasStore.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbError.h"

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

    explicit CStagedMeasStore(bool staging) : staging_(staging) {}
    ~CStagedMeasStore() override { CloseSpanning(); }

    // The store stages records (main cursor mode 0) rather than serving the patient's own.
    bool Staging() const { return staging_; }
    // Rows a merge added or overwrote that no committed save has stored yet.
    bool HasMergedRows() const
    {
        if (!spanning_ || !spanning_->isOpen()) return false;
        auto pending = spanning_->clone(platform::db::LockType::ReadOnly);
        pending->filterPending();
        return pending->recordCount() > 0;
    }
    // The save's transaction committed: the merged rows are stored, and the
    // next merge reads the stored rows afresh.
    void MergeSaved() noexcept { CloseSpanning(); }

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
    // Empties the staged records; the merged rows wait for the save or the next merge.
    HRESULT ClearStaging(const char* context)
    {
        return this->Reset(this->patientId_, this->workdays_, this->sortMode_, context);
    }

    // The bulk merge of the staged records through `merge` of the store's
    // own merge object. The first pass (MERGE_UNKNOWN), or a decision with
    // no first pass standing, reads the stored rows of the staged days into
    // the spanning set; a decision after an overlap goes on with that set.
    // E_MPT_NO_PATIENT for a patient not stored yet.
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
                if (this->mainSet_->recordCount() > 0) this->mainSet_->moveFirst();
            }
            platform::com::ComPtr<platform::db::IDbRecordset> staged, stored;
            HRESULT hr = platform::db::createRecordsetObject(this->mainSet_, staged.ReleaseAndGetAddressOf());
            if (SUCCEEDED(hr)) hr = platform::db::createRecordsetObject(spanning_, stored.ReleaseAndGetAddressOf());
            if (FAILED(hr)) return hr;
            hr = (merge_.Get()->*merge)(this->patientId_, staged.Get(), &this->mainRow_, &this->mainBinding_,
                                        stored.Get(), &spanningRow_, &spanningBinding_, decision, exceeded);
            if (hr != S_OK && hr != E_MPT_MERGE_OVERLAP) CloseSpanning();
            return hr;
        });
    }

    // Writes the spanning set's pending rows for `patientId` inside the
    // caller's transaction: added rows as new rows (the database numbers
    // them), overwritten rows in place, each only while the table row still
    // holds what the merge read. The rows stay pending until MergeSaved.
    HRESULT SaveMerged(std::uint32_t patientId, const char* context, const char* missing)
    {
        if (!spanning_ || !spanning_->isOpen()) {
            // Only a merge gives the staging rows to save.
            CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", platform::db::kErrObjectClosed, context);
            return E_MPT_DATABASE_ERR;
        }
        return AreaWork(context, [&]() -> HRESULT {
            Row fresh;
            platform::db::RecordBinding freshBinding = fresh.Binding();
            std::shared_ptr<platform::db::Recordset> insert;
            HRESULT result = S_OK;
            if (spanning_->recordCount() > 0) spanning_->moveFirst();
            for (; !spanning_->eof() && SUCCEEDED(result); spanning_->moveNext()) {
                const platform::db::RecordStatus status = spanning_->status();
                if (status == platform::db::RecordStatus::New) {
                    if (!insert) {
                        const Statement none = Base::NoRows();
                        CCommonDatabase::OpenRecordset(insert, none.sql, true, true, CCommonDatabase::kServerSide,
                                                       none.parameters);
                        insert->bind(freshBinding);
                    }
                    fresh = spanningRow_;
                    fresh.InternalPatientID = patientId;
                    insert->addNew(freshBinding);
                } else if (status == platform::db::RecordStatus::Modified) {
                    result = WriteBack(patientId, context, missing);
                }
            }
            if (insert) {
                insert->unbind();
                CCommonDatabase::CloseRecordset(insert);
            }
            return result;
        });
    }

private:
    // The stored rows of the days from `first` to `last`, ascending, as a
    // detached set whose changes stay pending. Raises platform::db::DbError.
    HRESULT OpenSpanning(DATE first, DATE last)
    {
        Statement statement;
        const HRESULT hr = CPatientQueries::BuildMeasQuery(statement, this->patientId_, Row::c_table,
                                                           VELORVIADATALib::DATERANGE_RANGE, &first, &last, nullptr);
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
        return S_OK;
    }

    // Writes the current (overwritten) spanning row over its table row.
    // Raises platform::db::DbError.
    HRESULT WriteBack(std::uint32_t patientId, const char* context, const char* missing)
    {
        Statement byKey = CPatientQueries::SelectByPatient(Row::c_table, patientId);
        byKey.sql += std::string(" AND ") + Row::c_keyColumn + "=?";
        byKey.parameters.emplace_back(spanningRow_.*Row::c_key);
        std::shared_ptr<platform::db::Recordset> target;
        CCommonDatabase::OpenRecordset(target, byKey.sql, true, true, CCommonDatabase::kServerSide,
                                       byKey.parameters);
        HRESULT result = S_OK;
        if (target->eof()) {
            WriteErrorLog("E_MPT_RECORD_NOT_FOUND", missing);
            result = E_MPT_RECORD_NOT_FOUND;
        } else {
            // Changed by another writer since the merge read it: never overwritten.
            for (int i = 0; i < spanning_->fieldCount() && SUCCEEDED(result); ++i)
                if (target->value(spanning_->fieldInfo(i).name) != spanning_->originalValue(i)) {
                    CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", platform::db::kErrUpdateConflict, context);
                    result = E_MPT_DATABASE_ERR;
                }
        }
        if (SUCCEEDED(result)) {
            Row row = spanningRow_;
            row.InternalPatientID = patientId;
            platform::db::RecordBinding binding = row.Binding();
            target->update(binding);
        }
        CCommonDatabase::CloseRecordset(target);
        return result;
    }

    void CloseSpanning() noexcept { CloseSpanning(spanning_); }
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
};

} // namespace MetaPatient
