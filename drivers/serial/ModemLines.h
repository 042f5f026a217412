#pragma once
// Readings of the modem lines that download cables answer on.

#include "drivers/serial/ComportObj.h"

namespace beacon::serialdrv {

// Whether DSR follows RTS: it reads on, off, on as RTS goes on, off, on (a
// cable that loops RTS back to DSR). RTS ends on; callers restore it.
bool DsrFollowsRts(ComportObj& port);

} // namespace beacon::serialdrv
