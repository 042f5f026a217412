/*
 * Sorts measurable readings into four levels relative to the target. The modifier first narrows
 * the readings by meal, time block or workday, then BlockIndex compares the value with the limits
 * that Initialize stored.
 */
#include "VelReport/CDataBlockTargetRange.h"

#include "VelReport/CDaysOfWeek.h"
#include "VelReport/CTargetRange.h"
#include "VelReport/CTimeBlocks.h"

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;

std::int32_t CDataBlockTargetRange::Initialize(E_TARGET_RANGE_COMPARE_MODIFIERS modifier, S_RAW_DATA* data,
                                               _S_TARGET_INFO target, _S_WORKDAYS workdays)
{
    modifier_ = modifier;
    low_ = target.dLowLevel;
    high_ = target.dHighLevel;
    hypo_ = target.dHypoLevel;
    workdays_ = workdays;
    return CDataBlock::Initialize(data);
}

bool CDataBlockTargetRange::Takes(const _S_REPORT_DATA& record) const
{
    switch (modifier_) {
    case TRC_ALL: return true;
    case TRC_BEFORE_MEALS: return CTimeBlocks::BeforeAndAfterMeals(record.eMealTag) == BA_BEFORE_MEALS;
    case TRC_AFTER_MEALS: return CTimeBlocks::BeforeAndAfterMeals(record.eMealTag) == BA_AFTER_MEALS;
    case TRC_BEFORE_BFAST:
    case TRC_AFTER_BFAST:
    case TRC_BEFORE_LUNCH:
    case TRC_AFTER_LUNCH:
    case TRC_BEFORE_DINNER:
    case TRC_AFTER_DINNER:
    case TRC_EVENING:
    // Relies on both enumerations listing these time blocks in the same order, so the distance
    // from TRC_BEFORE_BFAST is also the distance from TMBLK_BEFORE_BFAST. A value added to only
    // one of them would shift the match.
    case TRC_NIGHT: return record.eMealTag == modifier_ - TRC_BEFORE_BFAST + TMBLK_BEFORE_BFAST;
    case TRC_WORKDAYS: return CDaysOfWeek::IsWorkDay(record.dtDateTime, workdays_) != 0;
    case TRC_NON_WORKDAYS: return CDaysOfWeek::IsWorkDay(record.dtDateTime, workdays_) == 0;
    default: return false;
    }
}

bool CDataBlockTargetRange::AcceptPoint(const _S_REPORT_DATA& record) const { return InRange(record) && Takes(record); }

// Tested from the top down, each step relying on the ones before. With a target of 4 to 8 and a
// hypo level of 3.5, both 8 and 4 are within, 3.7 is below target and 3.4 is below hypo.
int CDataBlockTargetRange::BlockIndex(const _S_REPORT_DATA& record) const
{
    const double v = record.dValue;
    if (v > high_) return CTargetRange::ABOVE_TARGET;
    if (v >= low_) return CTargetRange::WITHIN_TARGET;
    if (v >= hypo_) return CTargetRange::BELOW_TARGET;
    return CTargetRange::BELOW_HYPO;
}
