#include "drivers/common/DriverRegistry.h"

#include "drivers/api/JxDriverApi.h"
#include "platform/registry/RegKey.h"

namespace beacon::drivers {
namespace {

uint32_t numberOr(const std::string& key, const std::string& valueName, uint32_t fallback)
{
    DWORD value = 0;
    const LONG err = platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, key, valueName, value);
    return err == ERROR_SUCCESS ? value : fallback;
}

} // namespace

uint32_t meterSetting(const std::string& meterName, const std::string& valueName, uint32_t fallback)
{
    return numberOr(std::string(kDriversKey) + "\\" + meterName, valueName, fallback);
}

bool driverKey(uint32_t& key)
{
    DWORD value = 0;
    if (platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, kDriversKey, JX_DRIVER_KEY_VALUE, value) != ERROR_SUCCESS) {
        return false;
    }
    key = value;
    return true;
}

int32_t timeDelayHours() { return static_cast<int32_t>(numberOr(kDriversKey, "TimeDelay", 0)); }

} // namespace beacon::drivers
