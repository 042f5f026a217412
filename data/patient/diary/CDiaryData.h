#pragma once
// The patient's diary (IDiaryData): blood glucose, insulin, carbohydrates,
// exercise and events, one DIARY_DATA row each, served by record index from
// the store's main record set.
//
// Its changes (added, edited, overwritten and deleted records) are held
// until the patient's save (CHeldMeasStore). A record added by hand is
// placed by the diary merge rules against the stored and pending rows of its
// minute: it takes the first free second; one that repeats a row is not
// added, and one holding the same reading as a row with other details is an
// overlap the caller decides on.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CDiaryDataRs.h"
#include "CMergeDiaryData.h"
#include "CStagedMeasStore.h"
#include "CMealTagRules.h"
#include "CTimeBlocks.h"
#include "CWorkdays.h"
#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

class CDiaryData : public CStagedMeasStore<CDiaryDataRs> {
public:
    // The cursor modes of the main and the spanning set the owner asks for.
    // Whatever the main mode, the main set is a detached snapshot: the store
    // writes only when it is saved.
    CDiaryData(int mainCursor, int spanningCursor);
    ~CDiaryData() override;

    // Opens the store empty for a patient (0: one not stored yet) and drops
    // unsaved changes. `timeBlocks` serves the meal tags, `workdays` the
    // workday filters (either may be null).
    HRESULT Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, CWorkdays* workdays, int sortMode);

    // IDiaryData
    // Adds one record at the first free second of its minute, its meal tag
    // from the rules when 0, its meter range from its value, its events
    // sorted. A record equal to one of the minute is not added; a full minute
    // sets `pbRecsPerMinuteExceeded`; both answer S_OK with index -1. The same
    // reading with other details answers E_MPT_MERGE_OVERLAP with the stored
    // record's time in `pMeas`; called again with MERGE_USE_NEW_DATA the stored
    // record takes the new details (and keeps its time), with any other
    // decision nothing changes.
    HRESULT AddNewMeas(VELMETAPATIENTLib::_S_DIARY_DATA* pMeas, std::int32_t* pRecordIndex,
                       VELMETAPATIENTLib::_E_MERGE eMergeAction, std::int32_t* pbRecsPerMinuteExceeded);
    // The records of a date range, newest first.
    HRESULT GetRecordset(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                         IUnknown** ppRs);
    HRESULT GetRecordset(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                         std::shared_ptr<platform::db::Recordset>& rs, int sortMode);
    // All zero, in range, at the current local minute.
    HRESULT GetDefaultMeas(VELMETAPATIENTLib::_S_DIARY_DATA* pMeas) const;
    // Replaces the record at a record index; its date and time cannot change.
    HRESULT UpdateRecord(std::uint32_t nRecordIndex, VELMETAPATIENTLib::_S_DIARY_DATA* pMeasData);
    // E_MPT_RECORD_NOT_FOUND with -1 when no row has exactly this time.
    HRESULT GetRecordIndex(DATE dtDateTime, std::int32_t* pRecIndex);
    HRESULT ValidateMeas(VELMETAPATIENTLib::_S_DIARY_DATA* pMeas, VELMETAPATIENTLib::_S_DIARY_DATA_VALIDATION* pValid)
    {
        return ValidateMeas(pMeas, pValid, true, true);
    }
    // The date group (date and time, day of week) when `checkDate`, the
    // other fields when `checkValues`; entries not checked are valid.
    HRESULT ValidateMeas(const VELMETAPATIENTLib::_S_DIARY_DATA* pMeas,
                         VELMETAPATIENTLib::_S_DIARY_DATA_VALIDATION* pValid, bool checkDate, bool checkValues) const;
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_DIARY_DATA_CRITERIA* pValidCrit) const;

    // Staging (main cursor mode 0).
    // The insulin types of the patient's first three insulin slots
    // (INSULIN_NONE for an empty one), for doses staged without a type.
    using InsulinList = std::function<HRESULT(std::array<VELORVIADATALib::_E_INSULIN, 3>&)>;
    void SetInsulinList(InsulinList list) { insulinList_ = std::move(list); }
    // The staged records come from an exchange file, which holds no time
    // block and no fourth dose; the bulk merge takes them as such.
    void StageFromFile() { fromFile_ = true; }
    // Stages downloaded or imported records as they come from a meter: the
    // meal marker turned into an event, the meal tag from the rules, a
    // reading out of range without a value given 9 or 1023 mg/dL, the
    // reading rounded to a whole number and the doses to a tenth, a dose
    // without a type given the unknown insulin of its slot (or the patient's
    // insulin of that slot when there is no dose). The caller's records are
    // changed in place. Records staged before a failure stay staged.
    HRESULT PutRecords(VELMETAPATIENTLib::_S_DIARY_DATA* records, std::int16_t count);
    // Corrects a staged record: its date group validated, its day of week
    // and meal tag filled in, its no-valid-time flags (0x04, 0x40) cleared.
    HRESULT UpdateMeterRecord(std::uint32_t nRecordIndex, VELMETAPATIENTLib::_S_DIARY_DATA* pMeas);
    // Staged rows with a valid date and time, and those without one (no
    // date, or meter flag 0x04 or 0x40).
    HRESULT GetRecordStats(std::int32_t* valid, std::int32_t* invalid);
    // Staged rows the bulk merge leaves out: no valid date and time, or marked to be skipped.
    HRESULT CountLeftOut(std::int32_t* count);
    // The bulk merge of the staged records into the stored rows of their
    // days (one or two calls: MERGE_UNKNOWN, then the decision after an overlap).
    HRESULT MergeRecordset(VELMETAPATIENTLib::_E_MERGE decision, std::int32_t* recsPerMinuteExceeded);
    // A read-only clone of the staged records.
    HRESULT GetCurrentRecordsetClone(std::shared_ptr<platform::db::Recordset>& rs);
    // Empties the staging; nothing stored changes.
    HRESULT ClearAllData();

    // The earliest and the latest record of the main set, at second 0 and
    // second 59 of their minutes; both 0.0 without records.
    HRESULT GetSpanningDateTimeRange(DATE* first, DATE* last);

    // Writes the unsaved changes for `patientId` inside the caller's
    // transaction (nothing with `skip`). They are kept until Saved(). A
    // staging store writes the rows its merge added or overwrote instead,
    // kept until MergeSaved().
    HRESULT Save(std::uint32_t patientId, bool skip);
    // The save's transaction committed: the changes are stored, the patient
    // is `patientId`, and the main set is read again.
    void Saved(std::uint32_t patientId);

    // Events in descending numeric order: positive events, empty slots, then
    // the negative (user-defined) ones.
    static void SortEvents(VELMETAPATIENTLib::_S_DIARY_DATA& record);

private:
    // The diary merge rules, made on first use.
    CMergeDiaryData& Rules();

    // The meal tag when 0 and the events' order, as every stored record has them.
    HRESULT Complete(VELMETAPATIENTLib::_S_DIARY_DATA& record) const;

    // One record as PutRecords stages it; `listed` is the patient's insulin list.
    void Stage(VELMETAPATIENTLib::_S_DIARY_DATA& record,
               const std::array<VELORVIADATALib::_E_INSULIN, 3>& listed) const;

    int mainCursor_;
    int spanningCursor_;
    CMealTagRules mealTags_;
    InsulinList insulinList_;
    bool fromFile_ = false;
    std::optional<CMergeDiaryData> rules_;
};

} // namespace MetaPatient
