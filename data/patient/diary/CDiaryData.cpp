/*
 * Checks and completes diary records, then puts them to the merge rules before anything reaches
 * the changes held by the base store. An entry and an edit take the same path: validation, day of
 * week, meal tag and event order, then PlaceByRules(), whose answer decides whether a row is
 * added, replaced or left alone. Both need the open main set, so Initialize() comes first.
 * Reading, saving and rereading are passed on to the base store, with the texts that name the
 * operation in its errors.
 */
#include "CDiaryData.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "AreaWork.h"
#include "CPatientDefaults.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"
#include "platform/com/Activation.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Clock.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
namespace rule = criteria::diary_data;

namespace {

// Enums, integers and flags all arrive as double, which holds every 32-bit value exactly, so one
// check serves each numeric field.
_E_VALIDATION Number(double value, const criteria::Numeric& d)
{
    return static_cast<_E_VALIDATION>(
        validation::CheckNumber(value, d.bApplicable != 0, d.dMinValue, d.dMaxValue, d.dDefaultValue));
}

// Events lie in the ranges of the patient's event list, not in one span.
_E_VALIDATION Event(std::int32_t event)
{
    // The outer limits are tested first, so that a number beyond them is reported as too high or
    // too low; one between them that falls in no range of the list gets kInvalidValue.
    if (event > rule::Event.dMaxValue) return static_cast<_E_VALIDATION>(validation::kAboveLimit);
    if (event < rule::Event.dMinValue) return static_cast<_E_VALIDATION>(validation::kBelowLimit);
    return static_cast<_E_VALIDATION>(validation::IsValidEvent(event) ? validation::kValid : validation::kInvalidValue);
}

bool IsKnownDecision(_E_MERGE decision)
{
    // An enum parameter can hold a number that none of its names has. AddNewMeas() refuses such a
    // decision before it touches any row.
    return decision == MERGE_UNKNOWN || decision == MERGE_USE_ORVIA_DATA || decision == MERGE_USE_NEW_DATA ||
           decision == MERGE_DO_NOT_MERGE;
}

} // namespace

// The base gets a yes or no instead of the mode: every main mode other than kClientSide is the
// same to it.
CDiaryData::CDiaryData(int mainCursor, int spanningCursor)
    : CStagedMeasStore(mainCursor == kClientSide), mainCursor_(mainCursor), spanningCursor_(spanningCursor)
{
}

CDiaryData::~CDiaryData() = default;

CMergeDiaryData& CDiaryData::Rules()
{
    // Built once and kept, with or without the catalogue: after a failed activation later calls
    // use the same rules and do not try again.
    if (!rules_) {
        // The system store's catalogue brings old insulin types to their
        // current entries; where it cannot be had, types compare as stored.
        platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins;
        if (FAILED(insulins.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData, nullptr, CLSCTX_ALL))) insulins = nullptr;
        rules_.emplace(std::move(insulins));
    }
    return *rules_;
}

void CDiaryData::SortEvents(_S_DIARY_DATA& record)
{
    // Events {0, 5, -3, 12} become {12, 5, 0, -3}. Two records with the same events thus hold them
    // in the same slots, whatever order they were entered in.
    std::sort(std::begin(record.eEvents), std::end(record.eEvents), std::greater<>());
}

HRESULT CDiaryData::Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, CWorkdays* workdays, int sortMode)
{
    // A null here leaves the meal tag rules with the time blocks of an earlier call, whereas a
    // null `workdays` is passed on to Reset().
    if (timeBlocks) mealTags_.SetTimeBlocks(timeBlocks);
    return Reset(patientId, workdays, sortMode, "in CDiaryData::Initialize()");
}

HRESULT CDiaryData::GetRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate, IUnknown** ppRs)
{
    return HandOutRange(eDateRange, pdtStartDate, pdtEndDate, ppRs, "in CDiaryData::GetRecordset()",
                        " in CDiaryData::GetSpanningDateTimeRange()", kSortDescending);
}

HRESULT CDiaryData::GetRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                 std::shared_ptr<platform::db::Recordset>& rs, int sortMode)
{
    return ReadRange(eDateRange, pdtStartDate, pdtEndDate, rs, sortMode, "in CDiaryData::GetRecordset()",
                     " in CDiaryData::GetSpanningDateTimeRange()");
}

