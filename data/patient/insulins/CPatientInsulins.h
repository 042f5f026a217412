#pragma once
// The patient's insulins (IPatientInsulins).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPatientInsulins : public CPendingArea {
public:
    HRESULT GetInsulinsInfo(std::int32_t*, _S_PATIENT_INSULIN**, std::int16_t*) { return kNotBuilt; }
    HRESULT PutInsulinsInfo(std::int32_t, _S_PATIENT_INSULIN*, std::int16_t) { return kNotBuilt; }
    HRESULT ValidateInsulinsInfo(_S_PATIENT_INSULIN*, _S_PATIENT_INSULIN_VALIDATION*, std::int16_t)
    {
        return kNotBuilt;
    }
    HRESULT ValidateInsulinsUIInfo(_S_PATIENT_INSULIN*, _S_PATIENT_INSULIN_VALIDATION*, std::int16_t)
    {
        return kNotBuilt;
    }
    HRESULT GetValidationCriteria(_S_PATIENT_INSULIN_CRITERIA*) { return kNotBuilt; }
    HRESULT ValidateTesseraMeterInsulins() { return kNotBuilt; }
};

} // namespace MetaPatient
