/*
 * Loads a driver module at run time and looks up its JX_ entry points by name, so that tests call
 * it through function pointers. Those pointers are good only while the LoadedDriver lives, since
 * its destructor closes the module. The free functions prepare what lies outside the module: a
 * registry value, and environment variables that stay set for the whole process.
 */
#include "testing/LoadedDriver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "platform/registry/RegKey.h"

namespace beacon::testing {

LoadedDriver::LoadedDriver(const std::string& name)
{
    const char* bin = std::getenv("BEACON_BIN_DIR");
    // With the variable unset, a name "X" gives "./X.so"; the slash makes dlopen take it as a path
    // instead of searching the library directories.
    const std::string path = std::string(bin ? bin : ".") + "/" + name + ".so";
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failed load is recorded but does not stop the constructor, so the object can exist with a
    // null handle.
    EXPECT_NE(handle_, nullptr) << ::dlerror();
    getMtrOnline = get<PFN_JX_GetMtrOnline>("JX_GetMtrOnline");
    setMtrOffline = get<PFN_JX_SetMtrOffline>("JX_SetMtrOffline");
    getMtrConfig = get<PFN_JX_GetMtrConfig>("JX_GetMtrConfig");
    getMtrSetup = get<PFN_JX_GetMtrSetup>("JX_GetMtrSetup");
    putMtrSetup = get<PFN_JX_PutMtrSetup>("JX_PutMtrSetup");
    getMeasData = get<PFN_JX_GetMeasData>("JX_GetMeasData");
    getParameterConfig = get<PFN_JX_GetParameterConfig>("JX_GetParameterConfig");
    errorCode = get<PFN_JX_ErrorCode>("JX_ErrorCode");
    getErrorMsg = get<PFN_JX_GetErrorMsg>("JX_GetErrorMsg");
    getKey = get<PFN_JX_GetKey>("JX_GetKey");
}

LoadedDriver::~LoadedDriver()
{
    if (handle_) ::dlclose(handle_);
}

// The null check matters: glibc reads a null handle as RTLD_DEFAULT and would search the whole
// process.
void* LoadedDriver::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

ERRORREC LoadedDriver::lastError() const
{
    ERRORREC rec{};
    errorCode(&rec);
    return rec;
}

std::string LoadedDriver::lastErrorText() const
{
    char text[JX_ERROR_TEXT_SIZE] = {};
    getErrorMsg(text);
    return text;
}

void LoadedDriver::expectError(int16_t classId, int16_t number, const char* text) const
{
    const ERRORREC e = lastError();
    EXPECT_EQ(e.classId, classId);
    EXPECT_EQ(e.number, number);
    // A null text checks the class and number alone.
    if (text) {
        EXPECT_EQ(lastErrorText(), text);
    }
}

void writeDriverKey(uint32_t key)
{
    EXPECT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VELCOM32", JX_DRIVER_KEY_VALUE, key),
              ERROR_SUCCESS);
}

void pointComAt(int port, const std::string& devicePath, bool virtualClock)
{
    ::setenv(("BEACON_COM" + std::to_string(port)).c_str(), devicePath.c_str(), 1);
    // Unsetting clears what an earlier call with virtualClock false left behind.
    if (virtualClock) {
        ::unsetenv("BEACON_SERIAL_PAUSE_PERCENT");
        ::unsetenv("BEACON_SERIAL_TIMEOUT_PERCENT");
    } else {
        ::setenv("BEACON_SERIAL_PAUSE_PERCENT", "0", 1);
        ::setenv("BEACON_SERIAL_TIMEOUT_PERCENT", "20", 1);
    }
}

} // namespace beacon::testing
