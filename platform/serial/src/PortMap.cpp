#include <cstdlib>
#include <string>

#include "platform/registry/RegKey.h"
#include "platform/serial/Port.h"

namespace platform::serial {
namespace {

// The machine key whose values "COM<n>" name the device of each port.
constexpr char kPortMapKey[] = "Software\\Corvane\\Beacon\\Serial Ports";

} // namespace

std::string devicePathOf(int comNumber)
{
    if (comNumber < 1) return {};
    const std::string name = "COM" + std::to_string(comNumber);
    if (const char* env = std::getenv(("BEACON_" + name).c_str()); env && *env) return env;
    // A missing, empty or non-text value leaves the port on its default device.
    std::string mapped;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kPortMapKey, name, mapped) == ERROR_SUCCESS &&
        !mapped.empty()) {
        return mapped;
    }
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

} // namespace platform::serial
