#pragma once
// The driver the host has connected, run in the helper process: the port
// probe, the named load, detection over the registered drivers and the
// authenticity check. One per process, used from the Com32 object's thread.
#include <cstdint>
#include <random>
#include <string>

#include "DriverHelper.h"
#include "ErrorObj.h"
#include "OldException.h"
#include "TMeterList.h"

namespace velcom32 {

class HostDriver {
public:
    explicit HostDriver(std::string binDir);

    // Connects a meter on COM<port>: the driver registered for `meterName`,
    // or, with an empty name, the first registered driver that answers.
    // Returns nCallResult (0 or 1) with `error` set as the failure says;
    // both texts are emptied on failure. A helper that dies during the
    // named connect throws HelperFault.
    std::int32_t Connect(std::string& driverName, std::int16_t port, std::string& meterName, ErrorObj& error);
    // Takes the driver offline and unloads it.
    void Disconnect();

    // Calls a function of the connected driver. No driver, or none of that
    // name: VelComConException 105. A result of 1 raises the driver's own
    // error (OldException). A helper that dies in the call throws HelperFault
    // and the driver counts as unloaded.
    DriverReply Call(const DriverCall& call, const DriverHelper::Progress& progress = {});
    // The driver's last error record and message, as its OldException.
    OldException DriverError();

    bool Loaded() const { return loaded_; }
    bool SimulateProgress() const { return simulateProgress_; }
    DriverHelper& Helper() { return helper_; }

private:
    bool ProbeComPort(std::int16_t port, ErrorObj& error);
    bool LoadMeterDriver(const TMeterList& list, std::string& driverName, std::int16_t port, std::string& meterName);
    bool DetectMeterDriver(TMeterList& list, std::string& driverName, std::int16_t port, std::string& meterName);
    // Tries one entry during detection; false (with a log line) when it does not answer.
    bool TryEntry(const TMeterRec& entry, std::string& driverName, std::int16_t port, std::string& meterName);
    bool Authentic();
    void Unload();

    DriverHelper helper_;
    std::mt19937 random_;
    bool loaded_ = false;
    bool simulateProgress_ = false;
};

} // namespace velcom32
