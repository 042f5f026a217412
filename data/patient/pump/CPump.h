#pragma once
// The patient's pump status and basal profiles (IPump).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPump : public CPendingArea {
public:
    HRESULT Initialize(std::uint32_t patientId) { return Load(patientId); }
    HRESULT GetActiveProfileNumber(std::int16_t*) { return kNotBuilt; }
    HRESULT GetAllBasalProfiles(_S_BASAL_PROFILE**, std::int16_t*) { return kNotBuilt; }
    HRESULT GetPumpStatus(std::int32_t*) { return kNotBuilt; }
    HRESULT PutActiveProfileNumber(std::int16_t) { return kNotBuilt; }
    HRESULT PutBasalProfiles(_S_BASAL_PROFILE*, std::int16_t) { return kNotBuilt; }
    HRESULT PutPumpStatus(std::int32_t) { return kNotBuilt; }
    HRESULT ValidateBasalProfiles(_S_BASAL_PROFILE*, _S_BASAL_PROFILE_VALIDATION*, std::int16_t) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_BASAL_PROFILE_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
