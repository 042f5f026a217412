// Writes the machine settings a fresh installation needs, keeping every value
// that is already there, and creates the keys the program reads its automatic
// import and meter preparation settings from (empty until the user sets them)
// and the two web links of the web-links screen, whose addresses ("URL") stay
// empty until the user or a distributor sets them.
#include "InstallStep.h"

#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"

namespace {

using platform::registry::RegKey;

constexpr const char* kAppKey = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion";

// File names of the database and its lock file in <root>/Data.
constexpr const char* kDatabaseFile = "Beacon.db";
constexpr const char* kLockFile = "Beacon.lock";

struct Default {
    const char* subKey;
    const char* name;
    bool isDword;
    DWORD dword;
    std::string text;
};

bool WriteDefaults(InstallContext& context)
{
    if (DWORD err = platform::sys::CreateDirectories(context.DataDir()))
        return context.Fail("cannot create " + context.DataDir() + ": " + platform::sys::Win32ErrorText(err));
    const Default defaults[] = {
        {"Language", "Locale", true, 1033, {}},
        {"TargetDir", "PATH", false, 0, context.root},
        {"Database", "Path", false, 0, context.DataDir() + "/" + kDatabaseFile},
        {"Database", "Lock", false, 0, context.DataDir() + "/" + kLockFile},
        {"WebLinks\\1", "URL", false, 0, {}},
        {"WebLinks\\2", "URL", false, 0, {}},
    };
    bool ok = true;
    for (const char* subKey : {"AutoImport", "PrepareMeter"}) {
        std::string keyPath = std::string(kAppKey) + "\\" + subKey;
        RegKey key;
        if (LONG err = key.Create(HKEY_LOCAL_MACHINE, keyPath))
            ok = context.Fail("cannot create " + keyPath + ": " + platform::sys::Win32ErrorText(err) + " " +
                              RegLastErrorText());
    }
    for (const Default& d : defaults) {
        std::string keyPath = std::string(kAppKey) + "\\" + d.subKey;
        RegKey key;
        if (LONG err = key.Create(HKEY_LOCAL_MACHINE, keyPath)) {
            ok = context.Fail("cannot create " + keyPath + ": " + platform::sys::Win32ErrorText(err) + " " +
                              RegLastErrorText());
            continue;
        }
        DWORD type = 0;
        if (key.QueryType(d.name, type) == ERROR_SUCCESS) continue; // set before: keep it
        LONG err = d.isDword ? key.SetDword(d.name, d.dword) : key.SetString(d.name, d.text);
        if (err)
            ok = context.Fail("cannot write " + keyPath + " " + d.name + ": " + platform::sys::Win32ErrorText(err));
    }
    return ok;
}

} // namespace

BEACON_INSTALL_REGISTRY_STEP(200, "registry defaults", WriteDefaults)
