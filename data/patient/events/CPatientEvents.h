#pragma once
// The patient's own list of events (IPatientEvents).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPatientEvents : public CPendingArea {
public:
    HRESULT GetEvents(_E_EVENT**, std::int16_t*) { return kNotBuilt; }
    HRESULT PutEvents(_E_EVENT*, std::int16_t) { return kNotBuilt; }
    HRESULT ValidateEvents(_E_EVENT*, _E_VALIDATION*, std::int16_t) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_EVENT_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
