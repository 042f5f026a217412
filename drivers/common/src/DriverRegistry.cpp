#include "drivers/common/DriverRegistry.h"

#include "common/errorlog/ErrorLog.h"
#include "drivers/api/JxDriverApi.h"
#include "platform/registry/RegKey.h"

namespace beacon::drivers {
namespace {

// Reads a number; a value that is there but cannot be read as one (a text
// typed in by hand, a damaged hive) is told in the error log with what
// is done instead.
bool readNumber(const std::string& key, const std::string& valueName, DWORD& value, const std::string& instead)
{
    const LONG err = platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, key, valueName, value);
    if (err == ERROR_SUCCESS) return true;
    if (err != ERROR_FILE_NOT_FOUND) {
        const std::string why =
            err == ERROR_INVALID_DATA || err == ERROR_MORE_DATA
                ? "is not a number"
                : std::string("cannot be read (") + platform::sys::Win32ErrorText(static_cast<DWORD>(err)) + ")";
        const std::string text =
            "Registry value \"" + valueName + "\" of HKEY_LOCAL_MACHINE\\" + key + " " + why + "; " + instead + ".";
        WriteErrorLog("Meter driver", text.c_str());
    }
    return false;
}

uint32_t numberOr(const std::string& key, const std::string& valueName, uint32_t fallback)
{
    DWORD value = 0;
    return readNumber(key, valueName, value, std::to_string(static_cast<int32_t>(fallback)) + " is used") ? value
                                                                                                          : fallback;
}

} // namespace

uint32_t meterSetting(const std::string& meterName, const std::string& valueName, uint32_t fallback)
{
    return numberOr(std::string(kDriversKey) + "\\" + meterName, valueName, fallback);
}

bool driverKey(uint32_t& key)
{
    DWORD value = 0;
    if (!readNumber(kDriversKey, JX_DRIVER_KEY_VALUE, value, "no driver counts as genuine")) return false;
    key = value;
    return true;
}

int32_t timeDelayHours() { return static_cast<int32_t>(numberOr(kDriversKey, "TimeDelay", 0)); }

} // namespace beacon::drivers
