#pragma once
// The options the patient's meter is set up with (IMeterSetup, options methods).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CMeterOptions : public CPendingArea {
public:
    HRESULT Initialize(std::uint32_t patientId) { return Load(patientId); }
    HRESULT GetMeterOptions(_S_METER_OPTIONS*) { return kNotBuilt; }
    HRESULT PutMeterOptions(_S_METER_OPTIONS*) { return kNotBuilt; }
    HRESULT ValidateMeterOptions(_S_METER_OPTIONS*, _S_METER_OPTIONS_VALIDATION*) { return kNotBuilt; }
    HRESULT GetMeterOptionsValidationCriteria(_S_METER_OPTIONS_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
