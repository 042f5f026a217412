#pragma once
// A meter driver library loaded the way the driver host loads it: dlopen and
// its JX_ functions by name.

#include <cstdint>
#include <string>

#include "drivers/api/JxDriverApi.h"

namespace beacon::testing {

class LoadedDriver {
public:
    // Loads Bin/<name>.so from BEACON_BIN_DIR; fails the test when it cannot.
    explicit LoadedDriver(const std::string& name);
    ~LoadedDriver();
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    // A function by name, or null when the library does not export it.
    template <typename F>
    F get(const char* name) const
    {
        return reinterpret_cast<F>(symbol(name));
    }

    PFN_JX_GetMtrOnline getMtrOnline;
    PFN_JX_SetMtrOffline setMtrOffline;
    PFN_JX_GetMtrConfig getMtrConfig;
    PFN_JX_GetMtrSetup getMtrSetup;
    PFN_JX_PutMtrSetup putMtrSetup;
    PFN_JX_GetMeasData getMeasData;
    PFN_JX_GetParameterConfig getParameterConfig;
    PFN_JX_ErrorCode errorCode;
    PFN_JX_GetErrorMsg getErrorMsg;
    PFN_JX_GetKey getKey;

    ERRORREC lastError() const;
    std::string lastErrorText() const;
    // Checks the last error's class and number, and its text when given.
    void expectError(int16_t classId, int16_t number, const char* text = nullptr) const;

private:
    void* symbol(const char* name) const;
    void* handle_ = nullptr;
};

// Writes the installation's authenticity key, the main key's "DriverKey",
// into the current registry (a test's TempRegistry); drivers answer
// JX_GetKey only under it.
void writeDriverKey(uint32_t key);

// Points BEACON_COM<port> at a simulated device's line. On a pseudo-terminal
// pauses are dropped and time-outs shortened; on the in-memory pair, whose
// clock is virtual, the protocol's own values hold.
void pointComAt(int port, const std::string& devicePath, bool virtualClock);

} // namespace beacon::testing
