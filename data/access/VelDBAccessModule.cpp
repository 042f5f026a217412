// VelDBAccess: the module's classes and its four entry points.
#include "CoDatabaseAccess.h"
#include "platform/com/ClassFactory.h"

namespace {
const platform::com::ClassEntry kClasses[] = {
    platform::com::ClassEntryOf<CoDatabaseAccess>(),
};
}

BEACON_SERVER_ENTRY_POINTS(kClasses)
