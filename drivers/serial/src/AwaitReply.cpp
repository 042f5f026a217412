/*
 * Gathers input from a port until the caller's test accepts the text or the limit, counted on the
 * port's own clock, has run out.
 */
#include "drivers/serial/AwaitReply.h"

namespace beacon::serialdrv {

bool AwaitInput(ComportObj& port, uint32_t limitMs)
{
    // WaitForData gives up only once more than its milliseconds passed.
    return limitMs == 0 ? port.DataAvailableHook() : port.WaitForData(limitMs - 1);
}

bool AwaitReply(ComportObj& port, std::string& reply, uint32_t limitMs,
                const std::function<bool(const std::string&)>& done)
{
    const int64_t start = port.NowMs();
    for (;;) {
        // Tested before the clock, so a reply that is already complete succeeds even with a limit
        // of 0.
        if (done(reply)) return true;
        const int64_t leftMs = static_cast<int64_t>(limitMs) - (port.NowMs() - start);
        if (leftMs <= 0) return false;
        if (AwaitInput(port, static_cast<uint32_t>(leftMs))) reply += port.ReadAvailable();
    }
}

} // namespace beacon::serialdrv
