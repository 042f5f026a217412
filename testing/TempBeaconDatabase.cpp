/*
 * Builds an installation in a temporary folder, then loads, registers and creates the access
 * broker against it. The order matters: the registry is chosen before any key is written, and the
 * library is registered before the broker is created from its class id. Failed registry and broker
 * steps throw through require(). Once set up, OpenBroker() keeps the access key in key_, and
 * CloseBroker() hands it back, at the latest from the destructor.
 */
#include "testing/TempBeaconDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "data/common/DatabaseSchema.h"
#include "platform/com/Activation.h"
#include "platform/registry/RegKey.h"

namespace beacon::testing {

namespace {
constexpr const char* kApp = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion";

void require(bool ok, const std::string& what)
{
    if (!ok) throw std::runtime_error("TempBeaconDatabase: " + what);
}

// A new database is made once per process from the schema script and copied
// for each installation: a copy is a file copy, the script a few hundred
// statements each synced to disk.
void LayNewDatabase(const std::string& path)
{
    // Declared before the prepared path because the initialiser writes into this folder; both last
    // until the process ends.
    static TempDir folder;
    static const std::string prepared = [] {
        const std::string made = folder.File("Beacon.db");
        DatabaseSchema::createDatabase(made);
        return made;
    }();
    // With no overwrite option, copy_file throws if the target already exists.
    std::filesystem::copy_file(prepared, path);
}
} // namespace

TempBeaconDatabase::TempBeaconDatabase(bool ownRegistry)
{
    // As the first member declared, the registry is also destroyed last, after the broker and its
    // library.
    if (ownRegistry) registry_.emplace();
    std::filesystem::create_directories(dir_.File("Bin"));
    std::filesystem::create_directories(dir_.File("Data"));
    databasePath_ = dir_.File("Data/Beacon.db");
    lockPath_ = dir_.File("Data/Beacon.lock");
    LayNewDatabase(databasePath_);
    // The lock file is a database of its own, not a copy of the prepared one.
    platform::db::createDatabase(lockPath_);
    SetDatabaseValue("Path", databasePath_);
    SetDatabaseValue("Lock", lockPath_);
    platform::registry::RegKey target;
    require(target.Create(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\TargetDir") == ERROR_SUCCESS &&
                target.SetString("PATH", dir_.Path()) == ERROR_SUCCESS,
            "cannot write TargetDir");

    const char* bin = std::getenv("BEACON_BIN_DIR");
    require(bin != nullptr, "BEACON_BIN_DIR is not set");
    require(library_.Load(std::string(bin) + "/VelDBAccess.so") == ERROR_SUCCESS, library_.ErrorText());
    auto registerServer = library_.Function<DllRegisterServerFn>("DllRegisterServer");
    require(registerServer && registerServer() == S_OK, "cannot register VelDBAccess");
    // access_ is declared after library_, so the broker is released while its library object still
    // exists.
    require(SUCCEEDED(CoCreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess, nullptr, CLSCTX_INPROC_SERVER,
                                       VELDBACCESSLib::IAccess::Iid, access_.ReleaseAndGetVoidAddress())),
            "cannot create the broker");
}

TempBeaconDatabase::~TempBeaconDatabase() { CloseBroker(); }

void TempBeaconDatabase::SetDatabaseValue(const char* name, const std::string& value)
{
    platform::registry::RegKey key;
    require(key.Create(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\Database") == ERROR_SUCCESS &&
                key.SetString(name, value) == ERROR_SUCCESS,
            std::string("cannot write ") + name);
}

void TempBeaconDatabase::DeleteDatabaseValue(const char* name)
{
    platform::registry::RegKey key;
    require(key.Open(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\Database", KEY_ALL_ACCESS) == ERROR_SUCCESS &&
                key.DeleteValue(name) == ERROR_SUCCESS,
            std::string("cannot delete ") + name);
}

DWORD TempBeaconDatabase::OpenBroker()
{
    DWORD key = 0;
    // A second successful Open would replace the kept key, so close the broker before opening it
    // again.
    if (SUCCEEDED(access_->Open(&key))) key_ = key;
    return key;
}

HRESULT TempBeaconDatabase::CloseBroker()
{
    // Zero means not open, so closing twice answers S_OK without another call. A failed Close
    // keeps the key, and a later call tries again.
    if (key_ == 0 || !access_) return S_OK;
    const HRESULT hr = access_->Close(key_);
    if (SUCCEEDED(hr)) key_ = 0;
    return hr;
}

} // namespace beacon::testing
