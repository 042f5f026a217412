#pragma once
// A database installation for one test: its own registry, a folder with
// Bin/ (where the error log goes) and Data/ holding a fresh database and lock
// file, the registry values that name them, and the access broker
// (VelDBAccess from the build) registered, ready to be opened.
#include <optional>
#include <string>

#include "VelDBAccess/VelDBAccess.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Library.h"
#include "testing/TempRegistry.h"

namespace beacon::testing {

class TempBeaconDatabase {
public:
    // Makes a registry of its own unless `ownRegistry` is false (the caller's
    // registry is used). Throws std::runtime_error when the set-up fails.
    explicit TempBeaconDatabase(bool ownRegistry = true);
    ~TempBeaconDatabase();

    const std::string& Root() const { return dir_.Path(); }
    const std::string& DatabasePath() const { return databasePath_; }
    const std::string& LockPath() const { return lockPath_; }
    std::string ErrorLog() const { return ReadFile(dir_.File("Bin/ErrorLog.txt")); }
    // Sets or removes a value of the registry key "...\CurrentVersion\Database".
    void SetDatabaseValue(const char* name, const std::string& value);
    void DeleteDatabaseValue(const char* name);

    // Opens the broker and returns the access key (0 when Open failed); the
    // broker is closed again when the object goes, if still open.
    DWORD OpenBroker();
    HRESULT CloseBroker();
    VELDBACCESSLib::IAccess* Broker() const { return access_.Get(); }

private:
    std::optional<TempRegistry> registry_;
    TempDir dir_;
    std::string databasePath_, lockPath_;
    platform::sys::Library library_;
    platform::com::ComPtr<VELDBACCESSLib::IAccess> access_;
    DWORD key_ = 0;
};

} // namespace beacon::testing
