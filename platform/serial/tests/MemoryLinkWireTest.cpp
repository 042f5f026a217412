// The in-memory pair with its wire modelled: bytes take their frame's time
// at the line's speed and queue behind each other, a far end's handler takes
// each byte when it arrives, and ends at different speeds garble what they
// send each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/serial/MemoryLink.h"

namespace platform::serial {
namespace {

LineSettings Line(uint32_t baud)
{
    LineSettings s;
    s.baud = baud;
    s.stopBits = StopBits::Two;
    return s;
}

struct WiredPair {
    explicit WiredPair(uint32_t nearBaud, uint32_t farBaud)
    {
        auto [a, b] = MemoryLink::makePair(clock);
        nearEnd = std::move(a);
        farEnd = std::move(b);
        nearEnd->apply(Line(nearBaud));
        farEnd->apply(Line(farBaud));
        nearEnd->modelWire(true);
    }
    std::vector<uint8_t> readNear()
    {
        std::vector<uint8_t> got(64);
        got.resize(nearEnd->readAvailable(got.data(), got.size()));
        return got;
    }
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<MemoryLink> nearEnd;
    std::unique_ptr<MemoryLink> farEnd;
};

TEST(MemoryLinkWireTest, BytesTakeTheirFrameTime)
{
    // 19200 baud 8N2: 11 bits, 0.573 ms a byte.
    WiredPair p(19200, 19200);
    p.farEnd->sendAfter(0, std::vector<uint8_t>(10, 0x55));
    p.farEnd->sendAfter(0, {0x03}); // queued behind the ten still on the wire
    EXPECT_TRUE(p.readNear().empty());
    p.nearEnd->sleepMs(3);
    EXPECT_EQ(p.readNear().size(), 5u); // 5 x 0.573 = 2.86 ms
    ASSERT_TRUE(p.nearEnd->waitReadable(100));
    EXPECT_EQ(p.clock->nowUs(), 3438); // the sixth byte's end
    p.nearEnd->sleepMs(3);
    EXPECT_EQ(p.readNear().size(), 6u);
    EXPECT_EQ(p.clock->nowUs(), 6438);
    EXPECT_EQ(p.nearEnd->queues().inQueue, 0u);
}

TEST(MemoryLinkWireTest, FarEndHandlerAnswersWhenEachByteArrives)
{
    WiredPair p(9600, 9600);
    std::vector<int64_t> arrivals;
    p.farEnd->onReceive([&](MemoryLink& far) {
        uint8_t byte = 0;
        while (far.readAvailable(&byte, 1) == 1) {
            arrivals.push_back(p.clock->nowUs());
            far.sendAfter(0, {byte}); // an echo
        }
    });
    const uint8_t command[] = {'C', '4'};
    p.nearEnd->write(command, 2);
    EXPECT_TRUE(arrivals.empty()); // still on the wire
    ASSERT_TRUE(p.nearEnd->waitReadable(50));
    // 9600 8N2: 1.146 ms a byte; the echo of the first byte follows its arrival.
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0], 1146);
    EXPECT_EQ(p.clock->nowUs(), 2292);
    p.nearEnd->sleepMs(5);
    EXPECT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(p.readNear(), (std::vector<uint8_t>{'C', '4'}));
}

TEST(MemoryLinkWireTest, DifferentSpeedsGarble)
{
    const std::vector<uint8_t> sent = {0x06, 0x06, 0x02, 0x31, 0x32};
    struct Case {
        uint32_t nearBaud;
        uint32_t farBaud;
        bool garbled;
    };
    const Case cases[] = {{9600, 9600, false}, {19200, 19200, false}, {19200, 9600, true}, {9600, 19200, true}};
    for (const Case& c : cases) {
        WiredPair p(c.nearBaud, c.farBaud);
        p.farEnd->sendAfter(0, sent);
        p.nearEnd->sleepMs(20);
        const std::vector<uint8_t> got = p.readNear();
        EXPECT_EQ(got != sent, c.garbled) << c.nearBaud << " from " << c.farBaud;
        const uint32_t errors = p.nearEnd->takeLineErrors();
        if (!c.garbled) {
            EXPECT_EQ(errors, 0u);
        }
    }
    // The same speed with other stop bits reads as sent: only the first stop bit is checked.
    WiredPair p(9600, 9600);
    LineSettings oneStop = Line(9600);
    oneStop.stopBits = StopBits::One;
    p.nearEnd->apply(oneStop);
    p.farEnd->sendAfter(0, sent);
    p.nearEnd->sleepMs(20);
    EXPECT_EQ(p.readNear(), sent);
}

TEST(MemoryLinkWireTest, AFasterReceiverSeesAFramingError)
{
    // 0x00 at 9600 read at 19200: the long start and data bits fill the
    // receiver's whole frame, its stop bit included.
    WiredPair p(19200, 9600);
    p.farEnd->sendAfter(0, {0x00});
    p.nearEnd->sleepMs(5);
    const std::vector<uint8_t> got = p.readNear();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], 0x00);
    EXPECT_EQ(p.nearEnd->takeLineErrors() & CE_FRAME, CE_FRAME);
}

} // namespace
} // namespace platform::serial
