#pragma once
// The cable and battery checks of the Meridel download cable, run on the
// open port before the meter is woken. Both restore the line properties they
// change on every way out.

#include "drivers/serial/ComportObj.h"

namespace beacon::meridel {

// The cable loops RTS back to DSR: DSR reads on, off, on as RTS goes on, off, on.
bool CableDetected(serialdrv::ComportObj& port);
// The cable's battery answers RTS pulses with CTS: at most 30 pulses.
bool BatteryGood(serialdrv::ComportObj& port);

inline constexpr int kBatteryPulses = 30;

} // namespace beacon::meridel
