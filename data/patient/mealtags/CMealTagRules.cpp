#include "CMealTagRules.h"

#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
namespace orvia = VELORVIADATALib;

namespace {

enum class MealKind { None, Before, After };

// A meal event: its kind, and for one that names its meal, the block it stands for.
struct MealEvent {
    MealKind kind = MealKind::None;
    _E_TIME_BLOCK block = orvia::TMBLK_NONE; // none for "before/after a meal"
};

MealEvent Classify(_E_EVENT event)
{
    switch (event) {
    case orvia::EVNT_BEFORE_MEAL: return {MealKind::Before, orvia::TMBLK_NONE};
    case orvia::EVNT_AFTER_MEAL: return {MealKind::After, orvia::TMBLK_NONE};
    case orvia::EVNT_BEFORE_BFAST: return {MealKind::Before, orvia::TMBLK_BEFORE_BFAST};
    case orvia::EVNT_AFTER_BFAST: return {MealKind::After, orvia::TMBLK_AFTER_BFAST};
    case orvia::EVNT_BEFORE_LUNCH: return {MealKind::Before, orvia::TMBLK_BEFORE_LUNCH};
    case orvia::EVNT_AFTER_LUNCH: return {MealKind::After, orvia::TMBLK_AFTER_LUNCH};
    case orvia::EVNT_BEFORE_DINNER: return {MealKind::Before, orvia::TMBLK_BEFORE_DINNER};
    case orvia::EVNT_AFTER_DINNER: return {MealKind::After, orvia::TMBLK_AFTER_DINNER};
    default: return {};
    }
}

// Before and after a meal contradict; so do two named meals of one kind.
bool Contradict(const MealEvent& a, const MealEvent& b)
{
    if (a.kind != b.kind) return true;
    return a.block != orvia::TMBLK_NONE && b.block != orvia::TMBLK_NONE && a.block != b.block;
}

bool IsBeforeMealBlock(_E_TIME_BLOCK block)
{
    return block == orvia::TMBLK_BEFORE_BFAST || block == orvia::TMBLK_BEFORE_LUNCH ||
           block == orvia::TMBLK_BEFORE_DINNER;
}

bool IsAfterMealBlock(_E_TIME_BLOCK block)
{
    return block == orvia::TMBLK_AFTER_BFAST || block == orvia::TMBLK_AFTER_LUNCH || block == orvia::TMBLK_AFTER_DINNER;
}

} // namespace

HRESULT CMealTagRules::SetTimeBlocks(const CTimeBlocks* timeBlocks)
{
    if (!timeBlocks) return E_MPT_INVALID_ARG;
    timeBlocks_ = timeBlocks;
    return S_OK;
}

HRESULT CMealTagRules::GetMealTag(DATE time, _E_TIME_BLOCK* pMealTag, const _E_EVENT events[c_eventSlots]) const
{
    if (!pMealTag || !events || !timeBlocks_) return E_POINTER;
    // The lookup writes its answer even when it fails; the caller's tag must stay.
    _E_TIME_BLOCK block = orvia::TMBLK_NONE;
    const HRESULT hr = timeBlocks_->GetTimeBlockForTime(time, &block);
    if (FAILED(hr)) return hr;
    *pMealTag = block;

    MealEvent meals[c_eventSlots];
    int last = -1;
    for (int slot = 0; slot < c_eventSlots; ++slot) {
        meals[slot] = Classify(events[slot]);
        if (meals[slot].kind == MealKind::None) continue;
        for (int earlier = 0; earlier < slot; ++earlier)
            if (meals[earlier].kind != MealKind::None && Contradict(meals[earlier], meals[slot])) return S_OK;
        last = slot;
    }
    if (last < 0) return S_OK;

    const MealEvent& meal = meals[last];
    if (meal.block != orvia::TMBLK_NONE) {
        *pMealTag = meal.block;
    } else if ((meal.kind == MealKind::After && IsBeforeMealBlock(block)) ||
               (meal.kind == MealKind::Before && IsAfterMealBlock(block))) {
        // The reading belongs to the block that follows the one its time gives.
        *pMealTag = static_cast<_E_TIME_BLOCK>(block + 1);
    }
    return S_OK;
}

} // namespace MetaPatient
