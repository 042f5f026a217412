#include "VelUtilities/Registration.h"

#include "platform/com/Registrar.h"
#include "platform/sys/Library.h"

#include <string>

HRESULT CRegistration::UpdateRegistry(const platform::com::ComModule& module, UINT resourceId, BOOL bRegister)
{
    HINSTANCE instance = module.GetModuleInstance();
    // A program registers with the path of its executable, a library with its
    // own; both are the full path (file systems here have no short names).
    std::string path = platform::sys::ModuleFileName(instance);
    if (path.empty()) return E_FAIL;

    // The script quotes strings with single quotes: double those in the path.
    std::string quoted;
    for (char c : path) {
        quoted.push_back(c);
        if (c == '\'') quoted.push_back('\'');
    }

    platform::com::Registrar registrar;
    registrar.AddReplacement("Module", quoted);
    HMODULE source = instance ? instance : platform::sys::ExecutableModule();
    unsigned id = resourceId & 0xFFFFu;
    return bRegister ? registrar.ResourceRegister(source, id) : registrar.ResourceUnregister(source, id);
}
