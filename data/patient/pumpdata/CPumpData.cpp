/*
 * Takes in a patient's pump records, checks them field by field and either places them among the
 * stored rows by the merge rules or stages them for a later merge. Staging() chooses the path:
 * PutRecords then stages records unvalidated, and otherwise sends each through ValidateMeas and
 * PutRecord to PlaceByRules. The inherited CStagedMeasStore does the reading, counting, merging
 * and saving, and the short methods here mostly give it their error texts. Putting and editing
 * need an open main set and answer E_POINTER without one.
 */
#include "CPumpData.h"

#include <algorithm>
#include <cmath>

#include "AreaWork.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
namespace rule = criteria::pump_data;

namespace {

// Enumerations and measured values alike come in as double, so one helper serves each numeric
// field. The cast relies on CheckNumber answering with the numbers of _E_VALIDATION.
_E_VALIDATION Number(double value, const criteria::Numeric& d)
{
    return static_cast<_E_VALIDATION>(
        validation::CheckNumber(value, d.bApplicable != 0, d.dMinValue, d.dMaxValue, d.dDefaultValue));
}

// The rule's bHasDate tells CheckDateTime whether a calendar date is expected, so a moment and a
// duration can share this helper.
_E_VALIDATION Time(DATE value, const criteria::DateTime& d)
{
    return static_cast<_E_VALIDATION>(validation::CheckDateTime(value, d.bApplicable != 0, d.bHasDate != 0));
}

} // namespace

// The base class learns just whether the main cursor is client side; the two cursor values
// themselves are kept here.
CPumpData::CPumpData(int mainCursor, int spanningCursor)
    : CStagedMeasStore(mainCursor == kClientSide), mainCursor_(mainCursor), spanningCursor_(spanningCursor)
{
}

CPumpData::~CPumpData() = default;

HRESULT CPumpData::Initialize(std::uint32_t patientId, CWorkdays* workdays, int sortMode)
{
    return Reset(patientId, workdays, sortMode, "Error in CPumpData::Initialize().");
}

HRESULT CPumpData::ClearAllData() { return ClearStaging("Error in CPumpData::ClearAllData()."); }

HRESULT CPumpData::GetPumpRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate, IUnknown** ppRs)
{
    return HandOutRange(eDateRange, pdtStartDate, pdtEndDate, ppRs, "Error in CPumpData::GetPumpRecordset().",
                        "Error in CPumpData::GetSpanningDateTimeRange().");
}

HRESULT CPumpData::GetPumpRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                    std::shared_ptr<platform::db::Recordset>& rs, int sortMode)
{
    return ReadRange(eDateRange, pdtStartDate, pdtEndDate, rs, sortMode, "Error in CPumpData::GetPumpRecordset().",
                     "Error in CPumpData::GetSpanningDateTimeRange().");
}

HRESULT CPumpData::ValidateMeas(const _S_PUMP_DATA* pMeas, _S_PUMP_DATA_VALIDATION* pValid) const
{
    if (!pMeas || !pValid) return E_POINTER;
    // Filled locally and copied out in one go, so the caller gets a result for each field even
    // when the record is refused.
    _S_PUMP_DATA_VALIDATION v{};
    v.dtDateTime = Time(pMeas->dtDateTime, rule::DateTime_);
    v.ePumpData = Number(pMeas->ePumpData, rule::PumpData);
    v.eDayOfWeek = Number(pMeas->eDayOfWeek, rule::DayOfWeek);
    v.eInsulin = Number(pMeas->eInsulin, rule::Insulin);
    v.dDose = Number(pMeas->dDose, rule::Dose);
    v.dFlowRate = Number(pMeas->dFlowRate, rule::FlowRate);
    v.dtDuration = Time(pMeas->dtDuration, rule::Duration);
    *pValid = v;
    // One field that is not valid refuses the record; which one it was can be read from pValid.
    for (_E_VALIDATION field :
         {v.dtDateTime, v.ePumpData, v.eDayOfWeek, v.eInsulin, v.dDose, v.dFlowRate, v.dtDuration})
        if (field != static_cast<_E_VALIDATION>(validation::kValid)) return E_MPT_INVALID_DATA;
    return S_OK;
}

