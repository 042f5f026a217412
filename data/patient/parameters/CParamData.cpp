/*
 * Adds, edits, validates and reads back a patient's ketone and HbA1c readings on top of a shared
 * store base. Adding and editing take the same path: the caller's struct is validated, its day
 * recomputed and its value rounded, the merge rules compare it with the readings of its minute,
 * and only then does the main set change. Both answer E_POINTER while no main set is open, so the
 * store must be initialized first. Range queries, the spanning range and saving are passed to the
 * base with the error texts to log.
 */
#include "CParamData.h"

#include <algorithm>
#include <cmath>

#include "AreaWork.h"
#include "CPatientDefaults.h"
#include "ParamValueRounding.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
namespace rule = criteria::param_data;

namespace {

// The default goes along with the limits because it is valid even outside them: category -1 passes
// although the range is 2 to 3.
validation::Code Number(double value, const criteria::Numeric& d)
{
    return validation::CheckNumber(value, d.bApplicable != 0, d.dMinValue, d.dMaxValue, d.dDefaultValue);
}

// An enumeration from a caller can hold any integer, so the four decisions are compared one by
// one; a value such as 3 is refused.
bool IsKnownDecision(_E_MERGE decision)
{
    return decision == MERGE_UNKNOWN || decision == MERGE_USE_ORVIA_DATA || decision == MERGE_USE_NEW_DATA ||
           decision == MERGE_DO_NOT_MERGE;
}

} // namespace

// The base learns only whether the main mode is kClientSide; the spanning mode plays no part in
// that choice.
CParamData::CParamData(int mainCursor, int spanningCursor)
    : CStagedMeasStore(mainCursor == kClientSide), mainCursor_(mainCursor), spanningCursor_(spanningCursor)
{
}

CParamData::~CParamData() = default;

HRESULT CParamData::Initialize(std::uint32_t patientId, CWorkdays* workdays, int sortMode)
{
    return Reset(patientId, workdays, sortMode, "in CParamData::Initialize().");
}

HRESULT CParamData::GetParamRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate, IUnknown** ppRs)
{
    return HandOutRange(eDateRange, pdtStartDate, pdtEndDate, ppRs, "Error in CParamData::GetParamRecordset().",
                        "Error in CParamData::GetSpanningDateTimeRange().");
}

HRESULT CParamData::GetParamRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                      std::shared_ptr<platform::db::Recordset>& rs, int sortMode)
{
    return ReadRange(eDateRange, pdtStartDate, pdtEndDate, rs, sortMode, "Error in CParamData::GetParamRecordset().",
                     "Error in CParamData::GetSpanningDateTimeRange().");
}

// The default record does not pass ValidateMeas as it stands: its category is below the range, so
// a caller must choose one before adding.
HRESULT CParamData::GetDefaultMeas(_S_PARAM_DATA* pMeas) const { return CPatientDefaults().GetDefaultParamMeas(pMeas); }

// Checks the fields without stopping at the first bad one, so that one call reports them together;
// the result is E_MPT_INVALID_DATA as soon as one field is not valid.
HRESULT CParamData::ValidateMeas(const _S_PARAM_DATA* pMeas, _S_PARAM_DATA_VALIDATION* pValid, bool checkDate) const
{
    if (!pMeas || !pValid) return E_POINTER;
    // Zero means valid, so the date and the day count as valid when `checkDate` leaves them out.
    _S_PARAM_DATA_VALIDATION v{};
    if (checkDate) {
        v.dtDateTime = static_cast<_E_VALIDATION>(
            validation::CheckDateTime(pMeas->dtDateTime, rule::DateTime_.bApplicable != 0, rule::DateTime_.bHasDate != 0));
        v.eDayOfWeek = static_cast<_E_VALIDATION>(Number(pMeas->eDayOfWeek, rule::DayOfWeek));
    }
    v.eMeasCategory = static_cast<_E_VALIDATION>(Number(pMeas->eMeasCategory, rule::MeasCategory));
    // The value's criteria are marked not applicable, so even -1e9 passes here.
    v.dValue = static_cast<_E_VALIDATION>(Number(pMeas->dValue, rule::Value));
    v.eMeterRange = static_cast<_E_VALIDATION>(Number(pMeas->eMeterRange, rule::MeterRange));
    v.dwMeterFlags = static_cast<_E_VALIDATION>(Number(pMeas->dwMeterFlags, rule::MeterFlags));
    *pValid = v;
    for (_E_VALIDATION field : {v.dtDateTime, v.eMeasCategory, v.eDayOfWeek, v.dValue, v.eMeterRange, v.dwMeterFlags})
        if (field != static_cast<_E_VALIDATION>(validation::kValid)) return E_MPT_INVALID_DATA;
    return S_OK;
}

// Copies the same criteria that ValidateMeas applies, so the limits shown to a caller and the
// limits enforced stay in step.
HRESULT CParamData::GetValidationCriteria(_S_PARAM_DATA_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->datimDateTime = criteria::As<_S_DATIME_DESCR>(rule::DateTime_);
    pValidCrit->intMeasCategory = criteria::As<_S_NUMERIC_DESCR>(rule::MeasCategory);
    pValidCrit->intDayOfWeek = criteria::As<_S_NUMERIC_DESCR>(rule::DayOfWeek);
    pValidCrit->fpValue = criteria::As<_S_NUMERIC_DESCR>(rule::Value);
    pValidCrit->intMeterRange = criteria::As<_S_NUMERIC_DESCR>(rule::MeterRange);
    pValidCrit->intMeterFlags = criteria::As<_S_NUMERIC_DESCR>(rule::MeterFlags);
    return S_OK;
}

