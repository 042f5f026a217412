/*
 * Scales waits by percentages that are read from the environment once, at construction.
 */
#include "drivers/common/Timing.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace beacon::drivers {
namespace {

uint32_t percentFromEnv(const char* name)
{
    const char* text = std::getenv(name);
    uint32_t value = 100;
    if (text && *text) {
        const auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
        // The whole text must be a number from 0 to 100; "50x", "-1" and "101" all give 100.
        if (ec != std::errc() || *end != '\0' || value > 100) value = 100;
    }
    return value;
}

} // namespace

Timing::Timing()
    : pausePercent_(percentFromEnv("BEACON_SERIAL_PAUSE_PERCENT")),
      timeoutPercent_(percentFromEnv("BEACON_SERIAL_TIMEOUT_PERCENT"))
{}

uint32_t Timing::timeout(uint32_t ms) const
{
    // 64-bit arithmetic keeps the product from overflowing; 5 ms at 10 percent becomes 0 and is
    // raised to 1.
    const uint64_t scaled = uint64_t{ms} * timeoutPercent_ / 100;
    return scaled == 0 && ms != 0 ? 1u : static_cast<uint32_t>(scaled);
}

} // namespace beacon::drivers