// Filled from the same rule tables that ValidateMeas checks against, so the limits a caller is
// shown are the limits applied.
HRESULT CPumpData::GetValidationCriteria(_S_PUMP_DATA_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->datimDateTime = criteria::As<_S_DATIME_DESCR>(rule::DateTime_);
    pValidCrit->intPumpData = criteria::As<_S_NUMERIC_DESCR>(rule::PumpData);
    pValidCrit->intDayOfWeek = criteria::As<_S_NUMERIC_DESCR>(rule::DayOfWeek);
    pValidCrit->intInsulin = criteria::As<_S_NUMERIC_DESCR>(rule::Insulin);
    pValidCrit->fpDose = criteria::As<_S_NUMERIC_DESCR>(rule::Dose);
    pValidCrit->fpFlowRate = criteria::As<_S_NUMERIC_DESCR>(rule::FlowRate);
    pValidCrit->timDuration = criteria::As<_S_DATIME_DESCR>(rule::Duration);
    return S_OK;
}

// S_OK means a row was added. S_FALSE means none was, either because the record is stored already
// or because its minute is full, and full tells the two apart. FAILED() does not catch S_FALSE, so
// callers have to look at full.
HRESULT CPumpData::PutRecord(_S_PUMP_DATA& record, bool& full)
{
    full = false;
    // A record without a time is kept as it came, to be given one later.
    if (record.dtDateTime != 0.0) {
        RulesAnswer answer;
        // The null pointer says that no stored row is being replaced; UpdateRecord passes the row
        // under edit there.
        if (const HRESULT hr = PlaceByRules(record, MERGE_UNKNOWN, rules_, nullptr, answer); FAILED(hr)) return hr;
        if (answer.code == E_MPT_DUPLICATE_MEAS) return S_FALSE; // stored already
        full = answer.full;
        if (full) return S_FALSE;
    }
    CPumpDataRs row;
    row.From(record, patientId_);
    AddRow(row);
    return S_OK;
}

HRESULT CPumpData::PutRecords(_S_PUMP_DATA* records, std::int16_t count, std::int32_t* recsPerMinuteExceeded)
{
    // Cleared before the checks, so a refused call does not leave an old flag standing.
    if (recsPerMinuteExceeded) *recsPerMinuteExceeded = 0;
    if (!records) return E_POINTER;
    if (count < 0) return E_MPT_INVALID_ARG;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    return AreaWork("Error in CPumpData::PutRecords().", [&]() -> HRESULT {
        // Makes room for the rows already there plus the new ones: 200 rows and 50 records give a
        // cache of 250.
        if (count > 1) mainSet_->setCacheSize(mainSet_->recordCount() + count);
        for (std::int16_t i = 0; i < count; ++i) {
            // Work is done on a copy, so a record refused as invalid or for a full minute stays in
            // the caller's array as it was given.
            _S_PUMP_DATA record = records[i];
            // Derived from the time, whatever the caller sent, and set before ValidateMeas, which
            // checks this field too.
            record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
            if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
            if (Staging()) {
                // Staged as the meter gave it, to be reviewed and merged.
                records[i].eDayOfWeek = record.eDayOfWeek;
                CPumpDataRs row;
                row.From(records[i], patientId_);
                StageRow(row);
                continue;
            }
            _S_PUMP_DATA_VALIDATION valid{};
            if (FAILED(ValidateMeas(&record, &valid))) return E_MPT_INVALID_DATA;
            bool full = false;
            if (const HRESULT hr = PutRecord(record, full); FAILED(hr)) return hr;
            // A full minute is not an error: the record is left out, the flag is raised and the
            // loop goes on with the next one.
            if (full && recsPerMinuteExceeded) *recsPerMinuteExceeded = 1;
            if (!full) records[i] = record;
        }
        return S_OK;
    });
}

