#pragma once
// Gives a test its own registry: both hive files live in a fresh temporary
// folder (BEACON_REGISTRY_DIR) for the object's life; the previous setting
// comes back afterwards. Programs the test starts inherit the setting. The
// same folder is the default installation (BEACON_ROOT), so that an error log
// without an installation folder in the registry never reaches the user's.
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <optional>
#include <string>

namespace beacon::testing {

class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& Dir() const { return dir_.Path(); }
    std::string MachineHive() const;
    std::string UserHive() const;

private:
    TempDir dir_;
    std::optional<std::string> previous_;
    ScopedEnv root_{"BEACON_ROOT", dir_.Path().c_str()};
};

} // namespace beacon::testing
