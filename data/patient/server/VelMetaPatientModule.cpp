// The VelMetaPatient server library: its three classes, the four entry
// points and the registration of its type library.
#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"
#include "server/CoAllPatients.h"
#include "server/CoMergeRules.h"
#include "server/CoMetaPatient.h"

namespace {

const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<MetaPatient::CoMetaPatient>(),
    platform::com::ClassEntryOf<MetaPatient::CoMergeRules>(),
    platform::com::ClassEntryOf<MetaPatient::CoAllPatients>(),
};

} // namespace

// The type library's keys come from registrar script 1.
BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, 1)