HRESULT CPumpData::UpdateRecord(std::uint32_t nRecordIndex, _S_PUMP_DATA* pMeasData)
{
    if (!pMeasData) return E_POINTER;
    _S_PUMP_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeasData, &valid))) return E_MPT_INVALID_DATA;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;

    return AreaWork("Error in CPumpData::UpdateRecord().", [&]() -> HRESULT {
        CPumpDataRs stored;
        // The time goes along with the index so that an index pointing at a different row can be
        // noticed; stored receives the row as it is now.
        HRESULT hr = RowForEdit(nRecordIndex, pMeasData->dtDateTime,
                                "Indexed data mismatch in CPumpData::UpdateRecord()", stored);
        if (FAILED(hr)) return hr;
        _S_PUMP_DATA record = *pMeasData;
        record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
        if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
        // Unchanged, the record repeats itself; against the other rows of
        // its minute the rules decide. A record without a time has no minute.
        if (stored.DateTime == record.dtDateTime && rules_.IsSameMeas(record, stored)) return E_MPT_DUPLICATE_MEAS;
        if (record.dtDateTime != 0.0) {
            // The rules get a copy, so nothing they change while placing reaches the record that
            // is written. Passing the stored row keeps the record from clashing with its own old
            // version.
            _S_PUMP_DATA placed = record;
            RulesAnswer answer;
            if (FAILED(hr = PlaceByRules(placed, MERGE_UNKNOWN, rules_, &stored, answer))) return hr;
            // Here a duplicate or a full minute is an answer for the caller, whereas PutRecord
            // skips such a record with S_FALSE.
            if (answer.code != S_OK) return answer.code;
        }

        // Starts from the stored row, so columns that From does not set keep their values, and the
        // row stays with the patient it belongs to.
        CPumpDataRs edited = stored;
        edited.From(record, stored.InternalPatientID);
        ReplaceRow(nRecordIndex, stored, edited);
        *pMeasData = record;
        return S_OK;
    });
}

// Unlike UpdateRecord, this asks neither for duplicates nor for the merge rules; a valid record
// simply takes the place of the indexed row, staged or stored.
HRESULT CPumpData::UpdateMeterRecord(std::uint32_t nRecordIndex, _S_PUMP_DATA* pMeasData)
{
    if (!pMeasData) return E_POINTER;
    _S_PUMP_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeasData, &valid))) return E_MPT_INVALID_DATA;
    const _E_DAY_OF_WEEK day = GetDayOfWeek(pMeasData->dtDateTime);
    if (day == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    return AreaWork("Error in CPumpData::UpdateMeterRecord().", [&]() -> HRESULT {
        if (!MoveToRecord(static_cast<long>(nRecordIndex))) return E_MPT_INVALID_ARG;
        // Copied because ReplaceRow needs the old row beside the edited one.
        const CPumpDataRs stored = mainRow_;
        pMeasData->eDayOfWeek = day;
        CPumpDataRs edited = stored;
        edited.From(*pMeasData, stored.InternalPatientID);
        if (Staging()) {
            ReplaceStagedRow(nRecordIndex, edited);
        } else {
            ReplaceRow(nRecordIndex, stored, edited);
        }
        return S_OK;
    });
}

HRESULT CPumpData::GetRecordStats(std::int32_t* valid, std::int32_t* invalid)
{
    if (!valid || !invalid) return E_POINTER;
    // The time alone separates the two counts: the predicate holds for a row without one.
    return CountStaged(
        valid, invalid, [](const CPumpDataRs& row) { return !HasTime(row.DateTime); },
        "Error in CPumpData::GetRecordStats().");
}

HRESULT CPumpData::GetCurrentRecordsetClone(std::shared_ptr<platform::db::Recordset>& rs)
{
    return StagedClone(rs, "Error in CPumpData::GetCurrentRecordsetClone().");
}

HRESULT CPumpData::MergeRecordset(_E_MERGE decision, std::int32_t* recsPerMinuteExceeded)
{
    // The member pointer selects the merge for pump records; the steps around it are the base
    // class's.
    return MergeStaged(decision, recsPerMinuteExceeded, &IMerge::MergePumpDataRs, "Error in CPumpData::MergeRecordset().",
                       "Unable to create CoMergeRules object in CPumpData::MergeRecordset().");
}

HRESULT CPumpData::GetSpanningDateTimeRange(DATE* first, DATE* last)
{
    return SpanningRange(first, last, "Error in CPumpData::GetSpanningDateTimeRange().");
}

HRESULT CPumpData::Save(std::uint32_t patientId, bool skip)
{
    // Skipping counts as success and leaves pending changes unsaved.
    if (skip) return S_OK;
    return SavePending(patientId, "in CPumpData::Save().", "Edited or deleted record missing in CPumpData::Save().");
}

void CPumpData::Saved(std::uint32_t patientId) { ReadAgain(patientId, "Error in CPumpData::Saved()."); }

} // namespace MetaPatient
