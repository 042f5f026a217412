// Ports opened by COM name on in-memory endpoints published in the process:
// found only when published, one port at a time, and timed on the pair's
// virtual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/serial/MemoryPorts.h"
#include "platform/serial/Port.h"

namespace platform::serial {
namespace {

// Publishes the near end of a pair as "meter" and maps COM11 to it through the environment, while
// the test holds the far end and plays the device. The destructor undoes both, so neither the
// endpoint nor the mapping reaches a later test.
class MemoryPortsTest : public ::testing::Test {
protected:
    MemoryPortsTest()
    {
        auto [near, far] = MemoryLink::makePair(clock);
        farEnd = std::move(far);
        MemoryPorts::publish("meter", std::shared_ptr<MemoryLink>(std::move(near)));
        ::setenv("BEACON_COM11", "memory:meter", 1);
    }
    ~MemoryPortsTest() override
    {
        MemoryPorts::withdraw("meter");
        ::unsetenv("BEACON_COM11");
    }

    // Member initializers run before the constructor's body, so the clock exists when makePair
    // needs it.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<MemoryLink> farEnd;
};

TEST_F(MemoryPortsTest, ComPortMappedToAnEndpointTalksToItsFarEnd)
{
    auto port = Port::open("COM11");
    ASSERT_TRUE(port);
    const uint8_t out[] = {0x18, 0x0D};
    EXPECT_EQ(port->write(out, 2), 2u);
    EXPECT_EQ(farEnd->received(), (std::vector<uint8_t>{0x18, 0x0D}));
    farEnd->sendAfter(250, {0x15});
    uint8_t in = 0;
    // The byte is due at 250 ms, well within the limit of 1000.
    ASSERT_TRUE(port->readExactly(&in, 1, 1000));
    EXPECT_EQ(in, 0x15);
    EXPECT_EQ(clock->nowMs(), 250); // waited on the virtual clock
    port->sleepMs(40);
    EXPECT_EQ(clock->nowMs(), 290);
}

TEST_F(MemoryPortsTest, OnePortAtATimeAndAgainAfterItClosed)
{
    auto first = Port::open("COM11");
    ASSERT_TRUE(first);
    uint32_t error = 0;
    EXPECT_FALSE(Port::open("COM11", &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // Destroying the port frees the endpoint for the next open.
    first.reset();
    EXPECT_TRUE(Port::open("COM11", &error));
    // The variable still held ERROR_ACCESS_DENIED from the refused open, so this shows that a
    // successful open resets it.
    EXPECT_EQ(error, 0u);
}

// Endpoint names must match exactly: an empty name, a trailing space or another letter case is not
// found.
TEST_F(MemoryPortsTest, OnlyPublishedEndpointsAreFound)
{
    const struct {
        const char* path;
        uint32_t error;
    } cases[] = {{"memory:other", ERROR_FILE_NOT_FOUND},
                 {"memory:", ERROR_FILE_NOT_FOUND},
                 {"memory:meter ", ERROR_FILE_NOT_FOUND},
                 {"memory:METER", ERROR_FILE_NOT_FOUND}};
    for (const auto& c : cases) {
        uint32_t error = 0;
        EXPECT_FALSE(Port::openDevice(c.path, &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    // The COM11 mapping is still in place here, so the open fails for want of the endpoint alone.
    MemoryPorts::withdraw("meter");
    uint32_t error = 0;
    EXPECT_FALSE(Port::open("COM11", &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

// Withdrawing a name only stops new opens. A port that is already open keeps its endpoint alive
// and still reaches the far end.
TEST_F(MemoryPortsTest, PortStaysUsableAfterItsEndpointIsWithdrawn)
{
    auto port = Port::open("COM11");
    ASSERT_TRUE(port);
    MemoryPorts::withdraw("meter");
    const uint8_t out = 0x1D;
    EXPECT_EQ(port->write(&out, 1), 1u);
    EXPECT_EQ(farEnd->received(), std::vector<uint8_t>{0x1D});
}

} // namespace
} // namespace platform::serial
