#pragma once
// A connection to a simulated Tessera on the in-memory pair (virtual clock:
// a silent meter costs no real time), opened on COM7.

#include <stdlib.h>

#include <memory>

#include "drivers/serial/VelTSR32/TVelComPort.h"
#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"

namespace beacon::tessera {

struct TesseraConnection {
    explicit TesseraConnection(sim::Line line = sim::Line::Memory) : meter(line)
    {
        ::setenv("BEACON_COM7", meter.devicePath().c_str(), 1);
        com.InitialComport(7);
        com.OpenComport();
    }
    sim::TesseraMeterSimulator meter;
    TVelComPort com;
};

} // namespace beacon::tessera
