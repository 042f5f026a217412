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
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::param_data;

namespace {

constexpr std::int32_t c_rangeAll = VELORVIADATALib::DATERANGE_ALL;

// A query of no rows with the table's columns (a stray row without a
// patient must not show in a new patient's store).
Statement NoRows()
{
    Statement none = CPatientQueries::SelectByPatient(Table::PARAMETER_DATA, 0);
    none.sql += " AND 0";
    return none;
}

// The main set's order: by date and time, or as stored (by key).
void AppendOrder(Statement& statement, int sortMode)
{
    statement.sql += sortMode == CCommonMeas::kSortAscending    ? " ORDER BY DateTime ASC, ParamRecordID"
                     : sortMode == CCommonMeas::kSortDescending ? " ORDER BY DateTime DESC, ParamRecordID"
                                                                : " ORDER BY ParamRecordID";
}

validation::Code Number(double value, const criteria::Numeric& d)
{
    return validation::CheckNumber(value, d.bApplicable != 0, d.dMinValue, d.dMaxValue, d.dDefaultValue);
}

// A measurement date: not 0.0 (no date given) and a calendar date.
bool IsValidMeasDate(DATE date) { return date != 0.0 && CCommonMeas::GetDayOfWeek(date) != DAY_UNKNOWN; }

bool IsKnownDecision(_E_MERGE decision)
{
    return decision == MERGE_UNKNOWN || decision == MERGE_USE_ORVIA_DATA || decision == MERGE_USE_NEW_DATA ||
           decision == MERGE_DO_NOT_MERGE;
}

} // namespace

CParamData::CParamData(int mainCursor, int spanningCursor) : mainCursor_(mainCursor), spanningCursor_(spanningCursor)
{}

CParamData::~CParamData() = default;

bool CParamData::Selection::Holds(const CParameterDataRs& row) const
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

HRESULT CParamData::Initialize(std::uint32_t patientId, CWorkdays* workdays, int sortMode)
{
    patientId_ = patientId;
    workdays_ = workdays;
    sortMode_ = sortMode;
    queried_ = false;
    added_.clear();
    changed_.clear();
    deleted_.clear();
    return AreaWork("in CParamData::Initialize().", [&] {
        // No rows until the first query.
        Statement empty = NoRows();
        AppendOrder(empty, sortMode);
        OpenMain(empty, Selection{}, sortMode);
        return S_OK;
    });
}

void CParamData::OpenMain(const Statement& statement, const Selection& selection, int sortMode)
{
    OpenMainRecordset(statement, true, kClientSide, mainRow_.Binding());
    platform::db::Recordset& set = *mainSet_;
    if (!changed_.empty() || !deleted_.empty()) {
        for (set.moveFirst(); !set.eof(); set.moveNext()) {
            const std::int32_t key = mainRow_.ParamRecordID;
            if (deleted_.count(key)) {
                set.deleteCurrent();
            } else if (auto edit = changed_.find(key); edit != changed_.end()) {
                mainRow_ = edit->second;
                set.update(mainBinding_);
            }
        }
    }
    for (const CParameterDataRs& row : added_) {
        if (!selection.Holds(row)) continue;
        mainRow_ = row;
        set.addNew(mainBinding_);
    }
    SetSortOrder(sortMode, set);
    set.setCacheSize(set.recordCount() + 1);
    if (set.recordCount() > 0) set.moveFirst();
}

HRESULT CParamData::BuildQuery(std::int32_t range, DATE* start, DATE* end, int sortMode, Statement& statement,
                               Selection& selection)
{
    HRESULT hr = CPatientQueries::BuildMeasQuery(statement, patientId_, Table::PARAMETER_DATA, range, start, end,
                                                 workdays_);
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

HRESULT CParamData::GetParamRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate, IUnknown** ppRs)
{
    if (!pdtStartDate || !pdtEndDate || !ppRs) return E_POINTER;
    *ppRs = nullptr;
    std::shared_ptr<platform::db::Recordset> clone;
    HRESULT hr = GetParamRecordset(eDateRange, pdtStartDate, pdtEndDate, clone, kSortNone);
    if (FAILED(hr)) return hr;
    platform::db::IDbRecordset* object = nullptr;
    if (FAILED(hr = platform::db::createRecordsetObject(std::move(clone), &object))) return hr;
    *ppRs = object;
    return S_OK;
}

