/*
 * Gives the shared print-only control the patient profile's name string and list of blocks, and
 * registers or unregisters the class with that report's own script.
 */
#include "reports/screens/src/printed/CoPatientProfileReport.h"

#include "reports/screens/src/ScreenResources.h"
#include "reports/screens/src/printed/CRptPrintedPatientProfile.h"

#include "VelUtilities/Registration.h"

HRESULT CoPatientProfileReport::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), kPatientProfileScript, registering);
}

CoPatientProfileReport::CoPatientProfileReport() : CPrintedBlockReport(kPatientProfileNameString, std::make_unique<CRptPrintedPatientProfile>()) {}
