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
    if (record.eMealTag != row.MealTag) return false;
    for (int i = 0; i < c_comparedDoses; ++i)
        if (Converted(record.insDoses[i].eInsulin) != Converted(row.Insulin[i]) ||
            !Near(record.insDoses[i].dDose, row.Dose[i], c_doseTolerance))
            return false;
    for (int i = 0; i < CDiaryDataRs::c_events; ++i)
        if (record.eEvents[i] != row.Event[i]) return false;
    return SameCarbs(record.dCarbValue, row.CarbValue) && record.eExercise == row.Exercise &&
           record.nExerMinutes == row.ExerMinutes && record.eControl == row.Control &&
           record.dwMeterFlags == row.MeterFlags;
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

bool CMergeDiaryData::IsConflictingMeas(const CDiaryDataRs& row, const _S_DIARY_DATA& record)
{
    // A record without a reading (insulin or carbohydrates only) never overlaps.
    if (row.BgValue == 0.0 || record.bGValue == 0.0) return false;
    return IsSameReading(record, row) && !HasSameDetails(record, row);
}

} // namespace MetaPatient
