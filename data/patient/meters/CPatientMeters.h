#pragma once
// The meters assigned to the patient (IPatientMeters).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPatientMeters : public CPendingArea {
public:
    HRESULT AddMeter(_S_METER_INFO*) { return kNotBuilt; }
    HRESULT GetMeterByName(BSTR, BSTR*, BSTR*) { return kNotBuilt; }
    HRESULT GetAssignedMeters(_S_METER_INFO**, std::int16_t*) { return kNotBuilt; }
    HRESULT IsThisYourMeter(BSTR, BSTR, std::int32_t*) { return kNotBuilt; }
    HRESULT RemoveMeterByName(BSTR) { return kNotBuilt; }
    HRESULT RenameMeter(BSTR, BSTR) { return kNotBuilt; }
    HRESULT ValidateMeter(_S_METER_INFO*, _S_METER_INFO_VALIDATION*) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_METER_INFO_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
