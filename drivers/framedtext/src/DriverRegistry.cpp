/*
 * Answers each setting with the caller's fallback, whatever the names, and the time delay with 0.
 */
#include "drivers/framedtext/DriverRegistry.h"

namespace beacon::framedtext {

uint32_t meterSetting(const std::string&, const std::string&, uint32_t fallback) { return fallback; }

int32_t timeDelayHours() { return 0; }

}  // namespace beacon::framedtext
