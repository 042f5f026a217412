#pragma once
// The meal tag of a reading that came without one: the patient's time block
// of its time of day, corrected by the meal events the reading carries. Each
// diary store owns one; it reads the patient's time blocks, which it does not own.
#include "CTimeBlocks.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CMealTagRules {
public:
    static constexpr int c_eventSlots = 4;

    virtual ~CMealTagRules() = default;

    // Takes the patient's time blocks; E_MPT_INVALID_ARG for null, keeping
    // the blocks held before.
    HRESULT SetTimeBlocks(const CTimeBlocks* timeBlocks);

    // Sets *pMealTag from the block `time` falls in and the reading's four
    // event slots. A failed block lookup is answered with its code and
    // leaves *pMealTag as it was; so does E_POINTER when no time blocks
    // were set.
    HRESULT GetMealTag(DATE time, VELMETAPATIENTLib::_E_TIME_BLOCK* pMealTag,
                       const VELMETAPATIENTLib::_E_EVENT events[c_eventSlots]) const;

private:
    const CTimeBlocks* timeBlocks_ = nullptr;
};

} // namespace MetaPatient
