// The four entry points of an in-process server. The report library carries
// them so that the installer and the program treat it like every other module
// in Bin/, but it serves and registers no classes and has no type library.
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"

extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT DllCanUnloadNow() { return platform::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

// Nothing to write or remove: both succeed and leave the registry as it was.
extern "C" HRESULT DllRegisterServer() { return S_OK; }

extern "C" HRESULT DllUnregisterServer() { return S_OK; }
