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
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Clock.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::diary_data;

namespace {

constexpr std::int32_t c_rangeAll = VELORVIADATALib::DATERANGE_ALL;
// Only the first three doses tell records apart; the fourth is carried along.
constexpr int c_comparedDoses = 3;
constexpr double c_tolerance = 1e-9;

// A query of no rows with the table's columns (a stray row without a
// patient must not show in a new patient's store).
Statement NoRows()
{
    Statement none = CPatientQueries::SelectByPatient(Table::DIARY_DATA, 0);
    none.sql += " AND 0";
    return none;
}

// The main set's order: by date and time, or as stored (by key).
void AppendOrder(Statement& statement, int sortMode)
{
    statement.sql += sortMode == CCommonMeas::kSortAscending    ? " ORDER BY DateTime ASC, DiaryRecordID"
                     : sortMode == CCommonMeas::kSortDescending ? " ORDER BY DateTime DESC, DiaryRecordID"
                                                                : " ORDER BY DiaryRecordID";
}

_E_VALIDATION Number(double value, const criteria::Numeric& d)
{
    return static_cast<_E_VALIDATION>(
        validation::CheckNumber(value, d.bApplicable != 0, d.dMinValue, d.dMaxValue, d.dDefaultValue));
}

// Events lie in the ranges of the patient's event list, not in one span.
_E_VALIDATION Event(std::int32_t event)
{
    if (event > rule::Event.dMaxValue) return static_cast<_E_VALIDATION>(validation::kAboveLimit);
    if (event < rule::Event.dMinValue) return static_cast<_E_VALIDATION>(validation::kBelowLimit);
    return static_cast<_E_VALIDATION>(validation::IsValidEvent(event) ? validation::kValid
                                                                      : validation::kInvalidValue);
}

// A measurement date: not 0.0 (no date given) and a calendar date.
bool IsValidMeasDate(DATE date) { return date != 0.0 && CCommonMeas::GetDayOfWeek(date) != DAY_UNKNOWN; }

bool IsKnownDecision(_E_MERGE decision)
{
    return decision == MERGE_UNKNOWN || decision == MERGE_USE_ORVIA_DATA || decision == MERGE_USE_NEW_DATA ||
           decision == MERGE_DO_NOT_MERGE;
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance + c_tolerance; }

// The same reading: the same meter range and, for a reading inside the
// meter's range, values at most 0.5 mg/dL apart (out-of-range readings
// compare their range only).
bool IsSameReading(const _S_DIARY_DATA& record, const CDiaryDataRs& row)
{
    if (record.eMeterRange != row.MeterRange) return false;
    if (row.MeterRange == VELORVIADATALib::MTRANGE_LOW_RANGE || row.MeterRange == VELORVIADATALib::MTRANGE_HIGH_RANGE)
        return true;
    return Near(record.bGValue, row.BgValue, 0.5);
}

bool HasSameDetails(const _S_DIARY_DATA& record, const CDiaryDataRs& row)
{
    if (record.eMealTag != row.MealTag) return false;
    for (int i = 0; i < c_comparedDoses; ++i)
        if (record.insDoses[i].eInsulin != row.Insulin[i] || !Near(record.insDoses[i].dDose, row.Dose[i], 0.05))
            return false;
    for (int i = 0; i < CDiaryDataRs::c_events; ++i)
        if (record.eEvents[i] != row.Event[i]) return false;
    return Near(record.dCarbValue, row.CarbValue, 0.5) && record.eExercise == row.Exercise &&
           record.nExerMinutes == row.ExerMinutes && record.eControl == row.Control &&
           record.dwMeterFlags == row.MeterFlags;
}

} // namespace

CDiaryData::CDiaryData(int mainCursor, int spanningCursor) : mainCursor_(mainCursor), spanningCursor_(spanningCursor)
{}

CDiaryData::~CDiaryData() = default;

bool CDiaryData::Selection::Holds(const CDiaryDataRs& row) const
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

bool CDiaryData::IsSameMeas(const _S_DIARY_DATA& record, const CDiaryDataRs& row)
{
    return IsSameReading(record, row) && HasSameDetails(record, row);
}

