/*
 * Tests the download cable through its control lines: each check saves two line properties,
 * switches them on, watches DSR or CTS while RTS changes, and lets Restore put the old settings
 * back on return or exception.
 */
#include "drivers/serial/VelMRD32/MeridelChecks.h"

#include "drivers/serial/ModemLines.h"

namespace beacon::meridel {
namespace {

// Remembers two line properties and puts them back however the scope ends.
class Restore {
public:
    Restore(serialdrv::ComportObj& port, bool (serialdrv::ComportObj::*get)() const,
            void (serialdrv::ComportObj::*set)(bool))
        : port_(port), set_(set), value_((port.*get)())
    {}
    // An exception leaving a destructor would end the program, so a failed restore is dropped.
    ~Restore()
    {
        try {
            (port_.*set_)(value_);
        } catch (...) {
            // The port is failing already; the check's own error goes on.
        }
    }

private:
    serialdrv::ComportObj& port_;
    void (serialdrv::ComportObj::*set_)(bool);
    bool value_;
};

} // namespace

bool CableDetected(serialdrv::ComportObj& port)
{
    using C = serialdrv::ComportObj;
    Restore rts(port, &C::RTS_Enabled, &C::SetRTS_Enabled);
    Restore dsr(port, &C::DSR_Enabled, &C::SetDSR_Enabled);
    port.SetRTS_Enabled(true);
    port.SetDSR_Enabled(true);
    return serialdrv::DsrFollowsRts(port);
}

bool BatteryGood(serialdrv::ComportObj& port)
{
    using C = serialdrv::ComportObj;
    Restore rts(port, &C::RTS_Enabled, &C::SetRTS_Enabled);
    Restore cts(port, &C::CTS_Enabled, &C::SetCTS_Enabled);
    port.SetRTS_Enabled(true);
    port.SetCTS_Enabled(true);
    // CTS is read before the first pulse, so a line already on passes without one; otherwise it is
    // read again after each pulse, 31 reads at most.
    bool on = port.CTS_On();
    for (int pulse = 0; pulse < kBatteryPulses && !on; ++pulse) {
        port.SetRTS(true);
        port.SetRTS(false);
        on = port.CTS_On();
    }
    return on;
}

} // namespace beacon::meridel
