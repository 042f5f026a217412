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
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::pump_data;

namespace {

constexpr std::int32_t c_rangeAll = VELORVIADATALib::DATERANGE_ALL;
// Amounts are kept to their tenth: two closer than half a tenth are equal.
constexpr double c_halfTenth = 0.05 + 1e-9;

// A query of no rows with the table's columns (a stray row without a
// patient must not show in a new patient's store).
Statement NoRows()
{
    Statement none = CPatientQueries::SelectByPatient(Table::PUMP_DATA, 0);
    none.sql += " AND 0";
    return none;
}

// The main set's order: by date and time, or as stored (by key).
void AppendOrder(Statement& statement, int sortMode)
{
    statement.sql += sortMode == CCommonMeas::kSortAscending    ? " ORDER BY DateTime ASC, PumpDataID"
                     : sortMode == CCommonMeas::kSortDescending ? " ORDER BY DateTime DESC, PumpDataID"
                                                                : " ORDER BY PumpDataID";
}

_E_VALIDATION Number(double value, const criteria::Numeric& d)
{
    return static_cast<_E_VALIDATION>(
        validation::CheckNumber(value, d.bApplicable != 0, d.dMinValue, d.dMaxValue, d.dDefaultValue));
}

_E_VALIDATION Time(DATE value, const criteria::DateTime& d)
{
    return static_cast<_E_VALIDATION>(validation::CheckDateTime(value, d.bApplicable != 0, d.bHasDate != 0));
}

// A record's time: not 0.0 (none given) and a calendar date.
bool HasTime(DATE date) { return date != 0.0 && CCommonMeas::GetDayOfWeek(date) != DAY_UNKNOWN; }

} // namespace

CPumpData::CPumpData(int mainCursor, int spanningCursor) : mainCursor_(mainCursor), spanningCursor_(spanningCursor) {}

CPumpData::~CPumpData() = default;

bool CPumpData::Selection::Holds(const CPumpDataRs& row) const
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

HRESULT CPumpData::Initialize(std::uint32_t patientId, CWorkdays* workdays, int sortMode)
{
    patientId_ = patientId;
    workdays_ = workdays;
    sortMode_ = sortMode;
    return ClearAllData();
}

HRESULT CPumpData::ClearAllData()
{
    queried_ = false;
    added_.clear();
    changed_.clear();
    deleted_.clear();
    return AreaWork("Error in CPumpData::ClearAllData().", [&] {
        OpenEmpty();
        return S_OK;
    });
}

void CPumpData::OpenEmpty()
{
    // No rows until the first query.
    Statement empty = NoRows();
    AppendOrder(empty, sortMode_);
    OpenMain(empty, Selection{}, sortMode_);
}

void CPumpData::OpenMain(const Statement& statement, const Selection& selection, int sortMode)
{
    OpenMainRecordset(statement, true, kClientSide, mainRow_.Binding());
    platform::db::Recordset& set = *mainSet_;
    if (!changed_.empty() || !deleted_.empty()) {
        for (set.moveFirst(); !set.eof(); set.moveNext()) {
            const std::int32_t key = mainRow_.PumpDataID;
            if (deleted_.count(key)) {
                set.deleteCurrent();
            } else if (auto edit = changed_.find(key); edit != changed_.end()) {
                mainRow_ = edit->second;
                set.update(mainBinding_);
            }
        }
    }
    for (const CPumpDataRs& row : added_) {
        if (!selection.Holds(row)) continue;
        mainRow_ = row;
        set.addNew(mainBinding_);
    }
    SetSortOrder(sortMode, set);
    set.setCacheSize(set.recordCount() + 1);
    if (set.recordCount() > 0) set.moveFirst();
}

