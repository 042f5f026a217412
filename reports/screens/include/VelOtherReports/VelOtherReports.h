#pragma once
// VelOtherReportsLib beyond the report control contract (VelGridReports.h):
// the type library, the class identifiers of the two report screens and the
// two print-only reports, and the interface through which the print-only
// reports print a patient record that is not saved yet.
#include "VelGridReports/VelGridReports.h"
#include "VelOtherReports/IPatientOverride.h"
#include "platform/com/Guid.h"

namespace VELOTHERREPORTSLib {

inline constexpr GUID LIBID_VelOtherReportsLib = platform::com::MakeGuid("{C2238FC3-096E-11D4-A1CB-00E0291C5B71}");
inline constexpr CLSID CLSID_CoWelcomeScreen = platform::com::MakeGuid("{64E09EA2-1AAC-11D4-A1D6-00E0291C5B71}");
inline constexpr CLSID CLSID_CoWeblinksScreen = platform::com::MakeGuid("{255643E6-623C-11D4-A1FA-00E0291C5B71}");

inline constexpr CLSID CLSID_CoMeterSetupReport = platform::com::MakeGuid("{B2D88860-7A8D-11D4-A207-00E0291C5B71}");
inline constexpr CLSID CLSID_CoPatientProfileReport =
    platform::com::MakeGuid("{B2D88861-7A8D-11D4-A207-00E0291C5B71}");
} // namespace VELOTHERREPORTSLib
