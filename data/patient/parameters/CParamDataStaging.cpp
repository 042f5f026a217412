// The parameter store's staging operations: the readings of a meter
// download or an import, staged in the main set, corrected, counted and
// merged into the patient's stored readings.
#include "CParamData.h"

#include "AreaWork.h"
#include "ParamValueRounding.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

namespace {

// Meter flags of a reading without a valid date and time.
constexpr std::uint32_t c_noValidTime = 0x04 | 0x40;

} // namespace

// Prepares and stages the records one by one, changing the caller's array in place. Category and
// meter range are not validated here, and no free second or duplicate is looked for.
HRESULT CParamData::PutRecords(_S_PARAM_DATA* records, std::int16_t count)
{
    // A null array is accepted with a count of 0, which stages nothing and answers S_OK.
    if (!records && count > 0) return E_POINTER;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    return AreaWork("Error in CParamData::PutRecords().", [&]() -> HRESULT {
        if (count > 1) mainSet_->setCacheSize(count);
        for (std::int16_t i = 0; i < count; ++i) {
            _S_PARAM_DATA& record = records[i];
            // Written back before the check, so the record that stops the call is left with
            // DAY_UNKNOWN.
            record.eDayOfWeek = GetDayOfWeek(record.dtDateTime);
            if (record.eDayOfWeek == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
            record.dValue = RoundParamValue(record.eMeasCategory, record.dValue);
            CParameterDataRs row;
            row.From(record, patientId_);
            StageRow(row);
        }
        return S_OK;
    });
}

// Unlike UpdateRecord, this may change the date and time, and it does not ask the merge rules
// about duplicates.
HRESULT CParamData::UpdateMeterRecord(std::uint32_t nRecordIndex, _S_PARAM_DATA* pMeas)
{
    if (!pMeas) return E_POINTER;
    _S_PARAM_DATA_VALIDATION valid{};
    if (FAILED(ValidateMeas(pMeas, &valid, true))) return E_MPT_INVALID_DATA;
    const _E_DAY_OF_WEEK day = GetDayOfWeek(pMeas->dtDateTime);
    if (day == DAY_UNKNOWN) return E_MPT_INVALID_DATA;
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    return AreaWork("Error in CParamData::UpdateMeterRecord().", [&]() -> HRESULT {
        if (!MoveToRecord(static_cast<long>(nRecordIndex))) return E_MPT_INVALID_ARG;
        // Copied so that the key and the patient of the staged row carry over into the edited one.
        const CParameterDataRs stored = mainRow_;
        pMeas->eDayOfWeek = day;
        // Clears just these two bits: flags 0x45 become 0x01.
        pMeas->dwMeterFlags &= ~c_noValidTime; // the reading now has a valid date and time
        CParameterDataRs edited = stored;
        edited.From(*pMeas, stored.InternalPatientID);
        ReplaceStagedRow(nRecordIndex, edited);
        return S_OK;
    });
}

// A reading with a usable time still counts as invalid while either flag is set; UpdateMeterRecord
// clears both and so moves it to the valid count.
HRESULT CParamData::GetRecordStats(std::int32_t* valid, std::int32_t* invalid)
{
    if (!valid || !invalid) return E_MPT_INVALID_ARG;
    return CountStaged(
        valid, invalid,
        [](const CParameterDataRs& row) { return !HasTime(row.DateTime) || (row.MeterFlags & c_noValidTime) != 0; },
        "Error in CParamData::GetRecordStats().");
}

// Asks the merge rules' own date check and skip mark instead of the flag test in GetRecordStats,
// so the two invalid counts need not agree.
HRESULT CParamData::CountLeftOut(std::int32_t* count)
{
    if (!count) return E_POINTER;
    // CountStaged fills two counts; this one is dropped.
    std::int32_t merged = 0;
    return CountStaged(
        &merged, count,
        [](const CParameterDataRs& row) {
            return !CMergeRules::IsValidMeasDate(row.DateTime) || CMergeParamData::Skipped(row);
        },
        "Error in CParamData::CountLeftOut().");
}

HRESULT CParamData::MergeRecordset(_E_MERGE decision, std::int32_t* recsPerMinuteExceeded)
{
    // The member pointer makes the shared merge routine call the merge for parameter readings.
    return MergeStaged(decision, recsPerMinuteExceeded, &IMerge::MergeParamDataRs,
                       "Error in CParamData::MergeRecordset().",
                       "Unable to create CoMergeRules object in CParamData::MergeRecordset().");
}

HRESULT CParamData::GetCurrentRecordsetClone(std::shared_ptr<platform::db::Recordset>& rs)
{
    return StagedClone(rs, "Error in CParamData::GetCurrentRecordsetClone().");
}

HRESULT CParamData::ClearAllData() { return ClearStaging("Error in CParamData::ClearAllData()."); }

} // namespace MetaPatient
