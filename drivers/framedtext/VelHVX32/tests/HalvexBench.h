#pragma once
// What a VelHVX32 test stands on: its own registry, a simulated Halvex on
// COM5 and the driver loaded as the host loads it, with the protocol's own
// time-outs (on the in-memory pair its clock is virtual).

#include <stdlib.h>

#include <memory>
#include <string>

#include "drivers/framedtext/VelHVX32/tests/sim/HalvexMeterSimulator.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace beacon::halvex {

inline constexpr int16_t kTestPort = 5;

struct HalvexBench {
    explicit HalvexBench(int kind, sim::Line line = sim::Line::PseudoTerminal) : meter(kind, line)
    {
        testing::pointComAt(kTestPort, meter.devicePath(), line == sim::Line::Memory);
        // A busy machine can hold the meter's thread past a shortened 100 ms
        // wake-up; the tests on a pseudo-terminal never wait for a time-out.
        ::unsetenv("BEACON_SERIAL_TIMEOUT_PERCENT");
        drv = std::make_unique<testing::LoadedDriver>("VelHVX32");
    }

    // JX_GetMtrOnline on COM5; 0 on success.
    int32_t online()
    {
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        return drv->getMtrOnline(driverName, kTestPort, meterName);
    }

    testing::TempRegistry registry;
    sim::HalvexMeterSimulator meter;
    std::unique_ptr<testing::LoadedDriver> drv;
};

} // namespace beacon::halvex
