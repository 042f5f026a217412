#pragma once
// Stand-in for the personal-data area until its own folder (personal/) is
// part of the build: data methods answer E_NOTIMPL, Initialize and Save
// succeed without touching data (Save leaves the id as it is).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPatient : public CPendingArea {
public:
    HRESULT Initialize(std::uint32_t patientId, const std::uint32_t* /*moduleLocale*/) { return Load(patientId); }
    HRESULT Save(std::uint32_t* patientId)
    {
        *patientId = PatientId();
        return S_OK;
    }
    HRESULT GetPatientInfo(_S_PATIENT_INFO*) { return kNotBuilt; }
    HRESULT IsNewPatient(std::int32_t*) { return kNotBuilt; }
    HRESULT IsThisYou(_S_PATIENT_IDENT*, std::int32_t*) { return kNotBuilt; }
    HRESULT PutPatientInfo(_S_PATIENT_INFO*) { return kNotBuilt; }
    HRESULT Validate(_S_PATIENT_INFO*, _S_PATIENT_INFO_VALIDATION*) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_PATIENT_INFO_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
