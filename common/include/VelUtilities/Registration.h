#pragma once
// Self-registration of a server library from the registrar scripts it
// carries as "REGISTRY" resources. Each class's registration hook is one call:
//   static HRESULT UpdateRegistry(bool registering)
//   {
//       return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
//   }
#include "platform/com/ComModule.h"
#include "platform/com/HResult.h"
#include "platform/sys/WinTypes.h"

class CRegistration {
public:
    // Registers (bRegister nonzero) or unregisters the module's script
    // resource `resourceId` (low 16 bits), with %MODULE% replaced by the
    // module's full path, single quotes doubled for the script's strings.
    // The result is the registrar's: a missing resource or a registry failure
    // comes back as its HRESULT, a malformed script as DISP_E_EXCEPTION.
    static HRESULT UpdateRegistry(const platform::com::ComModule& module, UINT resourceId, BOOL bRegister);
};
