#include "drivers/framedtext/PortReads.h"

#include <algorithm>

namespace beacon::framedtext {

bool readWithin(platform::serial::Port& port, uint8_t* buffer, size_t count, uint32_t timeoutMs)
{
    // The per-byte share is the whole-number part per byte, at least 1 ms, so
    // that a total limit always stays in force.
    if (count == 0) return true;
    const platform::serial::Timeouts saved = port.getTimeouts();
    platform::serial::Timeouts t = saved;
    t.readIntervalMs = timeoutMs;
    t.readTotalMultiplierMs = std::max<uint32_t>(1, timeoutMs / static_cast<uint32_t>(count));
    t.readTotalConstantMs = 0;
    port.setTimeouts(t);
    const bool ok = port.read(buffer, count) == count;
    port.setTimeouts(saved);
    port.clearErrors();
    return ok;
}

} // namespace beacon::framedtext
