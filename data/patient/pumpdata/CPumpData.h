#pragma once
// The patient's pump records (IPumpData): boluses, temporary basal rates and
// square-wave boluses, one PUMP_DATA row each, served by record index from
// the store's main record set. Its changes are held until the patient's
// save (CHeldMeasStore). Owned by the download staging (main cursor mode 0)
// it stages a download's pump records instead (CStagedMeasStore).
#include <cstdint>
#include <memory>

#include "CMergePumpData.h"
#include "CStagedMeasStore.h"
#include "CPumpDataRs.h"
#include "CWorkdays.h"
#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

class CPumpData : public CStagedMeasStore<CPumpDataRs> {
public:
    // The cursor modes of the main and the spanning set the owner asks for.
    // Whatever the main mode, the main set is a detached snapshot: the store
    // writes only when it is saved.
    CPumpData(int mainCursor, int spanningCursor);
    ~CPumpData() override;

    // Opens the store empty for a patient (0: one not stored yet) and drops
    // unsaved changes. `workdays` serves the workday filters (may be null).
    HRESULT Initialize(std::uint32_t patientId, CWorkdays* workdays, int sortMode);

    // IPumpData (DeleteRecords is the base's)
    // The records of a date range in the order they were stored (then the unsaved ones).
    HRESULT GetPumpRecordset(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                             IUnknown** ppRs);
    HRESULT GetPumpRecordset(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                             std::shared_ptr<platform::db::Recordset>& rs, int sortMode);
    // Replaces the record at a record index; its time can change only when
    // the stored one has none (0.0). A record equal to one of its minute,
    // itself unchanged included, is E_MPT_DUPLICATE_MEAS and writes nothing.
    HRESULT UpdateRecord(std::uint32_t nRecordIndex, VELMETAPATIENTLib::_S_PUMP_DATA* pMeasData);
    HRESULT ValidateMeas(const VELMETAPATIENTLib::_S_PUMP_DATA* pMeas,
                         VELMETAPATIENTLib::_S_PUMP_DATA_VALIDATION* pValid) const;
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_PUMP_DATA_CRITERIA* pValidCrit) const;

    // Adds records in order, each validated and placed at the first free
    // second of its minute, its day of week and time written back. A record
    // equal to one of its minute is not added again; a full minute adds
    // nothing and sets `recsPerMinuteExceeded`. A refused record stops the
    // run with its code; the records before it stay added.
    // A staging store stages the records as they come, each with its day of
    // week; a date that is no date stops the call with E_MPT_INVALID_DATA,
    // the records before it staying staged. The merge places them.
    HRESULT PutRecords(VELMETAPATIENTLib::_S_PUMP_DATA* records, std::int16_t count,
                       std::int32_t* recsPerMinuteExceeded = nullptr);
    // The bulk merge of the staged records into the stored ones of their days.
    HRESULT MergeRecordset(VELMETAPATIENTLib::_E_MERGE decision, std::int32_t* recsPerMinuteExceeded);
    // Replaces a put record at a record index as it is given (a download's
    // record being corrected): validated, its day of week written back; no
    // time or duplicate check.
    HRESULT UpdateMeterRecord(std::uint32_t nRecordIndex, VELMETAPATIENTLib::_S_PUMP_DATA* pMeasData);
    // Rows with a time (valid) and rows without one (0.0 or not a date), in full.
    HRESULT GetRecordStats(std::int32_t* valid, std::int32_t* invalid);
    // A read-only clone of the main set in its order.
    HRESULT GetCurrentRecordsetClone(std::shared_ptr<platform::db::Recordset>& rs);
    // Drops every unsaved change and empties the main set; nothing stored changes.
    HRESULT ClearAllData();
    // The earliest and the latest record of the main set, at second 0 and
    // second 59 of their minutes; both 0.0 without timed records.
    HRESULT GetSpanningDateTimeRange(DATE* first, DATE* last);

    // Writes the unsaved changes for `patientId` inside the caller's
    // transaction (nothing with `skip`). They are kept until Saved().
    HRESULT Save(std::uint32_t patientId, bool skip);
    // The save's transaction committed: the changes are stored and the main set is read again.
    void Saved(std::uint32_t patientId);

private:

    // Adds one validated record: S_FALSE, nothing added, for an equal
    // record of its minute or, with `full`, a minute without a free second.
    HRESULT PutRecord(VELMETAPATIENTLib::_S_PUMP_DATA& record, bool& full);

    int mainCursor_;
    int spanningCursor_;
    // The pump merge rules, which place a record added or edited by hand.
    CMergePumpData rules_;
};

} // namespace MetaPatient
