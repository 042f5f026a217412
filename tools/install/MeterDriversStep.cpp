// Lists the meter drivers found in Bin/ for the driver host: one subkey of
// "SOFTWARE\Corvane\VELCOM32" per driver, named after the meter text its
// JX_GetMtrOnline gives, with "Driver" (the file name) and "SortOrder"; and
// the main key's "DriverKey", the installation's authenticity key. Values
// already there are kept.
#include "InstallStep.h"

#include <random>

#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"

namespace {

using platform::registry::RegKey;

constexpr const char* kDriversKey = "SOFTWARE\\Corvane\\VELCOM32";

struct KnownDriver {
    const char* file;
    const char* meter;
};

// In the order detection tries them on a fresh installation.
constexpr KnownDriver kDrivers[] = {
    {"VelSLN32.so", "Glimra Solenne"},
    {"VelRVL32.so", "Glimra Ravel"},
    {"VelTLN32.so", "Glimra Meridel & Tellin"},
    {"VelHVX32.so", "Halvex Dravo"},
    {"VelMRD32.so", "Glimra Meridel"},
    {"VelBRS32.so", "Glimra Brisa"},
    {"VelBRS32.so", "Glimra Lumo"},
    {"VelBRP32.so", "Glimra Brisa Plus"},
    {"VelTSR32.so", "Glimra Tessera"},
};

// Writes the value unless it is already there.
LONG Keep(RegKey& key, const char* name, const std::string* text, DWORD number)
{
    DWORD type = 0;
    if (key.QueryType(name, type) == ERROR_SUCCESS) return ERROR_SUCCESS;
    return text ? key.SetString(name, *text) : key.SetDword(name, number);
}

bool WriteMeterDrivers(InstallContext& context)
{
    bool ok = true;
    RegKey main;
    if (LONG err = main.Create(HKEY_LOCAL_MACHINE, kDriversKey))
        return context.Fail(std::string("cannot create ") + kDriversKey + ": " + platform::sys::Win32ErrorText(err));
    std::random_device random;
    if (LONG err = Keep(main, "DriverKey", nullptr, static_cast<DWORD>(random())))
        ok = context.Fail(std::string("cannot write ") + kDriversKey + " DriverKey: " +
                          platform::sys::Win32ErrorText(err));
    DWORD sortOrder = 0;
    for (const KnownDriver& driver : kDrivers) {
        ++sortOrder;
        if (!platform::sys::FileExists(context.BinDir() + "/" + driver.file)) continue;
        const std::string keyPath = std::string(kDriversKey) + "\\" + driver.meter;
        RegKey key;
        if (LONG err = key.Create(HKEY_LOCAL_MACHINE, keyPath)) {
            ok = context.Fail("cannot create " + keyPath + ": " + platform::sys::Win32ErrorText(err));
            continue;
        }
        const std::string file = driver.file;
        for (LONG err : {Keep(key, "Driver", &file, 0), Keep(key, "SortOrder", nullptr, sortOrder)}) {
            if (err) ok = context.Fail("cannot write " + keyPath + ": " + platform::sys::Win32ErrorText(err));
        }
    }
    return ok;
}

} // namespace

BEACON_INSTALL_REGISTRY_STEP(250, "meter drivers", WriteMeterDrivers)
