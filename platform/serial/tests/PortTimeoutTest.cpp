// Read and write timing of a Port on the in-memory pair's virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/serial/MemoryLink.h"
#include "platform/serial/Port.h"

namespace platform::serial {
namespace {

// A Port on one end of a pair whose virtual clock starts at 0, so the clock's reading is the time
// the port's calls have taken.
struct Pair {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    MemoryLink* far = nullptr;
    std::unique_ptr<MemoryLink> farOwner;
    std::unique_ptr<Port> port;
    Pair()
    {
        auto [a, b] = MemoryLink::makePair(clock);
        far = b.get();
        farOwner = std::move(b);
        port = std::make_unique<Port>(std::move(a));
    }
};

// One read: its timeouts, what arrives when, and the byte count and duration expected.
struct ReadCase {
    const char* name;
    Timeouts timeouts;
    std::vector<std::pair<int64_t, int>> arrivals; // (ms from start, byte count)
    size_t asked;
    size_t expectGot;
    int64_t expectElapsedMs;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PortReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PortReadTest, ReturnsWhatArrivedWithinTheTimeouts)
{
    const ReadCase& c = GetParam();
    Pair p;
    // Arrivals are scheduled before the read starts, as the read itself moves the clock forward.
    for (auto [at, count] : c.arrivals) p.far->sendAfter(at, std::vector<uint8_t>(count, 0x41));
    p.port->setTimeouts(c.timeouts);
    std::vector<uint8_t> buffer(c.asked);
    EXPECT_EQ(p.port->read(buffer.data(), buffer.size()), c.expectGot);
    EXPECT_EQ(p.clock->nowMs(), c.expectElapsedMs);
}

// The timeouts start with interval, multiplier and constant. Asking for 4 bytes with multiplier 10
// and constant 50 gives 4 x 10 + 50 = 90 ms. With an interval of 20, a byte at 5 and the next at
// 40 end the read at 25, while gaps of 10 and 15 let it run on to 30. The largest interval with
// zero totals returns what is queued without waiting.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortReadTest,
    ::testing::Values(ReadCase{"TotalTimeoutIsMultiplierTimesCountPlusConstant", {0, 10, 50, 0, 0}, {}, 4, 0, 90},
                      ReadCase{"AllBytesInTimeReturnAtOnce", {0, 10, 50, 0, 0}, {{30, 4}}, 4, 4, 30},
                      ReadCase{"PartialAnswerEndsAtTheTotal", {0, 10, 50, 0, 0}, {{30, 2}}, 4, 2, 90},
                      ReadCase{"IntervalEndsAfterAGap", {20, 0, 0, 0, 0}, {{5, 1}, {40, 3}}, 4, 1, 25},
                      ReadCase{
                          "IntervalKeepsGoingWhileBytesFlow", {20, 0, 0, 0, 0}, {{5, 1}, {15, 1}, {30, 2}}, 4, 4, 30},
                      ReadCase{"ImmediateModeReturnsWhatIsQueued", {kMaxDword, 0, 0, 0, 0}, {{0, 2}, {10, 2}}, 4, 2, 0},
                      ReadCase{"LateBytesMissTheTotal", {0, 0, 100, 0, 0}, {{150, 1}}, 1, 0, 100}),
    [](const auto& info) { return info.param.name; });

TEST(PortTimeoutTest, ReadExactlyNeedsEveryByteAndKeepsTheTimeouts)
{
    Pair p;
    const Timeouts before{1, 2, 3, 4, 5};
    p.port->setTimeouts(before);
    p.far->sendAfter(0, {1, 2});
    uint8_t buffer[3];
    // Two of three bytes count as a failure, and the call still uses them up: otherwise the next
    // read would end in 7 instead of 9.
    EXPECT_FALSE(p.port->readExactly(buffer, 3, 100));
    // The constant is 3 again, not the 100 that the call was given.
    EXPECT_EQ(p.port->getTimeouts().readTotalConstantMs, 3u);
    p.far->sendAfter(10, {7, 8, 9});
    ASSERT_TRUE(p.port->readExactly(buffer, 3, 100));
    EXPECT_EQ(buffer[2], 9);
}

TEST(PortTimeoutTest, PacedWritePausesBeforeEveryByte)
{
    Pair p;
    const uint8_t data[] = {'a', 'b', 'c'};
    ASSERT_TRUE(p.port->writePaced(data, 3, 20));
    // Three pauses of 20 ms, the first one ahead of the first byte.
    EXPECT_EQ(p.clock->nowMs(), 60);
    EXPECT_EQ(p.far->received(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

} // namespace
} // namespace platform::serial
