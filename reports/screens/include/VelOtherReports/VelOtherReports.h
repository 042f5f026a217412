#pragma once
// VelOtherReportsLib beyond the report control contract (VelGridReports.h):
// the print-only reports' class identifiers and the interface through which
// they print a patient record that is not saved yet.
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/PatientInfo.h"
#include "platform/com/Guid.h"

namespace VELOTHERREPORTSLib {

using VELMETAPATIENTLib::_S_PATIENT_INFO;

inline constexpr CLSID CLSID_CoMeterSetupReport = platform::com::MakeGuid("{B2D88860-7A8D-11D4-A207-00E0291C5B71}");
inline constexpr CLSID CLSID_CoPatientProfileReport =
    platform::com::MakeGuid("{B2D88861-7A8D-11D4-A207-00E0291C5B71}");

struct IPatientOverride : IUnknown {
    BEACON_INTERFACE_ID("{70A7FDA0-88C5-11D4-8696-00E029212621}")
    // From now on the report prints this record in place of its patient
    // object's own personal data.
    virtual HRESULT OverridePatientInfo(_S_PATIENT_INFO* patientInfo) = 0;

protected:
    ~IPatientOverride() = default;
};

} // namespace VELOTHERREPORTSLib