bool CDiaryData::IsConflictingMeas(const CDiaryDataRs& row, const _S_DIARY_DATA& record)
{
    // A record without a reading (insulin or carbohydrates only) never overlaps.
    if (row.BgValue == 0.0 || record.bGValue == 0.0) return false;
    return IsSameReading(record, row) && !HasSameDetails(record, row);
}

void CDiaryData::SortEvents(_S_DIARY_DATA& record)
{
    std::sort(std::begin(record.eEvents), std::end(record.eEvents), std::greater<>());
}

HRESULT CDiaryData::Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, CWorkdays* workdays, int sortMode)
{
    patientId_ = patientId;
    if (timeBlocks) mealTags_.SetTimeBlocks(timeBlocks);
    workdays_ = workdays;
    sortMode_ = sortMode;
    queried_ = false;
    added_.clear();
    changed_.clear();
    deleted_.clear();
    return AreaWork("in CDiaryData::Initialize()", [&] {
        // No rows until the first query.
        Statement empty = NoRows();
        AppendOrder(empty, sortMode);
        OpenMain(empty, Selection{}, sortMode);
        return S_OK;
    });
}

void CDiaryData::OpenMain(const Statement& statement, const Selection& selection, int sortMode)
{
    OpenMainRecordset(statement, true, kClientSide, mainRow_.Binding());
    platform::db::Recordset& set = *mainSet_;
    if (!changed_.empty() || !deleted_.empty()) {
        for (set.moveFirst(); !set.eof(); set.moveNext()) {
            const std::int32_t key = mainRow_.DiaryRecordID;
            if (deleted_.count(key)) {
                set.deleteCurrent();
            } else if (auto edit = changed_.find(key); edit != changed_.end()) {
                mainRow_ = edit->second;
                set.update(mainBinding_);
            }
        }
    }
    for (const CDiaryDataRs& row : added_) {
        if (!selection.Holds(row)) continue;
        mainRow_ = row;
        set.addNew(mainBinding_);
    }
    SetSortOrder(sortMode, set);
    set.setCacheSize(set.recordCount() + 1);
    if (set.recordCount() > 0) set.moveFirst();
}

