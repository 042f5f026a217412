// A second process for the broker's tests: loads VelDBAccess, calls Open,
// prints the result as 0x%08x and closes the broker again.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VelDBAccess/VelDBAccess.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Library.h"

int main()
{
    platform::sys::Library library;
    if (library.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/VelDBAccess.so") != 0) return 3;
    auto getClassObject = library.Function<DllGetClassObjectFn>("DllGetClassObject");
    platform::com::ComPtr<IClassFactory> factory;
    if (!getClassObject || FAILED(getClassObject(VELDBACCESSLib::CLSID_CoDatabaseAccess, IClassFactory::Iid,
                                                 factory.ReleaseAndGetVoidAddress())))
        return 4;
    platform::com::ComPtr<VELDBACCESSLib::IAccess> access;
    if (FAILED(factory->CreateInstance(nullptr, VELDBACCESSLib::IAccess::Iid, access.ReleaseAndGetVoidAddress())))
        return 5;
    DWORD key = 0;
    const HRESULT hr = access->Open(&key);
    std::printf("0x%08x\n", static_cast<unsigned>(hr));
    if (SUCCEEDED(hr)) access->Close(key);
    return 0;
}
