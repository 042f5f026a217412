// The diary store's staging operations: the records of a meter download or
// an import, staged in the main set, corrected, counted and merged into the
// patient's stored rows.
#include "CDiaryData.h"

#include "AreaWork.h"
#include "ParamValueRounding.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

namespace {

// Meter flags of a reading without a valid date and time.
constexpr std::uint32_t c_noValidTime = 0x04 | 0x40;
// Stand-ins for a reading below or above the meter's range that came without a value.
constexpr double c_belowRangeMgdl = 9.0;
constexpr double c_aboveRangeMgdl = 1023.0;
// A dose above this is a dose.
constexpr double c_noDose = 0.0001;

// Puts `event` into the first slot that is empty or holds it already, and
// clears any later slot holding it, so that it appears once.
void AddEvent(_S_DIARY_DATA& record, _E_EVENT event)
{
    auto& events = record.eEvents;
    for (int i = 0; i < CDiaryDataRs::c_events; ++i) {
        if (events[i] != 0 && events[i] != event) continue;
        events[i] = event;
        for (int j = i + 1; j < CDiaryDataRs::c_events; ++j)
            if (events[j] == event) events[j] = static_cast<_E_EVENT>(0);
        return;
    }
}

} // namespace

void CDiaryData::Stage(_S_DIARY_DATA& record, const std::array<VELORVIADATALib::_E_INSULIN, 3>& listed) const
{
    if (record.eDayOfWeek == DAY_UNKNOWN) record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
    // A staged record's meal tag carries the meter's meal marker.
    const int marker = record.eMealTag;
    record.eMealTag = static_cast<_E_TIME_BLOCK>(0);
    if (marker == 1) AddEvent(record, VELORVIADATALib::EVNT_BEFORE_MEAL);
    if (marker == 2) AddEvent(record, VELORVIADATALib::EVNT_AFTER_MEAL);
    // Without the rules' answer the meal tag stays 0.
    if (record.dtDateTime > 0.0) (void)mealTags_.GetMealTag(record.dtDateTime, &record.eMealTag, record.eEvents);
    SortEvents(record);

    if (record.bGValue <= 0.0 && record.eMeterRange == VELORVIADATALib::MTRANGE_LOW_RANGE)
        record.bGValue = c_belowRangeMgdl;
    if (record.bGValue <= 0.0 && record.eMeterRange == VELORVIADATALib::MTRANGE_HIGH_RANGE)
        record.bGValue = c_aboveRangeMgdl;
    if (record.bGValue <= 0.0) {
        record.bGValue = 0.0;
        record.eMeterRange = VELORVIADATALib::MTRANGE_NO_MEAS;
    } else {
        record.bGValue = RoundDecimal(record.bGValue, 0);
    }

    for (int slot = 0; slot < CDiaryDataRs::c_doses; ++slot) {
        _S_INS_DOSE& dose = record.insDoses[slot];
        dose.dDose = RoundDecimal(dose.dDose, 1);
        if (dose.eInsulin != VELORVIADATALib::INSULIN_NONE) continue;
        if (dose.dDose > c_noDose)
            dose.eInsulin = static_cast<VELORVIADATALib::_E_INSULIN>(VELORVIADATALib::INSULIN_UNK_ONE + slot);
        else if (slot < static_cast<int>(listed.size()))
            dose.eInsulin = listed[static_cast<std::size_t>(slot)];
    }
}

HRESULT CDiaryData::PutRecords(_S_DIARY_DATA* records, std::int16_t count)
{
    if (!records && count > 0) return E_POINTER;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    // The patient's insulin list, read once for the whole call.
    std::array<VELORVIADATALib::_E_INSULIN, 3> listed{};
    if (insulinList_ && count > 0) {
        if (const HRESULT hr = insulinList_(listed); FAILED(hr)) return hr;
    }
    return AreaWork("Unable to add new record(s) in CDiaryData::PutRecords()", [&] {
        if (count > 1) mainSet_->setCacheSize(count);
        for (std::int16_t i = 0; i < count; ++i) {
            Stage(records[i], listed);
            CDiaryDataRs row;
            row.From(records[i], patientId_);
            StageRow(row);
        }
        return S_OK;
    });
}

HRESULT CDiaryData::UpdateMeterRecord(std::uint32_t nRecordIndex, _S_DIARY_DATA* pMeas)
{
    if (!pMeas) return E_POINTER;
    _S_DIARY_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeas, &valid, true, false))) return E_MPT_INVALID_DATA;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    return AreaWork("in CDiaryData::UpdateMeterRecord()", [&]() -> HRESULT {
        if (!MoveToRecord(static_cast<long>(nRecordIndex))) return E_MPT_INVALID_ARG;
        const CDiaryDataRs stored = mainRow_;
        _S_DIARY_DATA record = *pMeas;
        record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
        if (record.eMealTag == 0 && record.dtDateTime != 0.0) {
            const HRESULT hr = mealTags_.GetMealTag(record.dtDateTime, &record.eMealTag, record.eEvents);
            if (FAILED(hr)) return hr;
        }
        record.dwMeterFlags &= ~c_noValidTime; // the record now has a valid date and time
        SortEvents(record);
        CDiaryDataRs edited = stored;
        edited.From(record, stored.InternalPatientID);
        ReplaceStagedRow(nRecordIndex, edited);
        *pMeas = record;
        return S_OK;
    });
}

HRESULT CDiaryData::GetRecordStats(std::int32_t* valid, std::int32_t* invalid)
{
    if (!valid || !invalid) return E_POINTER;
    return CountStaged(
        valid, invalid,
        [](const CDiaryDataRs& row) { return !HasTime(row.DateTime) || (row.MeterFlags & c_noValidTime) != 0; },
        " in CDiaryData::GetRecordStats()");
}

HRESULT CDiaryData::CountLeftOut(std::int32_t* count)
{
    if (!count) return E_POINTER;
    std::int32_t merged = 0;
    return CountStaged(
        &merged, count,
        [](const CDiaryDataRs& row) { return !CMergeRules::IsValidMeasDate(row.DateTime) || CMergeDiaryData::Skipped(row); },
        " in CDiaryData::CountLeftOut()");
}

HRESULT CDiaryData::MergeRecordset(_E_MERGE decision, std::int32_t* recsPerMinuteExceeded)
{
    return MergeStaged(
        decision, recsPerMinuteExceeded, fromFile_ ? &IMerge::MergeImportedDiaryDataRs : &IMerge::MergeDiaryDataRs,
        " in CDiaryData::MergeRecordset()", "Unable to create CoMergeRules object in CDiaryData::MergeRecordset().");
}

HRESULT CDiaryData::GetCurrentRecordsetClone(std::shared_ptr<platform::db::Recordset>& rs)
{
    return StagedClone(rs, " in CDiaryData::GetCurrentRecordsetClone()");
}

HRESULT CDiaryData::ClearAllData() { return ClearStaging(" in CDiaryData::ClearAllData()"); }

} // namespace MetaPatient
