#pragma once
// The patient's workdays (IWorkdays): seven day flags, Sunday first, loaded
// when the patient is opened and written back into the patient's one
// WORKDAYS row by the patient's save. The stores' workday filters read them.
#include <cstdint>

#include "CPatientArea.h"
#include "CPatientQueries.h"
#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

class CWorkdays : public CPatientArea, public WorkdaysSource {
public:
    HRESULT GetWorkdays(VELMETAPATIENTLib::_S_WORKDAYS* pWorkdays) const;
    // Takes the flags as they are.
    HRESULT PutWorkdays(const VELMETAPATIENTLib::_S_WORKDAYS* pWorkdays);
    HRESULT GetWorkdayFlags(WorkdayFlags& flags) override;

    // The patient's stored flags, or Monday to Friday for 0. A patient
    // without a row gives E_MPT_RECORD_NOT_FOUND and the flags stay.
    HRESULT Load(std::uint32_t patientId);
    // Updates the patient's row, or adds it when there is none; the caller
    // runs the transaction.
    HRESULT Save(std::uint32_t patientId);

private:
    VELMETAPATIENTLib::_S_WORKDAYS days_{};
};

} // namespace MetaPatient
