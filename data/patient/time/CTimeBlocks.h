#pragma once
// The patient's eight time blocks (ITimeBlocks); the stores tag meals by them.
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CTimeBlocks : public CPendingArea {
public:
    HRESULT GetTimeBlocks(_S_TIME_BLOCK**, std::int16_t*) { return kNotBuilt; }
    HRESULT PutTimeBlocks(_S_TIME_BLOCK*, std::int16_t) { return kNotBuilt; }
    HRESULT ValidateTimeBlocks(_S_TIME_BLOCK*, _S_TIME_BLOCK_VALIDATION*, std::int16_t) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_TIME_BLOCK_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
