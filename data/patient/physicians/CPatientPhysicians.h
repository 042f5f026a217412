#pragma once
// The physicians assigned to the patient (IPatientPhysicians).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPatientPhysicians : public CPendingArea {
public:
    HRESULT AssignPhysician(std::uint32_t) { return kNotBuilt; }
    HRESULT CanAddPhysician(std::int32_t*) { return kNotBuilt; }
    HRESULT GetAssignedPhysicians(std::uint32_t**, std::int16_t*) { return kNotBuilt; }
    HRESULT UnassignPhysician(std::uint32_t) { return kNotBuilt; }
};

} // namespace MetaPatient
