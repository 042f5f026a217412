#pragma once
// VelOtherReportsLib beyond the report control contract (VelGridReports.h):
// the print-only reports' class identifiers and the interface through which
// they print a patient record that is not saved yet.
#include "VelGridReports/VelGridReports.h"
#include "VelOtherReports/IPatientOverride.h"
#include "platform/com/Guid.h"

namespace VELOTHERREPORTSLib {

inline constexpr CLSID CLSID_CoMeterSetupReport = platform::com::MakeGuid("{B2D88860-7A8D-11D4-A207-00E0291C5B71}");
inline constexpr CLSID CLSID_CoPatientProfileReport =
    platform::com::MakeGuid("{B2D88861-7A8D-11D4-A207-00E0291C5B71}");
} // namespace VELOTHERREPORTSLib
