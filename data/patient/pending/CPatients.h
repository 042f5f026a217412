#pragma once
// Stand-in for the patient list's area until its own folder (personal/) is
// part of the build: every method answers E_NOTIMPL.
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPatients {
public:
    HRESULT DeletePatient(std::uint32_t) { return E_NOTIMPL; }
    HRESULT FindPatientMatch(_S_PATIENT_IDENT*, _S_PATIENT_INFO**, std::int16_t*) { return E_NOTIMPL; }
    HRESULT GetAllPatientsInfo(_S_PATIENT_INFO**, std::int16_t*) { return E_NOTIMPL; }
    HRESULT GetNumPatients(std::int16_t*) { return E_NOTIMPL; }
    HRESULT GetPatientInfo(_S_PATIENT_INFO*) { return E_NOTIMPL; }
};

} // namespace MetaPatient