HRESULT CDiaryData::GetDefaultMeas(_S_DIARY_DATA* pMeas) const
{
    const HRESULT hr = CPatientDefaults().GetDefaultDiaryMeas(pMeas);
    if (FAILED(hr)) return hr;
    // Set after the defaults, so that it replaces any time they brought. Only the first bound of
    // the minute is wanted, hence the null for the second.
    GetMinuteRange(platform::sys::Now(), &pMeas->dtDateTime, nullptr);
    return S_OK;
}

HRESULT CDiaryData::ValidateMeas(const _S_DIARY_DATA* pMeas, _S_DIARY_DATA_VALIDATION* pValid, bool checkDate,
                                 bool checkValues) const
{
    // Apart from these null pointers, the caller gets the entries on failure too and can see which
    // fields were refused.
    if (!pMeas || !pValid) return E_POINTER;
    // Groups that are not checked keep this zero, and the loop at the end counts them as valid
    // only because kValid is zero.
    _S_DIARY_DATA_VALIDATION v{};
    const _S_DIARY_DATA& r = *pMeas;
    if (checkDate) {
        v.dtDateTime = static_cast<_E_VALIDATION>(
            validation::CheckDateTime(r.dtDateTime, rule::DateTime_.bApplicable != 0, rule::DateTime_.bHasDate != 0));
        v.eDayOfWeek = Number(r.eDayOfWeek, rule::DayOfWeek);
    }
    if (checkValues) {
        v.bGValue = Number(r.bGValue, rule::BGValue);
        v.eMealTag = Number(r.eMealTag, rule::MealTag);
        for (int i = 0; i < CDiaryDataRs::c_doses; ++i) {
            v.insDoses[i].eInsulin = Number(r.insDoses[i].eInsulin, rule::Insulin);
            v.insDoses[i].dDose = Number(r.insDoses[i].dDose, rule::Dose);
        }
        v.dCarbValue = Number(r.dCarbValue, rule::CarbValue);
        v.eExercise = Number(r.eExercise, rule::Exercise);
        v.nExerMinutes = Number(r.nExerMinutes, rule::ExerMinutes);
        for (int i = 0; i < CDiaryDataRs::c_events; ++i) v.eEvents[i] = Event(r.eEvents[i]);
        v.eControl = Number(r.eControl, rule::Control);
        v.eMeterRange = Number(r.eMeterRange, rule::MeterRange);
        v.dwMeterFlags = Number(r.dwMeterFlags, rule::MeterFlags);
    }
    *pValid = v;
    // Every entry is an _E_VALIDATION: any one not valid fails the record.
    const auto* entries = reinterpret_cast<const _E_VALIDATION*>(&v);
    // The structure is read as a plain array of entries, so a new member must be an _E_VALIDATION
    // or made up of them. The assertion below catches only a size that is not a whole number of
    // entries.
    constexpr std::size_t count = sizeof v / sizeof(_E_VALIDATION);
    static_assert(sizeof v == count * sizeof(_E_VALIDATION));
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i] != static_cast<_E_VALIDATION>(validation::kValid)) return E_MPT_INVALID_DATA;
    return S_OK;
}

HRESULT CDiaryData::GetValidationCriteria(_S_DIARY_DATA_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    using N = _S_NUMERIC_DESCR;
    pValidCrit->datimDateTime = criteria::As<_S_DATIME_DESCR>(rule::DateTime_);
    pValidCrit->intDayOfWeek = criteria::As<N>(rule::DayOfWeek);
    pValidCrit->fpBGValue = criteria::As<N>(rule::BGValue);
    pValidCrit->intMealTag = criteria::As<N>(rule::MealTag);
    // One description stands for all the dose slots, as the one for events does for all the event
    // slots.
    pValidCrit->insDose.intInsulin = criteria::As<N>(rule::Insulin);
    pValidCrit->insDose.fpDose = criteria::As<N>(rule::Dose);
    pValidCrit->fpCarbValue = criteria::As<N>(rule::CarbValue);
    pValidCrit->intExercise = criteria::As<N>(rule::Exercise);
    pValidCrit->intExerMinutes = criteria::As<N>(rule::ExerMinutes);
    // These are the outer limits only. An event between them can still fail ValidateMeas() when it
    // lies in none of the event list's ranges.
    pValidCrit->intEvent = criteria::As<N>(rule::Event);
    pValidCrit->intControl = criteria::As<N>(rule::Control);
    pValidCrit->intMeterRange = criteria::As<N>(rule::MeterRange);
    pValidCrit->intMeterFlags = criteria::As<N>(rule::MeterFlags);
    return S_OK;
}

