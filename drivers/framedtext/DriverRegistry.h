#pragma once
// The values a framed-text driver reads from the machine hive below
// "Software\Corvane\VELCOM32".

#include <cstdint>
#include <string>

namespace beacon::framedtext {

// A number of the meter's subkey; fallback when the key or value is missing.
uint32_t meterSetting(const std::string& meterName, const std::string& valueName, uint32_t fallback);
// "TimeDelay" of the main key in hours; 0 when missing.
int32_t timeDelayHours();

}  // namespace beacon::framedtext
