// The VelStatistics server library: its two controls, the four entry points
// and the registration of its type library.
#include "reports/statistics/src/CoStatsColumn.h"
#include "reports/statistics/src/CoStatsStandard.h"
#include "reports/statistics/src/StatisticsResources.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"

namespace {

// In the order of class-object registration and of DllRegisterServer.
const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<CoStatsStandard>(),
    platform::com::ClassEntryOf<CoStatsColumn>(),
};

} // namespace

BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, kTypeLibraryScript)