HRESULT CDiaryData::BuildQuery(std::int32_t range, DATE* start, DATE* end, int sortMode, Statement& statement,
                               Selection& selection)
{
    HRESULT hr =
        CPatientQueries::BuildMeasQuery(statement, patientId_, Table::DIARY_DATA, range, start, end, workdays_);
    if (FAILED(hr)) return hr;
    AppendOrder(statement, sortMode);
    selection = Selection{};
    // The statement's date bounds, as it compares them.
    if ((range & VELORVIADATALib::DATERANGE_RANGE_MASK) != c_rangeAll && statement.parameters.size() >= 3) {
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

HRESULT CDiaryData::GetRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate, IUnknown** ppRs)
{
    if (!pdtStartDate || !pdtEndDate || !ppRs) return E_POINTER;
    *ppRs = nullptr;
    std::shared_ptr<platform::db::Recordset> clone;
    HRESULT hr = GetRecordset(eDateRange, pdtStartDate, pdtEndDate, clone, kSortDescending);
    if (FAILED(hr)) return hr;
    platform::db::IDbRecordset* object = nullptr;
    if (FAILED(hr = platform::db::createRecordsetObject(std::move(clone), &object))) return hr;
    *ppRs = object;
    return S_OK;
}

HRESULT CDiaryData::GetRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                 std::shared_ptr<platform::db::Recordset>& rs, int sortMode)
{
    if (!pdtStartDate || !pdtEndDate) return E_POINTER;
    Statement statement;
    Selection selection;
    const HRESULT hr = BuildQuery(eDateRange, pdtStartDate, pdtEndDate, sortMode, statement, selection);
    if (FAILED(hr)) return hr;
    const HRESULT result = AreaWork("in CDiaryData::GetRecordset()", [&]() -> HRESULT {
        OpenMain(statement, selection, sortMode);
        queried_ = true;
        range_ = eDateRange;
        start_ = *pdtStartDate;
        end_ = *pdtEndDate;
        sortMode_ = sortMode;
        if ((eDateRange & VELORVIADATALib::DATERANGE_RANGE_MASK) == c_rangeAll) {
            const HRESULT span = GetSpanningDateTimeRange(pdtStartDate, pdtEndDate);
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

HRESULT CDiaryData::GetDefaultMeas(_S_DIARY_DATA* pMeas) const
{
    const HRESULT hr = CPatientDefaults().GetDefaultDiaryMeas(pMeas);
    if (FAILED(hr)) return hr;
    GetMinuteRange(platform::sys::Now(), &pMeas->dtDateTime, nullptr);
    return S_OK;
}

HRESULT CDiaryData::ValidateMeas(const _S_DIARY_DATA* pMeas, _S_DIARY_DATA_VALIDATION* pValid, bool checkDate,
                                 bool checkValues) const
{
    if (!pMeas || !pValid) return E_POINTER;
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
    pValidCrit->insDose.intInsulin = criteria::As<N>(rule::Insulin);
    pValidCrit->insDose.fpDose = criteria::As<N>(rule::Dose);
    pValidCrit->fpCarbValue = criteria::As<N>(rule::CarbValue);
    pValidCrit->intExercise = criteria::As<N>(rule::Exercise);
    pValidCrit->intExerMinutes = criteria::As<N>(rule::ExerMinutes);
    pValidCrit->intEvent = criteria::As<N>(rule::Event);
    pValidCrit->intControl = criteria::As<N>(rule::Control);
    pValidCrit->intMeterRange = criteria::As<N>(rule::MeterRange);
    pValidCrit->intMeterFlags = criteria::As<N>(rule::MeterFlags);
    return S_OK;
}

HRESULT CDiaryData::MinuteRows(DATE when, std::vector<CDiaryDataRs>& rows)
{
    DATE start = 0, end = 0;
    GetMinuteRange(when, &start, &end);
    rows.clear();
    if (patientId_ != 0) { // a patient not stored yet has no stored records
        Statement statement;
        const HRESULT hr = CPatientQueries::BuildMeasQuery(statement, patientId_, Table::DIARY_DATA,
                                                           VELORVIADATALib::DATERANGE_EXACT, &start, &end, nullptr);
        if (FAILED(hr)) return hr;
        std::shared_ptr<platform::db::Recordset> set;
        OpenRecordset(set, statement.sql, true, false, kClientSideOptimistic, statement.parameters);
        CDiaryDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (; !set->eof(); set->moveNext()) {
            if (deleted_.count(row.DiaryRecordID)) continue;
            const auto edit = changed_.find(row.DiaryRecordID);
            rows.push_back(edit != changed_.end() ? edit->second : row);
        }
        set->unbind();
        CloseRecordset(set);
    }
    for (const CDiaryDataRs& row : added_)
        if (row.DateTime > start - c_halfSecond && row.DateTime < end + c_halfSecond) rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CDiaryDataRs& a, const CDiaryDataRs& b) { return a.DateTime < b.DateTime; });
    return S_OK;
}

HRESULT CDiaryData::Complete(_S_DIARY_DATA& record) const
{
    if (record.eMealTag == 0) {
        const HRESULT hr = mealTags_.GetMealTag(record.dtDateTime, &record.eMealTag, record.eEvents);
        if (FAILED(hr)) return hr;
    }
    SortEvents(record);
    return S_OK;
}

void CDiaryData::NoteEdit(const CDiaryDataRs& before, const CDiaryDataRs& after)
{
    if (before.DiaryRecordID != 0) {
        changed_[before.DiaryRecordID] = after;
        return;
    }
    for (CDiaryDataRs& row : added_)
        if (row.DateTime == before.DateTime) row = after;
}

HRESULT CDiaryData::AddNewMeas(_S_DIARY_DATA* pMeas, std::int32_t* pRecordIndex, _E_MERGE eMergeAction,
                               std::int32_t* pbRecsPerMinuteExceeded)
{
    if (!pMeas || !pRecordIndex || !pbRecsPerMinuteExceeded) return E_POINTER;
    *pRecordIndex = -1;
    *pbRecsPerMinuteExceeded = 0;
    _S_DIARY_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeas, &valid, true, true))) return E_MPT_INVALID_DATA;
    const _E_DAY_OF_WEEK day = GetDayOfWeek(pMeas->dtDateTime);
    if (day == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
    if (!IsValidMeasDate(pMeas->dtDateTime)) return E_MPT_INVALID_DATE_TIME;
    if (!IsKnownDecision(eMergeAction)) return E_MPT_INVALID_ARG;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;

    _S_DIARY_DATA record = *pMeas;
    record.eDayOfWeek = day;
    if (const HRESULT hr = Complete(record); FAILED(hr)) return hr;
    // A record entered by hand is in range when it holds a reading.
    record.eMeterRange = record.bGValue > 0.0 ? VELORVIADATALib::MTRANGE_IN_RANGE : VELORVIADATALib::MTRANGE_NO_MEAS;

    return AreaWork("in CDiaryData::AddNewMeas()", [&]() -> HRESULT {
        std::vector<CDiaryDataRs> minute;
        if (const HRESULT hr = MinuteRows(record.dtDateTime, minute); FAILED(hr)) return hr;
        bool taken[60] = {};
        const CDiaryDataRs* overlap = nullptr;
        for (const CDiaryDataRs& row : minute) {
            if (IsSameMeas(record, row)) return S_OK; // stored already
            if (!overlap && IsConflictingMeas(row, record)) overlap = &row;
            taken[SecondOfMinute(row.DateTime)] = true;
        }
        if (overlap) {
            // The caller sees the stored record's time; only a decision for
            // the new data changes the stored record.
            pMeas->dtDateTime = overlap->DateTime;
            if (eMergeAction == MERGE_UNKNOWN) return E_MPT_MERGE_OVERLAP;
            if (eMergeAction != MERGE_USE_NEW_DATA) return S_OK;
            record.dtDateTime = overlap->DateTime;
            CDiaryDataRs edited = *overlap;
            edited.From(record, overlap->InternalPatientID);
            const std::int32_t index = FindRecordIndex(overlap->DateTime);
            if (index >= 0) {
                mainRow_ = edited;
                mainSet_->update(mainBinding_);
            }
            NoteEdit(*overlap, edited);
            *pMeas = record;
            *pRecordIndex = index;
            return S_OK;
        }
        // A decision about an overlap that is no longer there stores nothing.
        if (eMergeAction != MERGE_UNKNOWN && eMergeAction != MERGE_USE_NEW_DATA) return S_OK;
        const bool* free = std::find(std::begin(taken), std::end(taken), false);
        if (free == std::end(taken)) {
            *pbRecsPerMinuteExceeded = 1;
            return S_OK;
        }
        record.dtDateTime = AtSecond(record.dtDateTime, static_cast<int>(free - std::begin(taken)));

        mainRow_ = CDiaryDataRs{};
        mainRow_.From(record, patientId_);
        const CDiaryDataRs added = mainRow_;
        mainSet_->addNew(mainBinding_);
        added_.push_back(added);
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
        if (!MoveToRecord(static_cast<long>(nRecordIndex))) return E_MPT_INVALID_ARG;
        const CDiaryDataRs stored = mainRow_;
        // The record's time is what ties the index to the caller's record.
        if (stored.DateTime != pMeasData->dtDateTime && stored.DateTime != 0.0) {
            WriteErrorLog("0xCFCF0008", "Indexed data mismatch in CDiaryData::UpdateRecord()");
            return E_MPT_RECORD_MISMATCH;
        }
        _S_DIARY_DATA record = *pMeasData;
        // The day always follows the time, so that the day filters find the record.
        record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
        if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
        if (const HRESULT hr = Complete(record); FAILED(hr)) return hr;
        std::vector<CDiaryDataRs> minute;
        if (const HRESULT hr = MinuteRows(record.dtDateTime, minute); FAILED(hr)) return hr;
        for (const CDiaryDataRs& row : minute)
            if (IsSameMeas(record, row)) return E_MPT_DUPLICATE_MEAS;
        for (const CDiaryDataRs& row : minute) {
            const bool itself = stored.DiaryRecordID != 0 ? row.DiaryRecordID == stored.DiaryRecordID
                                                          : row.DiaryRecordID == 0 && row.DateTime == stored.DateTime;
            if (!itself && IsConflictingMeas(row, record)) return E_MPT_MERGE_OVERLAP;
        }

        MoveToRecord(static_cast<long>(nRecordIndex));
        mainRow_.From(record, stored.InternalPatientID);
        const CDiaryDataRs edited = mainRow_;
        mainSet_->update(mainBinding_);
        NoteEdit(stored, edited);
        *pMeasData = record;
        return S_OK;
    });
}

