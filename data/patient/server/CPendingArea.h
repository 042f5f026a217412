#pragma once
// The common part of a patient area whose data methods are not built yet:
// they answer E_NOTIMPL, while loading for Open/OpenNew, saving and taking a
// new patient's id succeed without touching any data, so that the patient
// object works as a whole meanwhile.
#include <cstdint>

#include "CPatientArea.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CPendingArea : public CPatientArea {
public:
    HRESULT Load(std::uint32_t patientId)
    {
        patientId_ = patientId;
        return S_OK;
    }
    HRESULT Save(std::uint32_t /*patientId*/) { return S_OK; }

protected:
    static constexpr HRESULT kNotBuilt = E_NOTIMPL;
};

} // namespace MetaPatient
