// The VelGridReports server library: its classes, the four entry points and
// the registration of its type library.
#include "reports/grid/src/CoDiaryData.h"
#include "reports/grid/src/CoReportLogbook.h"
#include "reports/grid/src/CoBlankLogbookReport.h"
#include "reports/grid/src/GridResources.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"

namespace {

// In the order of class-object registration and of DllRegisterServer.
const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<CoDiaryData>(),
    platform::com::ClassEntryOf<CoReportLogbook>(),
    platform::com::ClassEntryOf<CoBlankLogbookReport>(),
};

} // namespace

BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, kTypeLibraryScript)
