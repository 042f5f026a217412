#pragma once
// Self-registration of a server library from the registrar scripts it
// carries as "REGISTRY" resources. Each class's registration hook is one call:
//   static HRESULT UpdateRegistry(bool registering)
//   {
//       return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
//   }
#include "platform/com/ComModule.h"
#include "platform/com/HResult.h"
#include "platform/com/RegistryPass.h"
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

// The four entry points of a server library whose registration also writes
// the keys of its type library from the registrar script `typeLibraryScript`
// (after the classes; unregistering removes them after the classes too, and
// the first failure is returned). The library includes
// "platform/com/ClassFactory.h" and lists its classes as for
// BEACON_SERVER_ENTRY_POINTS. Each entry point is one registry pass.
#define BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(classes, typeLibraryScript)                                       \
    extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)                                    \
    {                                                                                                                  \
        return ::platform::com::ServerGetClassObject(classes, clsid, iid, object);                                     \
    }                                                                                                                  \
    extern "C" HRESULT DllCanUnloadNow() { return ::platform::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }          \
    extern "C" HRESULT DllRegisterServer()                                                                             \
    {                                                                                                                  \
        return ::platform::com::RunRegistryPass([] {                                                                   \
            HRESULT hr = ::platform::com::ServerUpdateRegistry(classes, true);                                         \
            return FAILED(hr) ? hr                                                                                     \
                              : CRegistration::UpdateRegistry(::platform::com::ThisComModule(), typeLibraryScript,     \
                                                              true);                                                   \
        });                                                                                                            \
    }                                                                                                                  \
    extern "C" HRESULT DllUnregisterServer()                                                                           \
    {                                                                                                                  \
        return ::platform::com::RunRegistryPass([] {                                                                   \
            HRESULT hr = ::platform::com::ServerUpdateRegistry(classes, false);                                        \
            HRESULT typeLibrary =                                                                                      \
                CRegistration::UpdateRegistry(::platform::com::ThisComModule(), typeLibraryScript, false);             \
            return FAILED(hr) ? hr : typeLibrary;                                                                      \
        });                                                                                                            \
    }
