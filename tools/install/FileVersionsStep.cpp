// Records the file version of every stamped program and module in Bin/ under
// the machine key "Versions" (value name: the file's full path, data: its
// file version "a.b.c.d"), which the program's version check compares at
// start-up. A value already right is left alone; values of files of this Bin/
// folder that are gone or carry no stamp any more are removed; values naming
// files elsewhere are kept.
#include "InstallStep.h"

#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"
#include "platform/sys/VersionStamp.h"

#include <filesystem>
#include <map>

namespace {

using platform::registry::RegKey;

constexpr const char* kVersionsKey = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Versions";

// Full path -> file version of each stamped file in Bin/; false after a failure.
bool StampedFiles(InstallContext& context, std::map<std::string, std::string>& versions)
{
    std::error_code ec;
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(context.BinDir(), ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        platform::sys::VersionStamp stamp;
        std::string why;
        const DWORD err = platform::sys::ReadVersionStamp(path, stamp, &why);
        if (err == ERROR_SUCCESS)
            versions[path] = platform::sys::FormatVersion(stamp.fileVersionMS, stamp.fileVersionLS);
        else if (err != ERROR_BAD_EXE_FORMAT && err != ERROR_RESOURCE_TYPE_NOT_FOUND) // no program, or no stamp
            ok = context.Fail("cannot read the version of " + why);
    }
    if (ec) return context.Fail("cannot list " + context.BinDir() + ": " + ec.message());
    return ok;
}

bool WriteFileVersions(InstallContext& context)
{
    std::map<std::string, std::string> versions;
    bool ok = StampedFiles(context, versions);
    RegKey key;
    if (LONG err = key.Create(HKEY_LOCAL_MACHINE, kVersionsKey))
        return context.Fail(std::string("cannot create ") + kVersionsKey + ": " + platform::sys::Win32ErrorText(err));

    std::vector<std::string> names;
    if (LONG err = key.ValueNames(names))
        return context.Fail(std::string("cannot list ") + kVersionsKey + ": " + platform::sys::Win32ErrorText(err));
    const std::string binPrefix = context.BinDir() + "/";
    for (const std::string& name : names) {
        const bool inBin =
            name.compare(0, binPrefix.size(), binPrefix) == 0 && name.find('/', binPrefix.size()) == std::string::npos;
        if (!inBin || versions.count(name)) continue;
        if (LONG err = key.DeleteValue(name))
            ok = context.Fail("cannot remove " + name + " from Versions: " + platform::sys::Win32ErrorText(err));
    }
    for (const auto& [path, version] : versions) {
        std::string recorded;
        if (key.QueryString(path, recorded) == ERROR_SUCCESS && recorded == version) continue;
        if (LONG err = key.SetString(path, version))
            ok = context.Fail("cannot record the version of " + path + ": " + platform::sys::Win32ErrorText(err));
    }
    return ok;
}

} // namespace

BEACON_INSTALL_REGISTRY_STEP(220, "file versions", WriteFileVersions)