HRESULT CDiaryData::Complete(_S_DIARY_DATA& record) const
{
    // A tag the caller gave is kept; only 0 asks the rules. AddNewMeas() and UpdateRecord() pass a
    // copy, so a failed lookup leaves the caller's record as it was.
    if (record.eMealTag == 0) {
        const HRESULT hr = mealTags_.GetMealTag(record.dtDateTime, &record.eMealTag, record.eEvents);
        if (FAILED(hr)) return hr;
    }
    SortEvents(record);
    return S_OK;
}

HRESULT CDiaryData::AddNewMeas(_S_DIARY_DATA* pMeas, std::int32_t* pRecordIndex, _E_MERGE eMergeAction,
                               std::int32_t* pbRecsPerMinuteExceeded)
{
    if (!pMeas || !pRecordIndex || !pbRecsPerMinuteExceeded) return E_POINTER;
    *pRecordIndex = -1;
    *pbRecsPerMinuteExceeded = 0;
    // The index and the flag are already set to -1 and 0, so each refusal from here on returns
    // them that way.
    _S_DIARY_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeas, &valid, true, true))) return E_MPT_INVALID_DATA;
    // The caller's own day of week must pass validation but is not stored; the day worked out from
    // the date replaces it.
    const _E_DAY_OF_WEEK day = GetDayOfWeek(pMeas->dtDateTime);
    if (day == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
    if (!HasTime(pMeas->dtDateTime)) return E_MPT_INVALID_DATE_TIME;
    if (!IsKnownDecision(eMergeAction)) return E_MPT_INVALID_ARG;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;

    // The work is done on a copy: `pMeas` changes only when an overlap is found or a record is
    // stored. A given meter range is not kept: a glucose of 112 is stored as in range, and an
    // entry of insulin alone, with glucose 0, as no measurement.
    _S_DIARY_DATA record = *pMeas;
    record.eDayOfWeek = day;
    if (const HRESULT hr = Complete(record); FAILED(hr)) return hr;
    // A record entered by hand is in range when it holds a reading.
    record.eMeterRange = record.bGValue > 0.0 ? VELORVIADATALib::MTRANGE_IN_RANGE : VELORVIADATALib::MTRANGE_NO_MEAS;

    return AreaWork("in CDiaryData::AddNewMeas()", [&]() -> HRESULT {
        RulesAnswer answer;
        // The rules may move the copy to another second of its minute. No row is exempt from the
        // comparison here, hence the null; UpdateRecord() passes the row being edited.
        if (const HRESULT hr = PlaceByRules(record, eMergeAction, Rules(), nullptr, answer); FAILED(hr)) return hr;
        if (answer.code == E_MPT_DUPLICATE_MEAS) return S_OK; // stored already
        if (answer.code == E_MPT_MERGE_OVERLAP) {
            // The caller sees the stored record's time; only a decision for
            // the new data changes the stored record.
            const CDiaryDataRs& overlap = answer.overlapped;
            // Set before the decision is looked at, so a caller that asks again with the same
            // `pMeas` already has the stored record's time.
            pMeas->dtDateTime = overlap.DateTime;
            if (eMergeAction == MERGE_UNKNOWN) return E_MPT_MERGE_OVERLAP;
            if (eMergeAction != MERGE_USE_NEW_DATA) return S_OK;
            record.dtDateTime = overlap.DateTime;
            CDiaryDataRs edited = overlap;
            edited.From(record, overlap.InternalPatientID);
            // An overlap can be a row outside the last query's range. It then has no index in the
            // main set, and the new details are stored although the index returned is -1.
            const std::int32_t index = FindRecordIndex(overlap.DateTime);
            if (index >= 0) {
                ReplaceRow(static_cast<std::uint32_t>(index), overlap, edited);
            } else {
                HoldEdit(overlap, edited); // a record the last query did not select
            }
            *pMeas = record;
            *pRecordIndex = index;
            return S_OK;
        }
        // A decision about an overlap that is no longer there stores nothing.
        if (eMergeAction != MERGE_UNKNOWN && eMergeAction != MERGE_USE_NEW_DATA) return S_OK;
        // Asked only after duplicates and overlaps, so a record that repeats a row of a full
        // minute is still answered as a duplicate.
        if (answer.full) {
            *pbRecsPerMinuteExceeded = 1;
            return S_OK;
        }

        CDiaryDataRs added;
        added.From(record, patientId_);
        // The new row must be the current one after this call, as the index is taken from the
        // set's position. Positions count from 1 and record indexes from 0: position 8 is index 7.
        AddRow(added);
        *pMeas = record;
        *pRecordIndex = static_cast<std::int32_t>(mainSet_->absolutePosition() - 1);
        return S_OK;
    });
}

