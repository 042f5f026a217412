#pragma once
// Bringing a meter online and offline: Connect tries the port asked for, then
// every other existing port 1 to 4 in order, and keeps the driver's name.
#include <cstdint>

#include "platform/com/HResult.h"

namespace velmeter {

// True when COM<port> can be opened (the device the serial layer maps it to);
// the port is closed again at once and not configured.
bool PortExists(std::int16_t port);

class CMeterConnection {
public:
    HRESULT Connect(std::int16_t* pPort, std::int32_t* pPortChanged);
    HRESULT Disconnect();

private:
    // One GetMtrOnline on `port`; true when a meter answered there. A failure
    // in the scan reads the host's error record and drops it.
    bool TryPort(std::int16_t port, bool asked);
};

} // namespace velmeter
