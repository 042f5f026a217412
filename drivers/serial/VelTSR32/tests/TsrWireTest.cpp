// The connection on the in-memory pair with its wire modelled at 8N2: each
// command byte waits its 1 ms transmit delay, then takes its frame's time
// on the wire, 0.57 ms at 19200 baud and 1.15 ms at 9600, where bytes sent
// 1 ms apart queue behind each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/serial/VelTSR32/tests/TesseraConnection.h"
#include "platform/serial/MemoryLink.h"

namespace beacon::tessera {
namespace {

// Milliseconds from the first to the last of twenty bytes written at once.
int64_t SpanOfTwentyBytes(TesseraConnection& c)
{
    const size_t from = c.meter.arrivals().size();
    c.com.Port().WriteString(std::string(20, 'x'));
    c.com.Port().SleepMs(50);
    const std::vector<int64_t> at = c.meter.arrivals();
    EXPECT_EQ(at.size(), from + 20);
    // The meter takes the twenty bytes as a command it does not know; the
    // next ready poll gets through.
    EXPECT_TRUE(c.com.Ready());
    return at.back() - at[from];
}

TEST(TsrWireTest, TransmitDelayAndFrameTimes)
{
    TesseraConnection c;
    c.meter.line().memoryEnd()->modelWire(true);
    ASSERT_TRUE(c.com.WakeUpTessera());
    // 9600 8N2: the wire, not the delay, sets the pace (19 x 1.146 ms).
    const int64_t slow = SpanOfTwentyBytes(c);
    EXPECT_GE(slow, 21);
    EXPECT_LE(slow, 22);
    c.com.SetBaudRate(19200);
    ASSERT_EQ(c.meter.speed(), 19200);
    // 19200 8N2: each byte is off the wire before the next one's delay ends.
    EXPECT_EQ(SpanOfTwentyBytes(c), 19);
    // The connection still works at the new speed.
    EXPECT_EQ(c.com.GetConfig(4), "210");
}

} // namespace
} // namespace beacon::tessera
