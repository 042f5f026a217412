// The VelOtherReports server library: its classes, the four entry points and
// the registration of its type library.
#include "reports/screens/src/CoWeblinksScreen.h"
#include "reports/screens/src/CoWelcomeScreen.h"
#include "reports/screens/src/ScreenResources.h"
#include "reports/screens/src/printed/CoMeterSetupReport.h"
#include "reports/screens/src/printed/CoPatientProfileReport.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"

namespace {

// In the order of class-object registration and of DllRegisterServer.
const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<CoWelcomeScreen>(),
    platform::com::ClassEntryOf<CoWeblinksScreen>(),
    platform::com::ClassEntryOf<CoPatientProfileReport>(),
    platform::com::ClassEntryOf<CoMeterSetupReport>(),
};

} // namespace

BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, kTypeLibraryScript)
