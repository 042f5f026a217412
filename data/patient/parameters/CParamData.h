#pragma once
// The patient's parameter readings (IParameterData): ketone and HbA1c
// readings, one PARAMETER_DATA row each, served like the diary by record
// index from the store's main record set.
//
// Its changes are held until the patient's save (CHeldMeasStore). Owned by
// the download or import staging (main cursor mode 0) it stages readings
// instead (CStagedMeasStore).
#include <cstdint>
#include <memory>
#include <vector>

#include "CMergeParamData.h"
#include "CStagedMeasStore.h"
#include "CParameterDataRs.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "CWorkdays.h"

namespace MetaPatient {

class CParamData : public CStagedMeasStore<CParameterDataRs> {
public:
    // The cursor modes of the main and the spanning set the owner asks for.
    // Whatever the main mode, the main set is a detached snapshot: the store
    // writes only when it is saved.
    CParamData(int mainCursor, int spanningCursor);
    ~CParamData() override;

    // Opens the store empty for a patient (0: one not stored yet) and drops
    // unsaved changes. `workdays` serves the workday filters (may be null).
    HRESULT Initialize(std::uint32_t patientId, CWorkdays* workdays, int sortMode);

    // IParameterData
    // Adds one reading at the first free second of its minute. A reading
    // equal to one of the minute is not added again, and a full minute sets
    // `pbRecsPerMinuteExceeded`; both answer S_OK with index -1.
    HRESULT AddNewMeas(VELMETAPATIENTLib::_S_PARAM_DATA* pMeas, std::int32_t* pRecordIndex,
                       VELMETAPATIENTLib::_E_MERGE eMergeAction, std::int32_t* pbRecsPerMinuteExceeded);
    // The readings of a date range in the order they were stored (then the unsaved ones).
    HRESULT GetParamRecordset(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                              IUnknown** ppRs);
    HRESULT GetParamRecordset(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                              std::shared_ptr<platform::db::Recordset>& rs, int sortMode);
    HRESULT GetDefaultMeas(VELMETAPATIENTLib::_S_PARAM_DATA* pMeas) const;
    // Replaces the reading at a record index; its date and time cannot change.
    HRESULT UpdateRecord(std::uint32_t nRecordIndex, VELMETAPATIENTLib::_S_PARAM_DATA* pMeasData);
    HRESULT ValidateMeas(VELMETAPATIENTLib::_S_PARAM_DATA* pMeas, VELMETAPATIENTLib::_S_PARAM_DATA_VALIDATION* pValid)
    {
        return ValidateMeas(pMeas, pValid, true);
    }
    // The date group (date and time, day of week) only when `checkDate`; the rest always.
    HRESULT ValidateMeas(const VELMETAPATIENTLib::_S_PARAM_DATA* pMeas,
                         VELMETAPATIENTLib::_S_PARAM_DATA_VALIDATION* pValid, bool checkDate) const;
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_PARAM_DATA_CRITERIA* pValidCrit) const;

    // Staging (main cursor mode 0).
    // Stages readings in order, each with its day of week (written back) and
    // its value rounded as stored: ketones to a whole number, HbA1c to a
    // tenth. A reading whose date is no date stops the call with
    // E_MPT_INVALID_DATA; the readings before it stay staged.
    HRESULT PutRecords(VELMETAPATIENTLib::_S_PARAM_DATA* records, std::int16_t count);
    // Corrects a staged reading: validated in full, its day of week
    // recomputed, its no-valid-time flags (0x04, 0x40) cleared.
    HRESULT UpdateMeterRecord(std::uint32_t nRecordIndex, VELMETAPATIENTLib::_S_PARAM_DATA* pMeas);
    // Staged readings with and without a valid date and time; a missing
    // output is E_MPT_INVALID_ARG.
    HRESULT GetRecordStats(std::int32_t* valid, std::int32_t* invalid);
    // Staged readings the bulk merge leaves out: no valid date and time, or marked to be skipped.
    HRESULT CountLeftOut(std::int32_t* count);
    // The bulk merge of the staged readings into the stored ones of their days.
    HRESULT MergeRecordset(VELMETAPATIENTLib::_E_MERGE decision, std::int32_t* recsPerMinuteExceeded);
    // A read-only clone of the staged readings.
    HRESULT GetCurrentRecordsetClone(std::shared_ptr<platform::db::Recordset>& rs);
    // Empties the staging; nothing stored changes.
    HRESULT ClearAllData();

    // The earliest and the latest reading of the main set, at second 0 and
    // second 59 of their minutes; both 0.0 without readings.
    HRESULT GetSpanningDateTimeRange(DATE* first, DATE* last);

    // Writes the unsaved changes for `patientId` inside the caller's
    // transaction (nothing with `skip`). They are kept until Saved().
    HRESULT Save(std::uint32_t patientId, bool skip);
    // The save's transaction committed: the changes are stored, the patient
    // is `patientId`, and the main set is read again.
    void Saved(std::uint32_t patientId);

private:
    // The parameter merge rules, which place a reading added or edited by hand.
    CMergeParamData rules_;

    int mainCursor_;
    int spanningCursor_;
};

} // namespace MetaPatient
