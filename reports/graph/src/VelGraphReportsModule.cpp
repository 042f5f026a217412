// The VelGraphReports server library: its report controls, the four entry
// points and the registration of its type library.
#include "reports/graph/src/GraphReportClasses.h"
#include "reports/graph/src/pages/GraphPageClasses.h"

#include "platform/com/ClassFactory.h"

namespace {

// In the order of class-object registration and of DllRegisterServer.
const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<CoTrendReport>(),
    platform::com::ClassEntryOf<CoAverageWeekReport>(),
    platform::com::ClassEntryOf<CoAverageDayReport>(),
    platform::com::ClassEntryOf<CoTargetRangeReport>(),
    platform::com::ClassEntryOf<CoHypoMeasurementsReport>(),
    platform::com::ClassEntryOf<CoReportTrendPropertyPage>(),
    platform::com::ClassEntryOf<CoReportAvgDayPropertyPage>(),
    platform::com::ClassEntryOf<CoReportAvgWeekPropertyPage>(),
    platform::com::ClassEntryOf<CoReportTargetRangePropertyPage>(),
    platform::com::ClassEntryOf<CoReportTimeRangeOnlyPropertyPage>(),
    platform::com::ClassEntryOf<CoReportOnePageSummaryPropertyPage>(),
};

} // namespace

BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, kTypeLibraryScript)
