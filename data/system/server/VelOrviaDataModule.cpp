// The VelOrviaData server library: its three classes, the four entry points
// and the registration of its type library.
#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"
#include "server/CoBackupRestore.h"
#include "server/CoMeasurement.h"
#include "server/CoOrviaData.h"

namespace {

const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<OrviaData::CoOrviaData>(),
    platform::com::ClassEntryOf<OrviaData::CoMeasurement>(),
    platform::com::ClassEntryOf<OrviaData::CoBackupRestore>(),
};

} // namespace

// The type library's keys come from registrar script 1.
BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, 1)
