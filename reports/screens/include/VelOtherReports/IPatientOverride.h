#pragma once
// The report screens library's interface through which a printed report is
// handed a patient's personal data to print instead of the stored patient's
// (the patient profile printed from an open, not yet saved patient sheet).
#include "VelMetaPatient/PatientInfo.h"
#include "platform/com/Unknown.h"

namespace VELOTHERREPORTSLib {

using VELMETAPATIENTLib::_S_PATIENT_INFO;

struct IPatientOverride : IUnknown {
    BEACON_INTERFACE_ID("{70A7FDA0-88C5-11D4-8696-00E029212621}")
    // The report prints `info` in place of the stored personal data; the
    // caller keeps the record.
    virtual HRESULT OverridePatientInfo(_S_PATIENT_INFO* info) = 0;

protected:
    ~IPatientOverride() = default;
};

} // namespace VELOTHERREPORTSLib
