// VelRegister [-u] <module.so>...: registers (or with -u unregisters) server
// libraries by calling their DllRegisterServer / DllUnregisterServer.
#include "platform/com/Activation.h"
#include "platform/com/SystemMessages.h"
#include "platform/sys/Library.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns 2 for a wrong command line, apart from the 1 that main returns when a module failed.
int Usage()
{
    std::fprintf(stderr, "usage: VelRegister [-u] <module.so>...\n"
                         "  registers each server library in the registry (-u: unregisters it)\n");
    return 2;
}

// Gives the code in hex, followed by the system's message when the table has one: E_FAIL starts as
// 0x80004005. Ten characters and the terminator fit the buffer.
std::string CodeText(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(hr));
    auto text = platform::com::SystemMessageTable().FindMessage(static_cast<std::uint32_t>(hr));
    return text ? std::string(code) + " (" + *text + ")" : std::string(code);
}

} // namespace

// Reads all arguments before loading anything, so an unknown option leaves the registry untouched.
// -u applies to every module wherever it stands. A module that fails is counted and the rest are
// still handled.
int main(int argc, char** argv)
{
    bool unregister = false;
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (argv[i][0] == '-')
            return Usage();
        else
            modules.emplace_back(argv[i]);
    }
    if (modules.empty()) return Usage();

    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    int failures = 0;
    for (const std::string& path : modules) {
        platform::sys::Library library;
        if (DWORD err = library.Load(path)) {
            // The text comes from the library object; the code itself only decides the branch.
            std::fprintf(stderr, "VelRegister: %s cannot be loaded: %s\n", path.c_str(), library.ErrorText().c_str());
            (void)err;
            ++failures;
            continue;
        }
        // Both entry points take no arguments and return an HRESULT, so one function type serves
        // for either name.
        auto entry = library.Function<DllRegisterServerFn>(entryName);
        if (!entry) {
            std::fprintf(stderr, "VelRegister: %s has no %s\n", path.c_str(), entryName);
            ++failures;
            continue;
        }
        HRESULT hr = entry();
        // Only negative codes fail; S_FALSE counts as done.
        if (FAILED(hr)) {
            std::fprintf(stderr, "VelRegister: %s of %s failed: %s\n", entryName, path.c_str(), CodeText(hr).c_str());
            ++failures;
            continue;
        }
        std::printf("VelRegister: %s %s\n", unregister ? "unregistered" : "registered", path.c_str());
    }
    return failures == 0 ? 0 : 1;
}
