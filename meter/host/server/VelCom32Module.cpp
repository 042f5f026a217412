// The VelCom32 server library: the driver host class, the four entry points
// and the registration of its type library.
#include "Com32.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"

namespace {

const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<velcom32::Com32>(),
};

} // namespace

// The type library's keys come from registrar script 1.
BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, 1)
