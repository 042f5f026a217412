// VelInstall [--registry] <root>: completes an installation tree whose Bin/
// folder holds the programs and libraries: runs every installation step
// (server registration, registry defaults, ...) in order, or with --registry
// only the steps that write the machine hive. Safe to run again.
//
// A damaged hive file stops no installation: it is set aside, its damaged
// copy kept beside it and named on the error output, and the steps write a
// new machine hive; a user hive (the installing user's) starts afresh. With
// --registry the user hive is left alone.
#include "install/InstallStep.h"

#include "platform/registry/Hive.h"
#include "platform/registry/RegBatch.h"
#include "platform/sys/Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

void SetAsideWhenDamaged(InstallContext& context, platform::registry::Hive hive, const char* then)
{
    platform::registry::HiveDamage damage;
    if (!platform::registry::FindHiveDamage(hive, damage)) return;
    std::string kept;
    if (platform::registry::SetDamagedHiveAside(hive, kept) != ERROR_SUCCESS) {
        context.Fail("the " + damage.Text() + " and cannot be set aside: " + RegLastErrorText());
        return;
    }
    if (!kept.empty()) context.Warn("the " + damage.Text() + ": it is kept as " + kept + " and " + then);
}

} // namespace

int main(int argc, char** argv)
{
    const bool registryOnly = argc == 3 && std::string(argv[1]) == "--registry";
    if (argc != 2 && !registryOnly) {
        std::fprintf(stderr, "usage: VelInstall [--registry] <installation folder>\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(folder, ec);
    if (ec || !platform::sys::DirectoryExists(root.string())) {
        std::fprintf(stderr, "VelInstall: %s is no folder\n", folder);
        return 2;
    }
    InstallContext context;
    context.root = root.lexically_normal().string();
    if (context.root.size() > 1 && context.root.back() == '/') context.root.pop_back();
    // The machine hive belongs to this installation tree.
    ::setenv("BEACON_ROOT", context.root.c_str(), 1);

    using platform::registry::Hive;
    SetAsideWhenDamaged(context, Hive::Machine, "a new one is written");
    if (!registryOnly) SetAsideWhenDamaged(context, Hive::User, "Beacon starts with a new user's settings");
    for (const InstallStep& step : InstallSteps()) {
        if (registryOnly && !step.registryOnly) continue;
        std::size_t before = context.failures.size();
        // Each step's registry changes are written together when it ends.
        platform::registry::RegBatch batch;
        bool ok = step.run(context);
        if (LONG err = batch.End())
            ok = context.Fail(std::string(step.name) + ": the registry could not be written: " +
                              platform::sys::Win32ErrorText(static_cast<DWORD>(err)) + " (" +
                              RegLastErrorText() + ")");
        if (!ok && context.failures.size() == before) context.Fail(std::string(step.name) + " failed");
        context.Note(std::string(step.name) + (ok ? ": done" : ": FAILED"));
    }
    return context.failures.empty() ? 0 : 1;
}
