#include "testing/TempRegistry.h"

#include "platform/registry/Hive.h"
#include "platform/registry/Registry.h"

#include <cstdlib>

namespace beacon::testing {

TempRegistry::TempRegistry()
{
    if (const char* old = std::getenv("BEACON_REGISTRY_DIR")) previous_ = old;
    ::setenv("BEACON_REGISTRY_DIR", dir_.Path().c_str(), 1);
}

TempRegistry::~TempRegistry()
{
    // What the test left pending is written now, while its folder is still
    // there, rather than at exit into a folder made again.
    RegFlushAll();
    if (previous_)
        ::setenv("BEACON_REGISTRY_DIR", previous_->c_str(), 1);
    else
        ::unsetenv("BEACON_REGISTRY_DIR");
}

std::string TempRegistry::MachineHive() const
{
    return platform::registry::HiveFilePath(platform::registry::Hive::Machine);
}
std::string TempRegistry::UserHive() const { return platform::registry::HiveFilePath(platform::registry::Hive::User); }

} // namespace beacon::testing