HRESULT CDiaryData::UpdateRecord(std::uint32_t nRecordIndex, _S_DIARY_DATA* pMeasData)
{
    if (!pMeasData) return E_POINTER;
    _S_DIARY_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeasData, &valid, true, true))) return E_MPT_INVALID_DATA;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;

    return AreaWork("in CDiaryData::UpdateRecord()", [&]() -> HRESULT {
        CDiaryDataRs stored;
        // The record's time goes along with the index, so that an index from an older state of the
        // set does not lead to an edit of some other row.
        HRESULT hr = RowForEdit(nRecordIndex, pMeasData->dtDateTime,
                                "Indexed data mismatch in CDiaryData::UpdateRecord()", stored);
        if (FAILED(hr)) return hr;
        _S_DIARY_DATA record = *pMeasData;
        // The day always follows the time, so that the day filters find the record.
        record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
        if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
        if (FAILED(hr = Complete(record))) return hr;
        // Unchanged, the record repeats itself; against the other rows of its
        // minute the rules decide (the record itself, with its old details, is no overlap).
        if (stored.DateTime == record.dtDateTime && Rules().IsUnchangedEdit(record, stored))
            return E_MPT_DUPLICATE_MEAS;
        // The rules get a copy of their own because placing can change the time; the row written
        // below is built from `record` and keeps its time.
        _S_DIARY_DATA placed = record;
        RulesAnswer answer;
        if (FAILED(hr = PlaceByRules(placed, MERGE_UNKNOWN, Rules(), &stored, answer))) return hr;
        // Unlike in AddNewMeas(), a duplicate is passed back as an error code, and an overlap
        // cannot be decided here. A full minute does not matter, since the edit takes no further
        // second.
        if (answer.code != S_OK) return answer.code;

        // Starting from the stored row keeps its key, which From() does not touch.
        CDiaryDataRs edited = stored;
        edited.From(record, stored.InternalPatientID);
        ReplaceRow(nRecordIndex, stored, edited);
        *pMeasData = record;
        return S_OK;
    });
}

HRESULT CDiaryData::GetRecordIndex(DATE dtDateTime, std::int32_t* pRecIndex)
{
    if (!pRecIndex) return E_POINTER;
    *pRecIndex = -1;
    // The index already holds -1, so work that fails before the search has answered still returns
    // it.
    return AreaWork("in CDiaryData::GetRecordIndex()", [&]() -> HRESULT {
        *pRecIndex = FindRecordIndex(dtDateTime);
        return *pRecIndex < 0 ? E_MPT_RECORD_NOT_FOUND : S_OK;
    });
}

HRESULT CDiaryData::GetSpanningDateTimeRange(DATE* first, DATE* last)
{
    return SpanningRange(first, last, " in CDiaryData::GetSpanningDateTimeRange()");
}

HRESULT CDiaryData::Save(std::uint32_t patientId, bool skip)
{
    // Skipping leaves the changes pending; they are not dropped.
    if (skip) return S_OK;
    // The id can differ from the one given to Initialize(): a patient opened as 0 has a real id
    // only by the time of the save.
    return SavePending(patientId, "in CDiaryData::Save()", "Edited or deleted record missing in CDiaryData::Save().");
}

void CDiaryData::Saved(std::uint32_t patientId) { ReadAgain(patientId, "in CDiaryData::Saved()"); }

} // namespace MetaPatient
