#pragma once
// A temporary installation for end-to-end tests: Bin/ holds the driver host
// VelCom32.so with its helper VelDrvHost, the meter object VelMeter.so and
// the drivers asked for, both servers registered from there, the drivers
// listed in the machine hive under the installation's key. Stands on a
// MeterTestEnvironment's registry.
#include <string>
#include <utility>
#include <vector>

#include "testing/TempDir.h"

namespace velmeter::testsupport {

struct InstalledDriver {
    std::string file;  // "VelSLN32.so", or the fake driver "VelFAKE32.so"
    std::string meter; // the meter name it is listed under
    // The built library copied in as `file`, relative to the build's Bin/
    // (empty: `file` itself); a test build of a driver stays outside Bin/.
    std::string source = {};
};

class MeterInstall {
public:
    // registerHost false leaves VelCom32 unregistered (no host can be created).
    explicit MeterInstall(const std::vector<InstalledDriver>& drivers, bool registerHost = true);
    ~MeterInstall();
    MeterInstall(const MeterInstall&) = delete;
    MeterInstall& operator=(const MeterInstall&) = delete;

    // The installation's Bin/, where the drivers lie.
    std::string Bin() const;

    // Replaces the fake driver's script (BEACON_FAKEDRIVER_SCRIPT).
    void FakeScript(const std::string& text) const;

private:
    beacon::testing::TempDir root_;
};

} // namespace velmeter::testsupport
