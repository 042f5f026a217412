#include "app/shell/registry/CVersionChecker.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/registry/CRegistryKeyGuard.h"
#include "common/errorlog/ErrorLog.h"

BOOL CVersionChecker::Check()
{
    COrvRegistry& registry = context_->registry;
    CRegistryKeyGuard key(registry.OpenSubKey(registry.GetKey(0), COrvRegistry::s_names[REG_VERSIONS], true));
    std::vector<std::string> files;
    registry.EnumKeyValues(key, files);
    for (const std::string& file : files) {
        CVersionInfo info(file);
        char version[40];
        info.FileVersion(version, sizeof version - 1);
        std::string recorded;
        registry.QueryValue(key, file.c_str(), recorded);
        if (recorded != version) {
            const std::string line = file + "  " + version + " - " + recorded;
            WriteErrorLog("Invalid Version", line.c_str());
            throw ExVersion(0);
        }
    }
    key.Close();
    return TRUE;
}
