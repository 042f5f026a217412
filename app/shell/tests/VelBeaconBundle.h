#pragma once
// The main program's satellite bundle of one language, as the build put it in Bin/.
#include "platform/locale/SatelliteBundle.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace shell_testing {

inline std::string VelBeaconBundlePath(const std::string& language)
{
    return std::string(std::getenv("BEACON_BIN_DIR")) + "/VelBeacon" + language + ".rcc";
}

inline std::unique_ptr<platform::locale::SatelliteBundle> LoadVelBeaconBundle(const std::string& language = "ENU")
{
    return platform::locale::SatelliteBundle::Load(VelBeaconBundlePath(language));
}

} // namespace shell_testing