HRESULT CDiaryData::GetRecordIndex(DATE dtDateTime, std::int32_t* pRecIndex)
{
    if (!pRecIndex) return E_POINTER;
    *pRecIndex = -1;
    return AreaWork("in CDiaryData::GetRecordIndex()", [&]() -> HRESULT {
        *pRecIndex = FindRecordIndex(dtDateTime);
        return *pRecIndex < 0 ? E_MPT_RECORD_NOT_FOUND : S_OK;
    });
}

void CDiaryData::NoteDeletion()
{
    if (mainRow_.DiaryRecordID != 0) {
        changed_.erase(mainRow_.DiaryRecordID);
        deleted_.insert(mainRow_.DiaryRecordID);
        return;
    }
    const DATE when = mainRow_.DateTime;
    added_.erase(
        std::remove_if(added_.begin(), added_.end(), [&](const CDiaryDataRs& row) { return row.DateTime == when; }),
        added_.end());
}

HRESULT CDiaryData::GetSpanningDateTimeRange(DATE* first, DATE* last)
{
    if (!first || !last) return E_POINTER;
    *first = *last = 0.0;
    if (!mainSet_ || !mainSet_->isOpen()) return S_OK;
    return AreaWork(" in CDiaryData::GetSpanningDateTimeRange()", [&] {
        bool any = false;
        DATE earliest = 0, latest = 0;
        for (mainSet_->moveFirst(); !mainSet_->eof(); mainSet_->moveNext()) {
            const DATE when = mainRow_.DateTime;
            if (!IsValidMeasDate(when)) continue;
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

HRESULT CDiaryData::Save(std::uint32_t patientId, bool skip)
{
    if (skip || !HasUnsavedChanges()) return S_OK;
    return AreaWork("in CDiaryData::Save()", [&]() -> HRESULT {
        CDiaryDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        std::shared_ptr<platform::db::Recordset> set;
        if (!changed_.empty() || !deleted_.empty()) {
            const Statement patientRows = CPatientQueries::SelectByPatient(Table::DIARY_DATA, patientId);
            OpenRecordset(set, patientRows.sql, true, true, kServerSide, patientRows.parameters);
            set->bind(binding);
            std::size_t found = 0;
            for (; !set->eof(); set->moveNext()) {
                if (deleted_.count(row.DiaryRecordID)) {
                    set->deleteCurrent();
                    ++found;
                } else if (auto edit = changed_.find(row.DiaryRecordID); edit != changed_.end()) {
                    const std::int32_t key = row.DiaryRecordID;
                    row = edit->second;
                    row.DiaryRecordID = key;
                    set->update(binding);
                    ++found;
                }
            }
            set->unbind();
            CloseRecordset(set);
            // A record removed by someone else since it was read cannot be edited or deleted.
            if (found != changed_.size() + deleted_.size()) {
                WriteErrorLog("E_MPT_RECORD_NOT_FOUND", "Edited or deleted record missing in CDiaryData::Save().");
                return E_MPT_RECORD_NOT_FOUND;
            }
        }
        if (!added_.empty()) {
            const Statement none = NoRows();
            OpenRecordset(set, none.sql, true, true, kServerSide, none.parameters);
            set->bind(binding);
            for (const CDiaryDataRs& added : added_) {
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

void CDiaryData::Saved(std::uint32_t patientId)
{
    patientId_ = patientId;
    added_.clear();
    changed_.clear();
    deleted_.clear();
    // Read again, so that the records carry their keys; a failure is logged
    // and leaves the store empty, never showing what is not stored.
    const HRESULT hr = AreaWork("in CDiaryData::Saved()", [&] {
        Statement statement;
        Selection selection;
        DATE start = start_, end = end_;
        if (queried_) {
            const HRESULT built = BuildQuery(range_, &start, &end, sortMode_, statement, selection);
            if (FAILED(built)) return built;
        } else {
            statement = NoRows();
            AppendOrder(statement, sortMode_);
        }
        OpenMain(statement, selection, sortMode_);
        return S_OK;
    });
    if (FAILED(hr)) CloseMainRecordset();
}

} // namespace MetaPatient
