#pragma once
// The values a meter driver reads from the machine hive below
// "Software\Corvane\VELCOM32": the main key holds "TimeDelay" and the
// installation's "DriverKey", each meter's subkey (named after its meter
// text) holds the meter's own settings. Numbers are read as the registry's
// DWORDs; a value that is missing or cannot be read as one counts as missing
// (one that is there, a text typed in by hand, is told in the error log).

#include <cstdint>
#include <string>

namespace beacon::drivers {

inline constexpr char kDriversKey[] = "Software\\Corvane\\VELCOM32";

// A number of the meter's subkey; fallback when it is missing.
uint32_t meterSetting(const std::string& meterName, const std::string& valueName, uint32_t fallback);
// "DriverKey" of the main key, the installation's authenticity key; false
// when it is missing.
bool driverKey(uint32_t& key);
// "TimeDelay" of the main key: signed hours; 0 when missing.
int32_t timeDelayHours();

} // namespace beacon::drivers
