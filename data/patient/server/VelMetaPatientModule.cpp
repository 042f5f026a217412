// The VelMetaPatient server library: its three classes, the four entry
// points and the registration of its type library.
#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"
#include "server/CoAllPatients.h"
#include "server/CoMergeRules.h"
#include "server/CoMetaPatient.h"

namespace {

const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<MetaPatient::CoMetaPatient>(),
    platform::com::ClassEntryOf<MetaPatient::CoMergeRules>(),
    platform::com::ClassEntryOf<MetaPatient::CoAllPatients>(),
};

// The registrar script with the type library's keys.
constexpr UINT c_typeLibraryScript = 1;

HRESULT UpdateTypeLibrary(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), c_typeLibraryScript, registering);
}

} // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return platform::com::ServerGetClassObject(c_classes, clsid, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return platform::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllRegisterServer()
{
    HRESULT hr = platform::com::ServerUpdateRegistry(c_classes, true);
    return FAILED(hr) ? hr : UpdateTypeLibrary(true);
}

extern "C" HRESULT DllUnregisterServer()
{
    HRESULT hr = platform::com::ServerUpdateRegistry(c_classes, false);
    HRESULT typeLibrary = UpdateTypeLibrary(false);
    return FAILED(hr) ? hr : typeLibrary;
}
