// Deletes from Bin/ the modules this system no longer builds, with their
// satellite bundles, that an earlier installation or an older build folder
// left there: the report stand-in. Left in place it would be registered
// after the real report modules (libraries register in name order) and take
// their screens' class identifiers over.
#include "InstallStep.h"

#include <filesystem>
#include <string>

namespace {

// Module names; the module is <name>.so, its bundles <name><LLL>.rcc.
constexpr const char* kRetired[] = {"VelReportStandIn"};

bool IsRetiredFile(const std::string& file)
{
    for (const std::string name : kRetired) {
        if (file == name + ".so") return true;
        if (file.size() == name.size() + 7 && file.rfind(name, 0) == 0 && file.ends_with(".rcc")) return true;
    }
    return false;
}

bool RemoveRetiredModules(InstallContext& context)
{
    std::error_code ec;
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(context.BinDir(), ec)) {
        if (!entry.is_regular_file() || !IsRetiredFile(entry.path().filename().string())) continue;
        std::error_code removal;
        if (std::filesystem::remove(entry.path(), removal))
            context.Note("removed " + entry.path().string());
        else
            ok = context.Fail("cannot remove " + entry.path().string() + ": " + removal.message());
    }
    if (ec) return context.Fail("cannot list " + context.BinDir() + ": " + ec.message());
    return ok;
}

} // namespace

BEACON_INSTALL_STEP(50, "remove retired modules", RemoveRetiredModules)
