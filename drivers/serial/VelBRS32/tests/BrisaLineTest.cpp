// What a pseudo-terminal cannot show, on the in-memory pair whose far end
// sees the host's modem lines and every byte with its time on the virtual
// clock: the cable's DTR and RTS sequences with their pauses, the 1 ms
// transmit delay, echoes within 200 ms, and replies within the seven passes
// when the meter's bytes come at line speed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/serial/VelBRS32/tests/BrisaBench.h"

namespace beacon::brisa {
namespace {

using sim::Faults;
using sim::LineChange;
using sim::Model;

// The changes as "<ms after the first>:<D or d><R or r>", capitals for on.
std::vector<std::string> relative(const std::vector<LineChange>& changes)
{
    std::vector<std::string> out;
    for (const LineChange& c : changes) {
        out.push_back(std::to_string(c.atMs - changes.front().atMs) + ":" + (c.dtr ? "D" : "d") + (c.rts ? "R" : "r"));
    }
    return out;
}

int64_t byteTime(const sim::BrisaMeterSimulator& meter, uint8_t byte)
{
    for (const auto& [b, at] : meter.bytes()) {
        if (b == byte) return at;
    }
    return -1;
}

TEST(BrisaLines, CableSequencesOnConnectAndClose)
{
    BrisaBench b(Model::Lumo, sim::Line::Memory);
    ASSERT_EQ(b.online(), 0);
    // Opened with both lines on; the probe with both off (SOH 1 ms later,
    // then 200 ms for an answer); the reset: RTS on after 50 ms, DTR on
    // 2 ms later, 1 ms; the wake-up: RTS off, 50 ms, 0x14 after the 1 ms
    // transmit delay; the power: both on as soon as the echo came.
    const std::vector<std::string> connect{"0:DR", "0:dR", "0:dr", "251:dR", "253:DR", "254:Dr", "305:DR"};
    const std::vector<LineChange> changes = b.meter.lineChanges();
    EXPECT_EQ(relative(changes), connect);
    EXPECT_EQ(byteTime(b.meter, 0x01) - changes.front().atMs, 1);
    EXPECT_EQ(byteTime(b.meter, 0x14) - changes.front().atMs, 254 + 50 + 1);

    // Closing resets the cable and powers it: RTS and DTR off, 50 ms, RTS
    // on, 2 ms, DTR on.
    b.meter.clearLog();
    ASSERT_EQ(b.drv->setMtrOffline(), 0);
    EXPECT_EQ(relative(b.meter.lineChanges()), (std::vector<std::string>{"0:Dr", "0:dr", "50:dR", "52:DR"}));
    EXPECT_EQ(b.meter.commands(), std::vector<std::string>{std::string(1, 0x1D)});
}

TEST(BrisaLines, EchoesWithin200Ms)
{
    const struct {
        int echoDelayMs;
        int32_t result;
    } cases[] = {{0, 0}, {150, 0}, {199, 0}, {201, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echoDelayMs);
        BrisaBench b(Model::BrisaPlus, sim::Line::Memory);
        ASSERT_EQ(b.online(), 0);
        b.meter.setFaults(Faults{.echoDelayMs = c.echoDelayMs});
        EXPECT_EQ(b.config(CI_SERIALNUM), c.result == 0 ? "BR1234567" : "(failed)");
        if (c.result != 0) b.expectError(EC_COMMS, 102, "Meter will not respond");
    }
}

TEST(BrisaLines, DownloadAtLineSpeed)
{
    BrisaBench b(Model::BrisaPlus, sim::Line::Memory);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back(sim::resultText(100 + i, i / 60 % 24, i % 60, 1 + i % 28, 3, 26, 0, 0));
    b.meter.setResults(texts);
    ASSERT_EQ(b.online(), 0);
    b.meter.setFaults(Faults{.lineSpeed = true});
    std::vector<MEASUREMENTREC> records;
    int16_t count = 300;
    ASSERT_EQ(b.download(records, count), 0) << b.drv->lastErrorText();
    EXPECT_EQ(count, 300);
    EXPECT_EQ(records[299].value, 399.0f);
    EXPECT_EQ(b.meter.downloads(), std::vector<std::string>{"a 1 300"});
}

TEST(BrisaLines, ARefusalAtLineSpeedIsTriedOnceMore)
{
    // The status read after a NAK takes the meter's reply up to its closing
    // ACK, so the command's next attempt sees its own echo first.
    BrisaBench b(Model::Lumo, sim::Line::Memory);
    b.meter.line().memoryEnd()->modelWire(true);
    ASSERT_EQ(b.online(), 0);
    b.meter.setFaults(Faults{.nakCommands = 1, .nakStatus = 0x00FE});
    b.meter.clearLog();
    EXPECT_EQ(b.setup(SI_TIME), "143000") << b.drv->lastErrorText();
    EXPECT_EQ(b.meter.commands(), (std::vector<std::string>{"S 2", std::string(1, 0x0B), "S 2"}));
}

TEST(BrisaLines, DownloadReportsProgress)
{
    struct Messages {
        std::vector<std::string> seen;
        static intptr_t send(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam)
        {
            static_cast<Messages*>(context)->seen.push_back(std::to_string(message - JX_PBM_SETRANGE) + ":" +
                                                            std::to_string(wParam) + ":" + std::to_string(lParam));
            return 0;
        }
    } messages;
    JX_PROGRESSSINK sink{&messages, &Messages::send};
    BrisaBench b(Model::Lumo, sim::Line::Memory);
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i) texts.push_back(sim::resultText(100 + i, 10, i, 15, 3, 26, 0));
    b.meter.setResults(texts);
    ASSERT_EQ(b.online(), 0);
    std::vector<MEASUREMENTREC> records;
    int16_t count = 200;
    ASSERT_EQ(b.download(records, count, 0, reinterpret_cast<JX_HWND>(&sink)), 0);
    // The range 0 to 12, step 5, position 0; a step at the fifth and tenth frame.
    EXPECT_EQ(messages.seen, (std::vector<std::string>{"0:0:" + std::to_string(12 << 16), "3:5:0", "1:0:0", "4:0:0",
                                                       "4:0:0"}));
}

} // namespace
} // namespace beacon::brisa
