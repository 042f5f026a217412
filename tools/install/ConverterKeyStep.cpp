// Writes the converter's key: VelKjfConv opens it at start and takes its
// BinPath as the folder it offers to convert; without the key it says it is
// not installed. A value set before is kept.
#include "InstallStep.h"

#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"

namespace {

using platform::registry::RegKey;

constexpr const char* kConverterKey = "SOFTWARE\\Corvane\\VelKjfConv";

bool WriteConverterKey(InstallContext& context)
{
    RegKey key;
    if (LONG err = key.Create(HKEY_LOCAL_MACHINE, kConverterKey))
        return context.Fail(std::string("cannot create ") + kConverterKey + ": " + platform::sys::Win32ErrorText(err));
    DWORD type = 0;
    if (key.QueryType("BinPath", type) == ERROR_SUCCESS) return true;
    if (LONG err = key.SetString("BinPath", context.BinDir()))
        return context.Fail(std::string("cannot write ") + kConverterKey + " BinPath: " + platform::sys::Win32ErrorText(err));
    return true;
}

} // namespace

BEACON_INSTALL_REGISTRY_STEP(210, "converter key", WriteConverterKey)