// Once the pointers are checked, the outputs are set to "not added", so a later refusal leaves -1
// and 0 behind. The caller's struct is written only after the row is in the main set.
HRESULT CParamData::AddNewMeas(_S_PARAM_DATA* pMeas, std::int32_t* pRecordIndex, _E_MERGE eMergeAction,
                               std::int32_t* pbRecsPerMinuteExceeded)
{
    if (!pMeas || !pRecordIndex || !pbRecsPerMinuteExceeded) return E_POINTER;
    *pRecordIndex = -1;
    *pbRecsPerMinuteExceeded = 0;
    _S_PARAM_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeas, &valid, true))) return E_MPT_INVALID_DATA;
    // The stored day comes from the date, whatever valid day the caller sent.
    const _E_DAY_OF_WEEK day = GetDayOfWeek(pMeas->dtDateTime);
    if (day == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
    // A date of 0.0 passes the validation above and is caught here, with its own error code.
    if (!HasTime(pMeas->dtDateTime)) return E_MPT_INVALID_DATE_TIME;
    if (!IsKnownDecision(eMergeAction)) return E_MPT_INVALID_ARG;
    // A parameter reading never overlaps a stored one; a decision to keep
    // the stored data or not to merge stores nothing.
    if (eMergeAction == MERGE_USE_ORVIA_DATA || eMergeAction == MERGE_DO_NOT_MERGE) return S_OK;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;

    return AreaWork("Error in CParamData::AddNewMeas().", [&]() -> HRESULT {
        // Works on a copy, so a duplicate or a full minute leaves the caller's reading as it was.
        _S_PARAM_DATA record = *pMeas;
        record.eDayOfWeek = day;
        // Rounded before the rules compare it, so 6.45 is matched as the 6.5 that would be stored.
        record.dValue = RoundParamValue(record.eMeasCategory, record.dValue);
        RulesAnswer answer;
        // Moves the copy to its free second; the null argument says that no existing row is being
        // edited.
        if (const HRESULT hr = PlaceByRules(record, eMergeAction, rules_, nullptr, answer); FAILED(hr)) return hr;
        if (answer.code == E_MPT_DUPLICATE_MEAS) return S_OK; // stored already
        if (answer.full) {
            *pbRecsPerMinuteExceeded = 1;
            return S_OK;
        }

        CParameterDataRs added;
        added.From(record, patientId_);
        // The index is read from the set's position after this call, so nothing may move the set
        // in between; position 1 gives index 0.
        AddRow(added);
        *pMeas = record;
        *pRecordIndex = static_cast<std::int32_t>(mainSet_->absolutePosition() - 1);
        return S_OK;
    });
}

HRESULT CParamData::UpdateRecord(std::uint32_t nRecordIndex, _S_PARAM_DATA* pMeasData)
{
    if (!pMeasData) return E_POINTER;
    _S_PARAM_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeasData, &valid, true))) return E_MPT_INVALID_DATA;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;

    return AreaWork("Error in CParamData::UpdateRecord().", [&]() -> HRESULT {
        CParameterDataRs stored;
        // The date must match the row at the index, which catches an index that has gone stale
        // after a deletion.
        HRESULT hr = RowForEdit(nRecordIndex, pMeasData->dtDateTime,
                                "Indexed data mismatch in CParamData::UpdateRecord()", stored);
        if (FAILED(hr)) return hr;
        _S_PARAM_DATA record = *pMeasData;
        record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
        if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
        record.dValue = RoundParamValue(record.eMeasCategory, record.dValue);
        // Unchanged, the reading repeats itself; against the other rows of its minute the rules decide.
        if (stored.DateTime == record.dtDateTime && rules_.IsSameMeas(record, stored)) return E_MPT_DUPLICATE_MEAS;
        // The rules may move the time of what they place, so they get a scratch copy; the row
        // keeps the time in `record`.
        _S_PARAM_DATA placed = record;
        RulesAnswer answer;
        // The row under edit goes in as well, since it still sits in the minute being searched.
        if (FAILED(hr = PlaceByRules(placed, MERGE_UNKNOWN, rules_, &stored, answer))) return hr;
        if (answer.code != S_OK) return answer.code;

        // Starting from the stored row keeps its key, which From() does not set.
        CParameterDataRs edited = stored;
        edited.From(record, stored.InternalPatientID);
        ReplaceRow(nRecordIndex, stored, edited);
        *pMeasData = record;
        return S_OK;
    });
}

HRESULT CParamData::GetSpanningDateTimeRange(DATE* first, DATE* last)
{
    return SpanningRange(first, last, "Error in CParamData::GetSpanningDateTimeRange().");
}

HRESULT CParamData::Save(std::uint32_t patientId, bool skip)
{
    if (skip) return S_OK;
    return SavePending(patientId, "in CParamData::Save().", "Edited or deleted reading missing in CParamData::Save().");
}

void CParamData::Saved(std::uint32_t patientId) { ReadAgain(patientId, "Error in CParamData::Saved()."); }

} // namespace MetaPatient
