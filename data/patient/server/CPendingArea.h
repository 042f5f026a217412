#pragma once
// The common part of a patient area whose data methods are not built yet:
// they answer E_NOTIMPL, while loading for Open/OpenNew, saving and taking a
// new patient's id succeed without touching any data, so that the patient
// object works as a whole meanwhile.
#include <cstdint>

#include "platform/com/HResult.h"

namespace MetaPatient {

class CPendingArea {
public:
    HRESULT Load(std::uint32_t patientId)
    {
        patientId_ = patientId;
        return S_OK;
    }
    HRESULT Save(std::uint32_t /*patientId*/) { return S_OK; }
    void SetPatientId(std::uint32_t patientId) { patientId_ = patientId; }
    std::uint32_t PatientId() const { return patientId_; }

protected:
    static constexpr HRESULT kNotBuilt = E_NOTIMPL;

private:
    std::uint32_t patientId_ = 0;
};

} // namespace MetaPatient
