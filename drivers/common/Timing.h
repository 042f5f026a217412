#pragma once
// A driver framework's pauses and time-outs. The protocol's own values hold unless
// the environment scales them for tests: BEACON_SERIAL_PAUSE_PERCENT scales
// pauses (0 drops them), BEACON_SERIAL_TIMEOUT_PERCENT scales time-outs (never
// below 1 ms). A pseudo-terminal has no baud limit, so neither changes what
// goes over the wire, only how long the driver waits. Waits and pauses run on
// the port's clock: on the in-memory pair that clock is virtual and the
// protocol's own values cost no real time.

#include <cstdint>

namespace beacon::drivers {

class Timing {
public:
    Timing(); // reads the environment
    Timing(uint32_t pausePercent, uint32_t timeoutPercent)
        : pausePercent_(pausePercent), timeoutPercent_(timeoutPercent)
    {}
    uint32_t pause(uint32_t ms) const { return static_cast<uint32_t>(uint64_t{ms} * pausePercent_ / 100); }
    uint32_t timeout(uint32_t ms) const;

private:
    uint32_t pausePercent_ = 100;
    uint32_t timeoutPercent_ = 100;
};

} // namespace beacon::drivers
