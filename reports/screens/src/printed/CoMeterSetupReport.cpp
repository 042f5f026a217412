/*
 * Ties the shared print-only control to the meter set-up: its name string, its list of blocks and
 * the script that registers or unregisters the class.
 */
#include "reports/screens/src/printed/CoMeterSetupReport.h"

#include "reports/screens/src/ScreenResources.h"
#include "reports/screens/src/printed/CRptPrintedMeterSetup.h"

#include "VelUtilities/Registration.h"

HRESULT CoMeterSetupReport::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), kMeterSetupScript, registering);
}

CoMeterSetupReport::CoMeterSetupReport() : CPrintedBlockReport(kMeterSetupNameString, std::make_unique<CRptPrintedMeterSetup>()) {}
