#pragma once
// Who this workstation and its processes are, for a record that other
// workstations read: the name people know it by, the machine's own
// identity, and the boot it runs in (a new one at every start of the
// system), with the start of a process within that boot, so a process number
// the system gave anew is never taken for the process that had it before.
//
// Tests stand in for a second workstation with the environment variable
// BEACON_TEST_WORKSTATION: when set, it is this workstation's name and gives
// it a machine identity of its own.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::sys {

struct Workstation {
    std::string name;      // the host name
    std::string machineId; // empty when the system keeps none
    std::string bootId;    // empty when the system tells none
};

Workstation ThisWorkstation();

// When process `pid` of this boot started (clock ticks since the boot);
// nothing when no such process runs (or it ended and waits to be reaped).
std::optional<std::uint64_t> ProcessStartTicks(int pid);

} // namespace platform::sys
