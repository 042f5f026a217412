// A second process for the broker's tests: loads VelDBAccess, calls Open,
// prints the result as 0x%08x and closes the broker again. With "hold" it
// keeps the database open until its standard input ends, storing a patient
// at each line it reads; with "save" it stores one at once. Each store's
// result is printed as well. With "starts" it opens nothing at first: at
// each line it reads it opens, prints the result and closes again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "VelDBAccess/VelDBAccess.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Library.h"

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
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
    if (what == "starts") {
        for (int c = std::getchar(); c != EOF; c = std::getchar()) {
            if (c != '\n') continue;
            const HRESULT started = access->Open(&key);
            std::printf("0x%08x\n", static_cast<unsigned>(started));
            std::fflush(stdout);
            if (SUCCEEDED(started)) access->Close(key);
        }
        return 0;
    }
    const HRESULT hr = access->Open(&key);
    std::printf("0x%08x\n", static_cast<unsigned>(hr));
    std::fflush(stdout);
    // Stores a patient through the broker's server-side connection and prints the result.
    const auto save = [&] {
        platform::com::ComPtr<VELDBACCESSLib::IConnections> connections;
        IUnknown* lent = nullptr;
        HRESULT saved = access->QueryInterface(connections.ReleaseAndGetAddressOf());
        if (SUCCEEDED(saved)) saved = connections->GetConnection(key, VELDBACCESSLib::SERVER_SIDE_CURSOR, &lent);
        if (auto connection = SUCCEEDED(saved) ? platform::db::connectionOf(lent) : nullptr) {
            try {
                connection->execute("INSERT INTO PATIENT (PatientID, FirstName, LastName, DateOfBirth)"
                                    " VALUES ('PROBE', 'Probe', 'Probe', 40000)");
            } catch (const platform::db::DbError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                saved = E_FAIL;
            }
        }
        std::printf("0x%08x\n", static_cast<unsigned>(saved));
        std::fflush(stdout);
    };
    if (what == "save" && SUCCEEDED(hr)) save();
    // Holding, each line read stores a patient; the end of the input closes.
    if (what == "hold")
        for (int c = std::getchar(); c != EOF; c = std::getchar())
            if (c == '\n' && SUCCEEDED(hr)) save();
    if (SUCCEEDED(hr)) access->Close(key);
    return 0;
}
