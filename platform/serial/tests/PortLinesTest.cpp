// Modem lines, line errors, queues, purge and break on the in-memory pair.
#include <gtest/gtest.h>

#include <vector>

#include "platform/serial/MemoryLink.h"
#include "platform/serial/Port.h"

namespace platform::serial {
namespace {

// A Port on one end of an in-memory pair, with the other end in the test's hands.
struct Pair {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<MemoryLink> far;
    // Taken before the endpoint moves into the port, and valid only while the port lives. It
    // reaches endpoint calls such as injectLineErrors.
    MemoryLink* near = nullptr; // owned by port
    std::unique_ptr<Port> port;
    Pair()
    {
        auto [a, b] = MemoryLink::makePair(clock);
        far = std::move(b);
        near = a.get();
        port = std::make_unique<Port>(std::move(a));
    }
};

TEST(PortLinesTest, DtrAndRtsReachTheFarEndAndComeBackAsItsInputs)
{
    Pair p;
    p.port->setDtr(false);
    p.port->setRts(true);
    EXPECT_FALSE(p.far->peerDtr());
    EXPECT_TRUE(p.far->peerRts());
    // The first argument shows up as both DSR and DCD, the second as CTS.
    p.far->setModemLines(true, false);
    EXPECT_TRUE(p.port->dsr());
    EXPECT_TRUE(p.port->dcd());
    EXPECT_FALSE(p.port->cts());
    p.far->raiseRing(true);
    EXPECT_TRUE(p.port->ring());
}

// Applying settings moves the lines at once, without a setDtr or setRts call.
TEST(PortLinesTest, ControlModesDriveTheLinesWhenSettingsApply)
{
    Pair p;
    LineSettings s;
    s.dtrControl = DtrControl::Disable;
    s.rtsControl = RtsControl::Enable;
    s.parity = Parity::Mark;
    ASSERT_TRUE(p.port->setSettings(s));
    EXPECT_FALSE(p.far->peerDtr());
    EXPECT_TRUE(p.far->peerRts());
    EXPECT_EQ(p.near->settings().parity, Parity::Mark);
}

// A refused setSettings must leave the earlier settings whole, so the data bits still read 8
// afterwards.
TEST(PortLinesTest, InvalidSettingsAreRefusedAndKeepTheOldOnes)
{
    Pair p;
    LineSettings bad;
    bad.dataBits = 9;
    EXPECT_FALSE(p.port->setSettings(bad));
    EXPECT_EQ(p.port->lastError(), ERROR_INVALID_PARAMETER);
    LineSettings now;
    p.port->getSettings(now);
    EXPECT_EQ(now.dataBits, 8);
}

TEST(PortLinesTest, LineErrorsAreReportedOnceThenCleared)
{
    Pair p;
    p.far->sendAfter(0, {1});
    p.port->setTimeouts({0, 0, 10, 0, 0});
    // The errors are injected before the read and must outlast it, since only clearErrors reports
    // and resets them.
    p.near->injectLineErrors(CE_FRAME | CE_RXPARITY);
    uint8_t b;
    p.port->read(&b, 1);
    EXPECT_EQ(p.port->clearErrors(), CE_FRAME | CE_RXPARITY);
    EXPECT_EQ(p.port->clearErrors(), 0u);
    p.port->setBreak(true); // our break shows as a break error at the far end
    EXPECT_EQ(p.far->takeLineErrors(), CE_BREAK);
}

TEST(PortLinesTest, QueueCountAndPurgeSeeOnlyArrivedBytes)
{
    Pair p;
    p.far->sendAfter(0, {1, 2, 3});
    p.far->sendAfter(50, {4});
    // Three bytes are due at once and the fourth only at 50 ms, so it is neither counted nor
    // purged.
    EXPECT_EQ(p.port->queues().inQueue, 3u);
    p.port->purge(PURGE_RXCLEAR);
    EXPECT_EQ(p.port->queues().inQueue, 0u);
    p.port->setTimeouts({0, 0, 100, 0, 0});
    uint8_t b = 0;
    // The total timeout of 100 ms covers the wait for the fourth byte, which shows that the purge
    // left it in flight.
    EXPECT_EQ(p.port->read(&b, 1), 1u);
    EXPECT_EQ(b, 4);
}

// With Toggle, RTS rests low, goes up once for the whole write rather than for each byte, and
// drops again afterwards.
TEST(PortLinesTest, ToggledRtsRisesOnlyWhileSending)
{
    Pair p;
    std::vector<bool> rtsSeen;
    p.far->onPeerLines([&](MemoryLink& far) { rtsSeen.push_back(far.peerRts()); });
    LineSettings s;
    s.rtsControl = RtsControl::Toggle;
    ASSERT_TRUE(p.port->setSettings(s));
    EXPECT_FALSE(p.far->peerRts());
    // Drops any line changes recorded while the settings were applied, leaving just those of the
    // write.
    rtsSeen.clear();
    const uint8_t bytes[] = {1, 2};
    EXPECT_EQ(p.port->write(bytes, 2), 2u);
    EXPECT_EQ(rtsSeen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(p.far->peerRts());
    s.rtsControl = RtsControl::Enable;
    ASSERT_TRUE(p.port->setSettings(s));
    EXPECT_TRUE(p.far->peerRts());
}

// Once the far end drives the inputs itself, DSR and CTS follow its callback instead of the port's
// usual wiring.
TEST(PortLinesTest, PeerDrivesCtsAndDsrInsteadOfTheNullModemWiring)
{
    Pair p;
    // A cable that loops RTS back to DSR and holds CTS off.
    p.far->onPeerLines([](MemoryLink& far) { far.driveInputs(false, far.peerRts()); });
    // Sets the starting levels by hand, as the callback runs on changes of the port's lines.
    p.far->driveInputs(false, false);
    p.port->setRts(false);
    EXPECT_FALSE(p.port->dsr());
    p.port->setRts(true);
    EXPECT_TRUE(p.port->dsr());
    EXPECT_FALSE(p.port->cts());
    // Lowering RTS must bring DSR down too, so the loop is shown to work in both directions.
    p.port->setRts(false);
    EXPECT_FALSE(p.port->dsr());
}

// The default of eight data bits makes the first attempt invalid. Changing only the size to five
// makes the same stop bits acceptable.
TEST(PortLinesTest, OneAndAHalfStopBitsOnlyWithFiveDataBits)
{
    Pair p;
    LineSettings s;
    s.stopBits = StopBits::OneAndHalf;
    EXPECT_FALSE(p.port->setSettings(s));
    EXPECT_EQ(p.port->lastError(), ERROR_INVALID_PARAMETER);
    s.dataBits = 5;
    EXPECT_TRUE(p.port->setSettings(s));
}

} // namespace
} // namespace platform::serial
