#pragma once
// The tips shown to the patient and whether they are shown (ITips).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CTips : public CPendingArea {
public:
    HRESULT GetTipMsgsStatus(std::int32_t*) { return kNotBuilt; }
    HRESULT GetTips(std::uint32_t**, std::int16_t*) { return kNotBuilt; }
    HRESULT PutTipMsgsStatus(std::int32_t) { return kNotBuilt; }
    HRESULT PutTips(std::uint32_t*, std::int16_t) { return kNotBuilt; }
};

} // namespace MetaPatient
