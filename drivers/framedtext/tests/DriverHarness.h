#pragma once
// Loads a driver library the way the driver host does (dlopen, functions by
// name) and runs it against a simulated meter on a pseudo-terminal or, for
// faults that only wait for time-outs, on the in-memory pair's virtual clock.

#include <memory>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "testing/TempRegistry.h"

namespace beacon::framedtext {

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

private:
    void* symbol(const char* name) const;
    void* handle_ = nullptr;
};

// The port number the tests give the simulated meter (BEACON_COM5).
inline constexpr int16_t kTestPort = 5;

// What a driver test stands on, set up before it loads the driver: its own
// registry and a simulated meter on COM5. On a pseudo-terminal pauses and
// time-outs are shortened; on the in-memory pair they keep the protocol's
// values, since its clock is virtual.
class MeterBench {
public:
    explicit MeterBench(const sim::MeterProfile& profile, sim::Line line = sim::Line::PseudoTerminal);

    beacon::testing::TempRegistry registry;
    sim::FramedMeterSimulator meter;
};

// Writes a number below "Software\Corvane\VELCOM32" (subKey empty: the key itself).
void putDriverValue(const std::string& subKey, const std::string& name, uint32_t value);

} // namespace beacon::framedtext
