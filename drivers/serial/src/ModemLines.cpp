/*
 * Tells whether DSR mirrors RTS by switching RTS on, off and on again, reading DSR after each
 * step; RTS stays on.
 */
#include "drivers/serial/ModemLines.h"

namespace beacon::serialdrv {

bool DsrFollowsRts(ComportObj& port)
{
    port.SetRTS(true);
    const bool first = port.DSR_On();
    port.SetRTS(false);
    const bool second = port.DSR_On();
    port.SetRTS(true);
    const bool third = port.DSR_On();
    return first && !second && third;
}

} // namespace beacon::serialdrv