HRESULT CParamData::GetParamRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                      std::shared_ptr<platform::db::Recordset>& rs, int sortMode)
{
    if (!pdtStartDate || !pdtEndDate) return E_POINTER;
    Statement statement;
    Selection selection;
    const HRESULT hr = BuildQuery(eDateRange, pdtStartDate, pdtEndDate, sortMode, statement, selection);
    if (FAILED(hr)) return hr;
    const HRESULT result = AreaWork("Error in CParamData::GetParamRecordset().", [&]() -> HRESULT {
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

HRESULT CParamData::GetDefaultMeas(_S_PARAM_DATA* pMeas) const { return CPatientDefaults().GetDefaultParamMeas(pMeas); }

HRESULT CParamData::ValidateMeas(const _S_PARAM_DATA* pMeas, _S_PARAM_DATA_VALIDATION* pValid, bool checkDate) const
{
    if (!pMeas || !pValid) return E_POINTER;
    _S_PARAM_DATA_VALIDATION v{};
    if (checkDate) {
        v.dtDateTime = static_cast<_E_VALIDATION>(
            validation::CheckDateTime(pMeas->dtDateTime, rule::DateTime_.bApplicable != 0, rule::DateTime_.bHasDate != 0));
        v.eDayOfWeek = static_cast<_E_VALIDATION>(Number(pMeas->eDayOfWeek, rule::DayOfWeek));
    }
    v.eMeasCategory = static_cast<_E_VALIDATION>(Number(pMeas->eMeasCategory, rule::MeasCategory));
    v.dValue = static_cast<_E_VALIDATION>(Number(pMeas->dValue, rule::Value));
    v.eMeterRange = static_cast<_E_VALIDATION>(Number(pMeas->eMeterRange, rule::MeterRange));
    v.dwMeterFlags = static_cast<_E_VALIDATION>(Number(pMeas->dwMeterFlags, rule::MeterFlags));
    *pValid = v;
    for (_E_VALIDATION field : {v.dtDateTime, v.eMeasCategory, v.eDayOfWeek, v.dValue, v.eMeterRange, v.dwMeterFlags})
        if (field != static_cast<_E_VALIDATION>(validation::kValid)) return E_MPT_INVALID_DATA;
    return S_OK;
}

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

bool CParamData::IsSameMeas(const _S_PARAM_DATA& record, const CParameterDataRs& row)
{
    const double tolerance = record.eMeasCategory == VELORVIADATALib::PARAM_HBA1C ? 0.05 : 0.5;
    return record.eMeasCategory == row.MeasCategory &&
           std::fabs(record.dValue - row.ParamValue) <= tolerance + 1e-9 && record.eMeterRange == row.MeterRange &&
           record.dwMeterFlags == row.MeterFlags;
}

HRESULT CParamData::MinuteRows(DATE when, std::vector<CParameterDataRs>& rows)
{
    DATE start = 0, end = 0;
    GetMinuteRange(when, &start, &end);
    rows.clear();
    if (patientId_ != 0) { // a patient not stored yet has no stored readings
        Statement statement;
        const HRESULT hr = CPatientQueries::BuildMeasQuery(statement, patientId_, Table::PARAMETER_DATA,
                                                           VELORVIADATALib::DATERANGE_EXACT, &start, &end, nullptr);
        if (FAILED(hr)) return hr;
        std::shared_ptr<platform::db::Recordset> set;
        OpenRecordset(set, statement.sql, true, false, kClientSideOptimistic, statement.parameters);
        CParameterDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (; !set->eof(); set->moveNext()) {
            if (deleted_.count(row.ParamRecordID)) continue;
            const auto edit = changed_.find(row.ParamRecordID);
            rows.push_back(edit != changed_.end() ? edit->second : row);
        }
        set->unbind();
        CloseRecordset(set);
    }
    for (const CParameterDataRs& row : added_)
        if (row.DateTime > start - c_halfSecond && row.DateTime < end + c_halfSecond) rows.push_back(row);
    return S_OK;
}

HRESULT CParamData::AddNewMeas(_S_PARAM_DATA* pMeas, std::int32_t* pRecordIndex, _E_MERGE eMergeAction,
                               std::int32_t* pbRecsPerMinuteExceeded)
{
    if (!pMeas || !pRecordIndex || !pbRecsPerMinuteExceeded) return E_POINTER;
    *pRecordIndex = -1;
    *pbRecsPerMinuteExceeded = 0;
    _S_PARAM_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeas, &valid, true))) return E_MPT_INVALID_DATA;
    const _E_DAY_OF_WEEK day = GetDayOfWeek(pMeas->dtDateTime);
    if (day == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
    if (!IsValidMeasDate(pMeas->dtDateTime)) return E_MPT_INVALID_DATE_TIME;
    if (!IsKnownDecision(eMergeAction)) return E_MPT_INVALID_ARG;
    // A parameter reading never overlaps a stored one; a decision to keep
    // the stored data or not to merge stores nothing.
    if (eMergeAction == MERGE_USE_ORVIA_DATA || eMergeAction == MERGE_DO_NOT_MERGE) return S_OK;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;

    return AreaWork("Error in CParamData::AddNewMeas().", [&]() -> HRESULT {
        _S_PARAM_DATA record = *pMeas;
        record.eDayOfWeek = day;
        record.dValue = RoundParamValue(record.eMeasCategory, record.dValue);
        std::vector<CParameterDataRs> minute;
        if (const HRESULT hr = MinuteRows(record.dtDateTime, minute); FAILED(hr)) return hr;
        bool taken[60] = {};
        for (const CParameterDataRs& row : minute) {
            if (IsSameMeas(record, row)) return S_OK; // stored already
            taken[SecondOfMinute(row.DateTime)] = true;
        }
        const bool* free = std::find(std::begin(taken), std::end(taken), false);
        if (free == std::end(taken)) {
            *pbRecsPerMinuteExceeded = 1;
            return S_OK;
        }
        record.dtDateTime = AtSecond(record.dtDateTime, static_cast<int>(free - std::begin(taken)));

        mainRow_ = CParameterDataRs{};
        mainRow_.From(record, patientId_);
        const CParameterDataRs added = mainRow_;
        mainSet_->addNew(mainBinding_);
        added_.push_back(added);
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
        if (!MoveToRecord(static_cast<long>(nRecordIndex))) return E_MPT_INVALID_ARG;
        const CParameterDataRs stored = mainRow_;
        // The reading's time is what ties the index to the caller's record.
        if (stored.DateTime != pMeasData->dtDateTime && stored.DateTime != 0.0) {
            WriteErrorLog("0xCFCF0008", "Indexed data mismatch in CParamData::UpdateRecord()");
            return E_MPT_RECORD_MISMATCH;
        }
        _S_PARAM_DATA record = *pMeasData;
        record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
        if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
        record.dValue = RoundParamValue(record.eMeasCategory, record.dValue);
        std::vector<CParameterDataRs> minute;
        if (const HRESULT hr = MinuteRows(record.dtDateTime, minute); FAILED(hr)) return hr;
        for (const CParameterDataRs& row : minute)
            if (IsSameMeas(record, row)) return E_MPT_DUPLICATE_MEAS;

        MoveToRecord(static_cast<long>(nRecordIndex));
        mainRow_.From(record, stored.InternalPatientID);
        const CParameterDataRs edited = mainRow_;
        mainSet_->update(mainBinding_);
        if (stored.ParamRecordID != 0) {
            changed_[stored.ParamRecordID] = edited;
        } else {
            for (CParameterDataRs& row : added_)
                if (row.DateTime == stored.DateTime) row = edited;
        }
        *pMeasData = record;
        return S_OK;
    });
}

void CParamData::NoteDeletion()
{
    if (mainRow_.ParamRecordID != 0) {
        changed_.erase(mainRow_.ParamRecordID);
        deleted_.insert(mainRow_.ParamRecordID);
        return;
    }
    const DATE when = mainRow_.DateTime;
    added_.erase(std::remove_if(added_.begin(), added_.end(),
                                [&](const CParameterDataRs& row) { return row.DateTime == when; }),
                 added_.end());
}

HRESULT CParamData::GetSpanningDateTimeRange(DATE* first, DATE* last)
{
    if (!first || !last) return E_POINTER;
    *first = *last = 0.0;
    if (!mainSet_ || !mainSet_->isOpen()) return S_OK;
    return AreaWork("Error in CParamData::GetSpanningDateTimeRange().", [&] {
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

HRESULT CParamData::Save(std::uint32_t patientId, bool skip)
{
    if (skip || !HasUnsavedChanges()) return S_OK;
    return AreaWork("in CParamData::Save().", [&]() -> HRESULT {
        CParameterDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        std::shared_ptr<platform::db::Recordset> set;
        if (!changed_.empty() || !deleted_.empty()) {
            const Statement patientRows = CPatientQueries::SelectByPatient(Table::PARAMETER_DATA, patientId);
            OpenRecordset(set, patientRows.sql, true, true, kServerSide, patientRows.parameters);
            set->bind(binding);
            std::size_t found = 0;
            for (; !set->eof(); set->moveNext()) {
                if (deleted_.count(row.ParamRecordID)) {
                    set->deleteCurrent();
                    ++found;
                } else if (auto edit = changed_.find(row.ParamRecordID); edit != changed_.end()) {
                    const std::int32_t key = row.ParamRecordID;
                    row = edit->second;
                    row.ParamRecordID = key;
                    set->update(binding);
                    ++found;
                }
            }
            set->unbind();
            CloseRecordset(set);
            // A reading removed by someone else since it was read cannot be edited or deleted.
            if (found != changed_.size() + deleted_.size()) {
                WriteErrorLog("E_MPT_RECORD_NOT_FOUND", "Edited or deleted reading missing in CParamData::Save().");
                return E_MPT_RECORD_NOT_FOUND;
            }
        }
        if (!added_.empty()) {
            const Statement none = NoRows();
            OpenRecordset(set, none.sql, true, true, kServerSide, none.parameters);
            set->bind(binding);
            for (const CParameterDataRs& added : added_) {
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

void CParamData::Saved(std::uint32_t patientId)
{
    patientId_ = patientId;
    added_.clear();
    changed_.clear();
    deleted_.clear();
    // Read again, so that the readings carry their keys; a failure is logged
    // and leaves the store empty, never showing what is not stored.
    const HRESULT hr = AreaWork("Error in CParamData::Saved().", [&] {
        Statement statement;
        Selection selection;
        DATE start = start_, end = end_;
        std::int32_t range = queried_ ? range_ : 0;
        if (queried_) {
            const HRESULT built = BuildQuery(range, &start, &end, sortMode_, statement, selection);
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
