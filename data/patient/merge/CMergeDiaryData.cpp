#include "CMergeDiaryData.h"

#include <cmath>

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

CMergeDiaryData::CMergeDiaryData(platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins)
    : insulins_(std::move(insulins))
{
}

CMergeDiaryData::~CMergeDiaryData() = default;

std::int32_t CMergeDiaryData::Converted(std::int32_t insulin)
{
    auto converted = static_cast<VELORVIADATALib::_E_INSULIN>(insulin);
    if (insulins_) insulins_->ConvertOldInsulin(&converted);
    return converted;
}

bool CMergeDiaryData::IsSameReading(const _S_DIARY_DATA& record, const CDiaryDataRs& row) const
{
    if (record.eMeterRange != row.MeterRange) return false;
    // Readings below or above the meter's range carry no comparable value.
    if (row.MeterRange == VELORVIADATALib::MTRANGE_LOW_RANGE || row.MeterRange == VELORVIADATALib::MTRANGE_HIGH_RANGE)
        return true;
    return Near(record.bGValue, row.BgValue, c_bgTolerance);
}

bool CMergeDiaryData::HasSameDetails(const _S_DIARY_DATA& record, const CDiaryDataRs& row)
{
    if (!fromFile_ && record.eMealTag != row.MealTag) return false;
    for (int i = 0; i < c_comparedDoses; ++i) {
        const _S_INS_DOSE& dose = record.insDoses[i];
        if (!Near(dose.dDose, row.Dose[i], c_doseTolerance)) return false;
        // A slot without a dose on either side has no insulin to compare:
        // the staging gives an empty slot the patient's insulin, which the
        // stored row may never have had.
        const bool dosed = dose.dDose != 0.0 || row.Dose[i] != 0.0;
        if (dosed && Converted(dose.eInsulin) != Converted(row.Insulin[i])) return false;
    }
    for (int i = 0; i < CDiaryDataRs::c_events; ++i)
        if (record.eEvents[i] != row.Event[i]) return false;
    return SameCarbs(record.dCarbValue, row.CarbValue) && record.eExercise == row.Exercise &&
           record.nExerMinutes == row.ExerMinutes && record.eControl == row.Control &&
           record.dwMeterFlags == row.MeterFlags;
}

void CMergeDiaryData::KeepOnOverwrite(_S_DIARY_DATA& record, const CDiaryDataRs& row) const
{
    if (!fromFile_) return;
    record.eMealTag = static_cast<VELORVIADATALib::_E_TIME_BLOCK>(row.MealTag);
    record.insDoses[c_comparedDoses] = {static_cast<VELORVIADATALib::_E_INSULIN>(row.Insulin[c_comparedDoses]),
                                        row.Dose[c_comparedDoses]};
}

bool CMergeDiaryData::SameCarbs(double arriving, double stored)
{
    // An exchange file holds whole grams with the fraction dropped: a stored
    // value comes back from its own export as that whole number.
    return Near(arriving, stored, c_carbTolerance) || arriving == std::trunc(stored);
}

bool CMergeDiaryData::IsSameMeas(const _S_DIARY_DATA& record, const CDiaryDataRs& row)
{
    return IsSameReading(record, row) && HasSameDetails(record, row);
}

bool CMergeDiaryData::IsUnchangedEdit(const _S_DIARY_DATA& record, const CDiaryDataRs& row)
{
    if (!IsSameMeas(record, row)) return false;
    for (int i = 0; i < c_comparedDoses; ++i)
        if (Converted(record.insDoses[i].eInsulin) != Converted(row.Insulin[i])) return false;
    return true;
}

bool CMergeDiaryData::IsConflictingMeas(const CDiaryDataRs& row, const _S_DIARY_DATA& record)
{
    // A record without a reading (insulin or carbohydrates only) never overlaps.
    if (row.BgValue == 0.0 || record.bGValue == 0.0) return false;
    return IsSameReading(record, row) && !HasSameDetails(record, row);
}

} // namespace MetaPatient
