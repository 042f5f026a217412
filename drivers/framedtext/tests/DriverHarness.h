#pragma once
// Runs a driver library loaded as the driver host does it against a simulated meter on a pseudo-terminal or, for
// faults that only wait for time-outs, on the in-memory pair's virtual clock.

#include <memory>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "testing/LoadedDriver.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "testing/TempRegistry.h"

namespace beacon::framedtext {

using beacon::testing::LoadedDriver;

// The port number the tests give the simulated meter (BEACON_COM5).
inline constexpr int16_t kTestPort = 5;

// What a driver test stands on, set up before it loads the driver: its own
// registry and a simulated meter on COM5. On a pseudo-terminal pauses and
// time-outs are shortened; on the in-memory pair they keep the protocol's
// values, since its clock is virtual.
class MeterBench {
public:
    explicit MeterBench(const sim::MeterProfile& profile, sim::Line line = sim::Line::PseudoTerminal);

    beacon::testing::TempRegistry registry;
    sim::FramedMeterSimulator meter;
};

// Writes a number below "Software\Corvane\VELCOM32" (subKey empty: the key itself).
void putDriverValue(const std::string& subKey, const std::string& name, uint32_t value);

} // namespace beacon::framedtext