HRESULT CPumpData::BuildQuery(std::int32_t range, DATE* start, DATE* end, int sortMode, Statement& statement,
                              Selection& selection)
{
    HRESULT hr =
        CPatientQueries::BuildMeasQuery(statement, patientId_, Table::PUMP_DATA, range, start, end, workdays_);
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

HRESULT CPumpData::GetPumpRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate, IUnknown** ppRs)
{
    if (!pdtStartDate || !pdtEndDate || !ppRs) return E_POINTER;
    *ppRs = nullptr;
    std::shared_ptr<platform::db::Recordset> clone;
    HRESULT hr = GetPumpRecordset(eDateRange, pdtStartDate, pdtEndDate, clone, kSortNone);
    if (FAILED(hr)) return hr;
    platform::db::IDbRecordset* object = nullptr;
    if (FAILED(hr = platform::db::createRecordsetObject(std::move(clone), &object))) return hr;
    *ppRs = object;
    return S_OK;
}

HRESULT CPumpData::GetPumpRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                    std::shared_ptr<platform::db::Recordset>& rs, int sortMode)
{
    if (!pdtStartDate || !pdtEndDate) return E_POINTER;
    Statement statement;
    Selection selection;
    const HRESULT hr = BuildQuery(eDateRange, pdtStartDate, pdtEndDate, sortMode, statement, selection);
    if (FAILED(hr)) return hr;
    const HRESULT result = AreaWork("Error in CPumpData::GetPumpRecordset().", [&]() -> HRESULT {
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

HRESULT CPumpData::ValidateMeas(const _S_PUMP_DATA* pMeas, _S_PUMP_DATA_VALIDATION* pValid) const
{
    if (!pMeas || !pValid) return E_POINTER;
    _S_PUMP_DATA_VALIDATION v{};
    v.dtDateTime = Time(pMeas->dtDateTime, rule::DateTime_);
    v.ePumpData = Number(pMeas->ePumpData, rule::PumpData);
    v.eDayOfWeek = Number(pMeas->eDayOfWeek, rule::DayOfWeek);
    v.eInsulin = Number(pMeas->eInsulin, rule::Insulin);
    v.dDose = Number(pMeas->dDose, rule::Dose);
    v.dFlowRate = Number(pMeas->dFlowRate, rule::FlowRate);
    v.dtDuration = Time(pMeas->dtDuration, rule::Duration);
    *pValid = v;
    for (_E_VALIDATION field :
         {v.dtDateTime, v.ePumpData, v.eDayOfWeek, v.eInsulin, v.dDose, v.dFlowRate, v.dtDuration})
        if (field != static_cast<_E_VALIDATION>(validation::kValid)) return E_MPT_INVALID_DATA;
    return S_OK;
}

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

bool CPumpData::IsSameMeas(const _S_PUMP_DATA& record, const CPumpDataRs& row)
{
    return record.ePumpData == row.PumpDataType && record.eInsulin == row.Insulin &&
           std::fabs(record.dDose - row.Dose) <= c_halfTenth && std::fabs(record.dFlowRate - row.FlowRate) <= c_halfTenth &&
           std::fabs(record.dtDuration - row.Duration) < c_halfSecond;
}

HRESULT CPumpData::MinuteRows(DATE when, std::vector<CPumpDataRs>& rows)
{
    DATE start = 0, end = 0;
    GetMinuteRange(when, &start, &end);
    rows.clear();
    if (patientId_ != 0) { // a patient not stored yet has no stored records
        Statement statement;
        const HRESULT hr = CPatientQueries::BuildMeasQuery(statement, patientId_, Table::PUMP_DATA,
                                                           VELORVIADATALib::DATERANGE_EXACT, &start, &end, nullptr);
        if (FAILED(hr)) return hr;
        std::shared_ptr<platform::db::Recordset> set;
        OpenRecordset(set, statement.sql, true, false, kClientSideOptimistic, statement.parameters);
        CPumpDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (; !set->eof(); set->moveNext()) {
            if (deleted_.count(row.PumpDataID)) continue;
            const auto edit = changed_.find(row.PumpDataID);
            rows.push_back(edit != changed_.end() ? edit->second : row);
        }
        set->unbind();
        CloseRecordset(set);
    }
    for (const CPumpDataRs& row : added_)
        if (row.DateTime > start - c_halfSecond && row.DateTime < end + c_halfSecond) rows.push_back(row);
    return S_OK;
}

HRESULT CPumpData::PutRecord(_S_PUMP_DATA& record, bool& full)
{
    full = false;
    // A record without a time is kept as it came, to be given one later.
    if (record.dtDateTime != 0.0) {
        std::vector<CPumpDataRs> minute;
        const HRESULT hr = MinuteRows(record.dtDateTime, minute);
        if (FAILED(hr)) return hr;
        bool taken[60] = {};
        for (const CPumpDataRs& row : minute) {
            if (IsSameMeas(record, row)) return S_FALSE; // stored already
            taken[SecondOfMinute(row.DateTime)] = true;
        }
        const bool* free = std::find(std::begin(taken), std::end(taken), false);
        if (free == std::end(taken)) {
            full = true;
            return S_FALSE;
        }
        record.dtDateTime = AtSecond(record.dtDateTime, static_cast<int>(free - std::begin(taken)));
    }
    mainRow_ = CPumpDataRs{};
    mainRow_.From(record, patientId_);
    const CPumpDataRs added = mainRow_;
    mainSet_->addNew(mainBinding_);
    added_.push_back(added);
    return S_OK;
}

HRESULT CPumpData::PutRecords(_S_PUMP_DATA* records, std::int16_t count, std::int32_t* recsPerMinuteExceeded)
{
    if (recsPerMinuteExceeded) *recsPerMinuteExceeded = 0;
    if (!records) return E_POINTER;
    if (count < 0) return E_MPT_INVALID_ARG;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    return AreaWork("Error in CPumpData::PutRecords().", [&]() -> HRESULT {
        if (count > 1) mainSet_->setCacheSize(mainSet_->recordCount() + count);
        for (std::int16_t i = 0; i < count; ++i) {
            _S_PUMP_DATA record = records[i];
            record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
            _S_PUMP_DATA_VALIDATION valid{};
            if (record.eDayOfWeek == DAY_UNKNOWN || FAILED(ValidateMeas(&record, &valid))) return E_MPT_INVALID_DATA;
            bool full = false;
            if (const HRESULT hr = PutRecord(record, full); FAILED(hr)) return hr;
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
        if (!MoveToRecord(static_cast<long>(nRecordIndex))) return E_MPT_INVALID_ARG;
        const CPumpDataRs stored = mainRow_;
        // The record's time is what ties the index to the caller's record.
        if (stored.DateTime != pMeasData->dtDateTime && stored.DateTime != 0.0) {
            WriteErrorLog("0xCFCF0008", "Indexed data mismatch in CPumpData::UpdateRecord()");
            return E_MPT_RECORD_MISMATCH;
        }
        _S_PUMP_DATA record = *pMeasData;
        record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
        if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
        if (record.dtDateTime != 0.0) {
            std::vector<CPumpDataRs> minute;
            if (const HRESULT hr = MinuteRows(record.dtDateTime, minute); FAILED(hr)) return hr;
            for (const CPumpDataRs& row : minute)
                if (IsSameMeas(record, row)) return E_MPT_DUPLICATE_MEAS;
        } else if (IsSameMeas(record, stored)) {
            return E_MPT_DUPLICATE_MEAS;
        }

        MoveToRecord(static_cast<long>(nRecordIndex));
        mainRow_.From(record, stored.InternalPatientID);
        const CPumpDataRs edited = mainRow_;
        mainSet_->update(mainBinding_);
        if (stored.PumpDataID != 0) {
            changed_[stored.PumpDataID] = edited;
        } else if (auto it = std::find(added_.begin(), added_.end(), stored); it != added_.end()) {
            *it = edited;
        }
        *pMeasData = record;
        return S_OK;
    });
}

void CPumpData::NoteDeletion()
{
    if (mainRow_.PumpDataID != 0) {
        changed_.erase(mainRow_.PumpDataID);
        deleted_.insert(mainRow_.PumpDataID);
        return;
    }
    // Equal unsaved records are alike: dropping any one of them is the same.
    if (auto it = std::find(added_.begin(), added_.end(), mainRow_); it != added_.end()) added_.erase(it);
}

HRESULT CPumpData::GetRecordStats(std::int32_t* valid, std::int32_t* invalid)
{
    if (!valid || !invalid) return E_POINTER;
    *valid = *invalid = 0;
    if (!mainSet_ || !mainSet_->isOpen()) return S_OK;
    return AreaWork("Error in CPumpData::GetRecordStats().", [&]() -> HRESULT {
        for (mainSet_->moveFirst(); !mainSet_->eof(); mainSet_->moveNext())
            ++*(HasTime(mainRow_.DateTime) ? valid : invalid);
        return S_OK;
    });
}

HRESULT CPumpData::GetCurrentRecordsetClone(std::shared_ptr<platform::db::Recordset>& rs)
{
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    return AreaWork("Error in CPumpData::GetCurrentRecordsetClone().", [&] {
        rs = mainSet_->clone(platform::db::LockType::ReadOnly);
        SetSortOrder(sortMode_, *rs);
        if (rs->recordCount() > 0) rs->moveFirst();
        return S_OK;
    });
}

HRESULT CPumpData::GetSpanningDateTimeRange(DATE* first, DATE* last)
{
    if (!first || !last) return E_POINTER;
    *first = *last = 0.0;
    if (!mainSet_ || !mainSet_->isOpen()) return S_OK;
    return AreaWork("Error in CPumpData::GetSpanningDateTimeRange().", [&] {
        bool any = false;
        DATE earliest = 0, latest = 0;
        for (mainSet_->moveFirst(); !mainSet_->eof(); mainSet_->moveNext()) {
            const DATE when = mainRow_.DateTime;
            if (!HasTime(when)) continue;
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

HRESULT CPumpData::Save(std::uint32_t patientId, bool skip)
{
    if (skip || !HasUnsavedChanges()) return S_OK;
    return AreaWork("in CPumpData::Save().", [&]() -> HRESULT {
        CPumpDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        std::shared_ptr<platform::db::Recordset> set;
        if (!changed_.empty() || !deleted_.empty()) {
            const Statement patientRows = CPatientQueries::SelectByPatient(Table::PUMP_DATA, patientId);
            OpenRecordset(set, patientRows.sql, true, true, kServerSide, patientRows.parameters);
            set->bind(binding);
            std::size_t found = 0;
            for (; !set->eof(); set->moveNext()) {
                if (deleted_.count(row.PumpDataID)) {
                    set->deleteCurrent();
                    ++found;
                } else if (auto edit = changed_.find(row.PumpDataID); edit != changed_.end()) {
                    const std::int32_t key = row.PumpDataID;
                    row = edit->second;
                    row.PumpDataID = key;
                    set->update(binding);
                    ++found;
                }
            }
            set->unbind();
            CloseRecordset(set);
            // A record removed by someone else since it was read cannot be edited or deleted.
            if (found != changed_.size() + deleted_.size()) {
                WriteErrorLog("E_MPT_RECORD_NOT_FOUND", "Edited or deleted record missing in CPumpData::Save().");
                return E_MPT_RECORD_NOT_FOUND;
            }
        }
        if (!added_.empty()) {
            const Statement none = NoRows();
            OpenRecordset(set, none.sql, true, true, kServerSide, none.parameters);
            set->bind(binding);
            for (const CPumpDataRs& added : added_) {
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

void CPumpData::Saved(std::uint32_t patientId)
{
    patientId_ = patientId;
    added_.clear();
    changed_.clear();
    deleted_.clear();
    // Read again, so that the records carry their keys; a failure is logged
    // and leaves the store empty, never showing what is not stored.
    const HRESULT hr = AreaWork("Error in CPumpData::Saved().", [&] {
        if (!queried_) {
            OpenEmpty();
            return S_OK;
        }
        Statement statement;
        Selection selection;
        DATE start = start_, end = end_;
        const HRESULT built = BuildQuery(range_, &start, &end, sortMode_, statement, selection);
        if (FAILED(built)) return built;
        OpenMain(statement, selection, sortMode_);
        return S_OK;
    });
    if (FAILED(hr)) CloseMainRecordset();
}

} // namespace MetaPatient
