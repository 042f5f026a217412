// VelInstall <root>: completes an installation tree whose Bin/ folder holds
// the programs and libraries: runs every installation step (server
// registration, registry defaults, ...) in order. Safe to run again.
#include "install/InstallStep.h"

#include "platform/registry/RegBatch.h"
#include "platform/sys/Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: VelInstall <installation folder>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(argv[1], ec);
    if (ec || !platform::sys::DirectoryExists(root.string())) {
        std::fprintf(stderr, "VelInstall: %s is no folder\n", argv[1]);
        return 2;
    }
    InstallContext context;
    context.root = root.lexically_normal().string();
    if (context.root.size() > 1 && context.root.back() == '/') context.root.pop_back();
    // The machine hive belongs to this installation tree.
    ::setenv("BEACON_ROOT", context.root.c_str(), 1);

    for (const InstallStep& step : InstallSteps()) {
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
