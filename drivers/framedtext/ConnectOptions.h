#pragma once
// The connect options a framed-text meter's subkey of the drivers' registry
// key adds to those its driver asks for.

#include <cstdint>
#include <string>

namespace beacon::framedtext {

// The infrared adapter unless "Tekram" is 0 (on when missing), and for a
// driver that offers the faster line, the 19200-baud switch when "Accelerate"
// is not 0 (off when missing).
uint32_t registryConnectOptions(const std::string& meterName, bool offersAcceleration);

} // namespace beacon::framedtext
