// The simulated framed-text meter on a pseudo-terminal: a change of its
// faults acts on the bytes sent after the change, however far the meter's
// thread lags behind the line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drivers/framedtext/FrameCodec.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"

namespace beacon::framedtext::sim {
namespace {

// The port's end of the simulated meter's line.
class PortEnd {
public:
    explicit PortEnd(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~PortEnd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    void send(const std::string& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Up to count bytes; fewer when the meter sends nothing more for a long while.
    std::string receive(size_t count)
    {
        std::string out;
        while (out.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            char byte = 0;
            if (::poll(&p, 1, 5000) <= 0 || ::read(fd_, &byte, 1) != 1) break;
            out += byte;
        }
        return out;
    }

private:
    int fd_;
};

TEST(FramedMeterSimulatorTest, FaultsChangeForTheBytesSentAfterTheChange)
{
    struct Case {
        const char* name;
        Faults before, after;
        std::string expected; // for "R", CR and CAN sent before the change, 0x13 after it
    };
    // The echo, the line's ACK, and the ACK that ends the command (it answers nothing).
    const std::string echoAndAcks = std::string("R") + char(ACK) + char(ACK);
    const std::vector<Case> cases = {
        // The CAN came while the meter behaved: it is answered.
        {"silenced", {.slowAnswerMs = 200}, {.silent = true}, echoAndAcks + char(NAK)},
        // The CAN came while the meter was silent: it stays unanswered, so no
        // stale reply waits in the line for the next exchange.
        {"silence ended", {.silent = true, .slowAnswerMs = 200, .armedBy = 'R'}, {}, echoAndAcks + "\x13"},
    };
    for (const Case& c : cases) {
        FramedMeterSimulator meter({{}, {}, {'R'}});
        PortEnd port(meter.devicePath());
        ASSERT_TRUE(port.ok()) << c.name;
        meter.setFaults(c.before);
        // The meter's thread is still busy answering "R" when the faults change.
        port.send(std::string("R\r") + char(CAN));
        meter.setFaults(c.after);
        port.send("\x13");
        EXPECT_EQ(port.receive(c.expected.size()), c.expected) << c.name;
    }
}

} // namespace
} // namespace beacon::framedtext::sim
