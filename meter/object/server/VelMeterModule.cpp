// The VelMeter server library: the meter object class, the four entry points
// and the registration of its type library.
#include "CoMeter.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"

namespace velmeter {

HRESULT CoMeter::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 102, registering);
}

} // namespace velmeter

namespace {

const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<velmeter::CoMeter>(),
};

} // namespace

// The type library's keys come from registrar script 1.
BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, 1)
