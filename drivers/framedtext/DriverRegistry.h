#pragma once
// The values a framed-text driver reads from the machine hive below
// "Software\Corvane\VELCOM32": the main key holds "TimeDelay", each meter's
// subkey (named after its model text) holds "Tekram" and "Accelerate".
// Numbers are read as the registry's DWORDs; a value that is missing or
// cannot be read as one counts as missing.

#include <cstdint>
#include <string>

namespace beacon::framedtext {

inline constexpr char kDriversKey[] = "Software\\Corvane\\VELCOM32";

// A number of the meter's subkey; fallback when it is missing.
uint32_t meterSetting(const std::string& meterName, const std::string& valueName, uint32_t fallback);
// "DriverKey" of the main key, the installation's authenticity key; false
// when it is missing.
bool driverKey(uint32_t& key);
// "TimeDelay" of the main key: signed hours; 0 when missing.
int32_t timeDelayHours();
// The connect options the meter's subkey adds: the infrared adapter unless
// "Tekram" is 0 (on when missing), and for a driver that offers the faster
// line, the 19200-baud switch when "Accelerate" is not 0 (off when missing).
uint32_t registryConnectOptions(const std::string& meterName, bool offersAcceleration);

} // namespace beacon::framedtext
