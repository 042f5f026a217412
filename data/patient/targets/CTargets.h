#pragma once
// The patient's goals and targets (IPersonalGoals).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CTargets : public CPendingArea {
public:
    HRESULT GetAllTargets(_S_TARGET_INFO**, std::int16_t*) { return kNotBuilt; }
    HRESULT GetTarget(_S_TARGET_INFO*) { return kNotBuilt; }
    HRESULT PutTarget(_S_TARGET_INFO*) { return kNotBuilt; }
    HRESULT PutTargets(_S_TARGET_INFO*, std::int16_t) { return kNotBuilt; }
    HRESULT ValidateTargets(_S_TARGET_INFO*, _S_TARGET_INFO_VALIDATION*, std::int16_t) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_E_MEAS_PARAM, _S_TARGET_INFO_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
