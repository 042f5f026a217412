#pragma once
// What every meter object test stands on: its own registry whose target
// folder holds the error log, a clock fixed at 14 December 2026 09:30, and
// BEACON_COM1 to BEACON_COM4 each set to a pseudo-terminal or a missing path
// (programs the test starts inherit them).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/serial/PseudoTerminal.h"
#include "platform/sys/Clock.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

namespace velmeter::testsupport {

class MeterTestEnvironment {
public:
    MeterTestEnvironment();
    ~MeterTestEnvironment();
    MeterTestEnvironment(const MeterTestEnvironment&) = delete;
    MeterTestEnvironment& operator=(const MeterTestEnvironment&) = delete;

    // A pseudo-terminal behind each port in `present`, a missing path behind the others.
    void Ports(const std::set<int>& present);
    // Points one port at a device path (a simulated meter's line).
    void Port(int port, const std::string& devicePath) const;
    // How many bytes reached the pseudo-terminal behind `port` (0 for none there).
    std::size_t Received(int port) const;
    // The log's entries without their time stamps: "code<TAB>message" each.
    std::vector<std::string> Log() const;
    // The installation root (the log lies in its Bin/).
    const std::string& Root() const { return root_.Path(); }

    beacon::testing::TempRegistry registry;

private:
    beacon::testing::TempDir root_;
    platform::sys::ScopedClock clock_;
    std::map<int, std::unique_ptr<platform::serial::PseudoTerminal>> ptys_;
};

} // namespace velmeter::testsupport
