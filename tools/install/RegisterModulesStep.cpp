// Registers every server library in Bin/: each shared library that exports
// DllRegisterServer of its own.
#include "InstallStep.h"

#include "platform/com/Activation.h"
#include "platform/sys/Library.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Works in two passes, gathering the paths first and loading them afterwards. A library that does
// not load or whose registration fails is reported and the loop goes on, so one bad file costs the
// step its success but not the registration of the others.
bool RegisterModules(InstallContext& context)
{
    std::vector<std::string> libraries;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(context.BinDir(), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".so") libraries.push_back(entry.path().string());
    if (ec) return context.Fail("cannot list " + context.BinDir() + ": " + ec.message());
    // Directory order is unspecified. Sorting fixes the order from run to run, which matters
    // because a library registered later takes over a class identifier it shares with an earlier
    // one.
    std::sort(libraries.begin(), libraries.end());

    bool ok = true;
    for (const std::string& path : libraries) {
        platform::sys::Library library;
        if (library.Load(path) != ERROR_SUCCESS) {
            ok = context.Fail("cannot load " + path + ": " + library.ErrorText());
            continue;
        }
        auto registerServer = library.Function<DllRegisterServerFn>("DllRegisterServer");
        if (!registerServer) continue; // not a server library
        HRESULT hr = registerServer();
        if (FAILED(hr)) {
            // Holds "0x", eight hex digits and the terminator, 11 characters.
            char code[16];
            std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(hr));
            ok = context.Fail("registering " + path + " failed with " + code);
            continue;
        }
        context.Note("registered " + path);
    }
    return ok;
}

} // namespace

BEACON_INSTALL_REGISTRY_STEP(100, "register server libraries", RegisterModules)
