// The serial component on the in-memory pair: defaults, settings applied to
// the open port, line errors, time-outs, pacing and a port change while open.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/serial/ComportObj.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/TErrorObj.h"
#include "platform/serial/MemoryPorts.h"

namespace beacon::serialdrv {
namespace {
namespace ps = platform::serial;

// The far ends of in-memory lines published as COM1 and COM2.
struct PairBench {
    PairBench()
    {
        // Both lines share one virtual clock, so arrival times can be checked to the exact
        // millisecond.
        clock = std::make_shared<ps::VirtualClock>();
        for (int n : {1, 2}) {
            auto [near, far] = ps::MemoryLink::makePair(clock);
            // The same name serves the published link, the BEACON_COM variable that leads the port
            // number to it, and the withdrawal in the destructor, so all three must agree.
            const std::string name = "comport-test-" + std::to_string(n);
            nears.push_back(std::shared_ptr<ps::MemoryLink>(std::move(near)));
            ps::MemoryPorts::publish(name, nears.back());
            ::setenv(("BEACON_COM" + std::to_string(n)).c_str(), ("memory:" + name).c_str(), 1);
            fars.push_back(std::move(far));
        }
        ::unsetenv("BEACON_SERIAL_PAUSE_PERCENT");
    }
    ~PairBench()
    {
        for (int n : {1, 2}) ps::MemoryPorts::withdraw("comport-test-" + std::to_string(n));
    }
    // The times at which the bytes written to COM1 reach its far end.
    std::vector<int64_t>& ArrivalsAtCom1()
    {
        // The callback holds this and the vector is returned by reference, so both are good only
        // while the bench lives. Draining byte by byte gives each byte its own time stamp.
        fars[0]->onReceive([this](ps::MemoryLink& link) {
            uint8_t byte = 0;
            while (link.readAvailable(&byte, 1) == 1) arrivals.push_back(clock->nowMs());
        });
        return arrivals;
    }
    std::shared_ptr<ps::VirtualClock> clock;
    // Stays empty until ArrivalsAtCom1 has installed its callback.
    std::vector<int64_t> arrivals;
    // Index 0 belongs to COM1 and index 1 to COM2, here and in fars. Keeping the near ends lets a
    // test inject line errors and look at the settings that arrived.
    std::vector<std::shared_ptr<ps::MemoryLink>> nears;
    std::vector<std::unique_ptr<ps::MemoryLink>> fars;
};

TEST(ComportObjTest, NewComponentDefaults)
{
    // No bench is needed, since the port is never opened and only stored values are looked at.
    ComportObj port;
    EXPECT_EQ(port.PortNumber(), 1);
    EXPECT_EQ(port.BaudRate(), 9600);
    EXPECT_EQ(port.DataBits(), 8);
    EXPECT_EQ(port.Parity(), Paritys::None);
    EXPECT_DOUBLE_EQ(port.StopBits(), 1.0);
    EXPECT_EQ(port.TimeOut(), 10000);
    // RTS and DTR do not count as enabled although the flags word below has 1 in both fields: that
    // value merely holds the lines on.
    EXPECT_FALSE(port.RTS_Enabled());
    EXPECT_FALSE(port.CTS_Enabled());
    EXPECT_FALSE(port.DTR_Enabled());
    EXPECT_FALSE(port.DSR_Enabled());
    EXPECT_EQ(port.Dcb().Flags, 0x1011u); // fBinary, DTR and RTS held on
    EXPECT_EQ(port.Timeouts().ReadIntervalTimeout, 0xFFFFFFFFu);
    EXPECT_EQ(port.PortName(), "COM1");
}

TEST(ComportObjTest, StopBitsAndRanges)
{
    ComportObj port;
    port.SetStopBits(1.5);
    // The field stores a code, 0, 1 or 2 for 1, 1.5 or 2 stop bits.
    EXPECT_EQ(port.Dcb().StopBits, 1);
    EXPECT_DOUBLE_EQ(port.StopBits(), 1.5);
    try {
        // At two significant digits 1.2 equals none of the three allowed values.
        port.SetStopBits(1.2);
        ADD_FAILURE();
    } catch (const ComportsException& e) {
        EXPECT_EQ(e.Number(), -102);
        EXPECT_STREQ(e.what(), "Attempt to set invalid stop bit value");
    }
    // Each value lies just outside its range: ports run from 1 to 9, baud rates start at 0 and
    // parities run from 0 to 4.
    EXPECT_THROW(port.SetPortNumber(10), ERangeError);
    EXPECT_THROW(port.SetPortNumber(0), ERangeError);
    EXPECT_THROW(port.SetBaudRate(-1), ERangeError);
    EXPECT_THROW(port.SetParity(5), ERangeError);
}

TEST(ComportObjTest, SettingsReachTheOpenPort)
{
    PairBench bench;
    ComportObj port;
    port.SetupAndOpen(9600, 0, 2, 8);
    port.SetRTS_Enabled(true);
    EXPECT_TRUE(port.RTS_Enabled());
    // Bits 12 and 13 of the flags word hold the RTS control: 3 toggles the line, 1 keeps it on.
    EXPECT_EQ(port.Dcb().Flags >> 12 & 3, 3u);
    EXPECT_EQ(bench.nears[0]->settings().rtsControl, ps::RtsControl::Toggle);
    EXPECT_EQ(bench.nears[0]->settings().stopBits, ps::StopBits::Two);
    port.SetRTS_Enabled(false);
    EXPECT_EQ(port.Dcb().Flags >> 12 & 3, 1u);
    EXPECT_EQ(bench.nears[0]->settings().rtsControl, ps::RtsControl::Enable);
    port.SetDTR_Enabled(true);
    EXPECT_TRUE(port.DTR_Enabled());
    port.SetDSR_Enabled(true);
    EXPECT_TRUE(port.DSR_Enabled());
    // 0x48 is bit 3 and bit 6, the two DSR fields that SetDSR_Enabled switches together.
    EXPECT_EQ(port.Dcb().Flags & 0x48, 0x48u);
}

TEST(ComportObjTest, StopBitsOneAndAHalfOnlyWithFiveDataBits)
{
    PairBench bench;
    ComportObj port;
    TErrorObj error;
    try {
        // The setters accept the pair because the port is still closed; the refusal comes when
        // Open applies it, and Open then releases the port.
        port.SetupAndOpen(9600, 0, 1.5, 8);
    } catch (const std::exception& e) {
        error.SetFromException(e);
    }
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(error.ClassId, 2);
    EXPECT_EQ(error.Number, 501);
    // 87 is the Win32 code for an invalid parameter; 501 above is the fixed number given to a
    // WinAPIException.
    EXPECT_EQ(error.SystemError, 87u);
    // The 1.5 stop bits from the failed call are still stored, so changing the data bits alone
    // makes the pair valid.
    port.SetDataBits(5);
    EXPECT_NO_THROW(port.Open());
    EXPECT_TRUE(port.IsOpen());
}

TEST(ComportObjTest, LineErrorsWithTextAndNumber)
{
    // The last break rows show the rule: 0x0010 alone is silent while breaks are not detected, but
    // 0x0018 still reports its framing bit. 0x0020 has no text of its own and comes back as the
    // whole word.
    const struct {
        uint32_t word;
        bool detectBreaks;
        const char* text; // null: no error
        int32_t number;
    } cases[] = {
        {0x0001, true, "Receive queue overflow", 0x0001},
        {0x0002, true, "Received char overrun by next char", 0x0002},
        {0x0004, true, "Parity Error", 0x0004},
        {0x0008, true, "Framing Error", 0x0008},
        {0x0010, true, "Break Detected", 0x0010},
        {0x0010, false, nullptr, 0},
        {0x0018, false, "Framing Error", 0x0008},
        {0x0100, true, "Transmit queue is full", 0x0100},
        {0x0200, true, "LPTx timeout", 0x0200},
        {0x0400, true, "LPTx IO error", 0x0400},
        {0x0800, true, "LPTx device is not selected", 0x0800},
        {0x1000, true, "LPTx out of paper", 0x1000},
        {0x8000, true, "Communication mode is not supported, or Invalid ID", 0x8000},
        {0x0020, true, "Unknown Error", 0x0020},
    };
    PairBench bench;
    ComportObj port;
    port.Open();
    for (const auto& c : cases) {
        port.DetectBreaks = c.detectBreaks;
        // ReadChar checks line errors only after it has a byte, so each case sends one. A case
        // that throws has taken its byte already and leaves the queue empty for the next.
        bench.fars[0]->sendAfter(0, {0x41});
        bench.nears[0]->injectLineErrors(c.word);
        try {
            EXPECT_EQ(port.ReadChar(), 0x41);
            // Reached only when nothing was thrown, which is right just for the row without a
            // text.
            EXPECT_EQ(c.text, nullptr) << c.word;
        } catch (const ComportsException& e) {
            ASSERT_NE(c.text, nullptr) << c.word;
            EXPECT_STREQ(e.what(), c.text);
            EXPECT_EQ(e.Number(), c.number);
        }
    }
}

TEST(ComportObjTest, ShortReadTimesOutAndReachesTheHostAsRunTimeError)
{
    PairBench bench;
    ComportObj port;
    port.SetTimeOut(300);
    port.Open();
    // Six of the ten bytes asked for, so the read finds a part and then starves.
    bench.fars[0]->sendAfter(100, {1, 2, 3, 4, 5, 6});
    uint8_t buffer[10] = {};
    TErrorObj error;
    const int64_t start = port.NowMs();
    try {
        port.ReadBuffer(buffer, 10);
        ADD_FAILURE();
    } catch (const ComportsException& e) {
        EXPECT_EQ(e.Number(), -101);
        EXPECT_STREQ(e.what(), "Data not available within time allowed");
        error.SetFromException(e);
    }
    // The wait starts anew after the bytes at 100 ms, so failure comes no sooner than 100 + 300.
    EXPECT_GE(port.NowMs() - start, 400);
    // The bytes that did arrive stay in the buffer after the exception.
    EXPECT_EQ(buffer[5], 6);
    EXPECT_EQ(error.ClassId, 1);
    // ComportsException is in none of TErrorObj's tables, so its own -101 is replaced by -1 in the
    // run-time class.
    EXPECT_EQ(error.Number, -1);
    try {
        // The six bytes were consumed above, so this read finds nothing and fails with ReadChar's
        // own wording.
        port.ReadChar();
        ADD_FAILURE();
    } catch (const ComportsException& e) {
        EXPECT_EQ(e.Number(), -101);
        EXPECT_STREQ(e.what(), "No data available within time allowed");
    }
}

TEST(ComportObjTest, TransmitDelayPacesEveryByte)
{
    PairBench bench;
    // Installed before the first write so that no arrival is missed.
    std::vector<int64_t>& arrivals = bench.ArrivalsAtCom1();
    ComportObj port;
    port.Open();
    port.SetTransmitDelay(5);
    const int64_t start = port.NowMs();
    port.WriteString("abc");
    ASSERT_EQ(arrivals.size(), 3u);
    // The pause comes before each byte, the first included, which gives 5, 10 and 15.
    EXPECT_EQ(arrivals[0] - start, 5);
    EXPECT_EQ(arrivals[1] - start, 10);
    EXPECT_EQ(arrivals[2] - start, 15);
    port.SetTransmitDelay(0);
    arrivals.clear();
    port.WriteString("abc");
    EXPECT_EQ(arrivals.size(), 3u);
    // Without a delay the string goes out in a single write, so all bytes carry the same time.
    EXPECT_EQ(arrivals.back(), arrivals.front());
}

// With the delay counted from the byte before, a byte after a quiet spell
// goes out at once, while bytes sent one after another stay spaced by it.
TEST(ComportObjTest, DelayFromTheLastByteSpacesOnlyBytesSentCloseTogether)
{
    struct Case {
        const char* name;
        uint32_t quietMs;     // between the first byte and the rest
        int64_t secondAfter;  // when the second byte arrives, from the first
    };
    // The clock counts whole milliseconds, so a spell shorter than the delay
    // is topped up with one more to be sure the whole delay passed.
    const Case cases[] = {
        {"back to back", 0, 5},
        {"after part of the delay", 3, 6},
        {"after the whole delay, to the millisecond", 5, 6},
        {"after more than the delay", 6, 6},
        {"after a long quiet spell", 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench and port for each case, so that the first byte has no earlier one to count
        // from.
        PairBench bench;
        std::vector<int64_t>& arrivals = bench.ArrivalsAtCom1();
        ComportObj port;
        port.Open();
        port.SetTransmitDelay(5);
        port.SetDelayFromLastByte(true);
        const int64_t start = port.NowMs();
        port.WriteChar('a');
        // Sleeping through the port moves the clock that the delay is measured on; 0 returns at
        // once.
        port.SleepMs(c.quietMs);
        port.WriteString("bc");
        ASSERT_EQ(arrivals.size(), 3u);
        EXPECT_EQ(arrivals[0] - start, 5) << "the first byte of a line waits the whole delay";
        // After 3 quiet ms the component adds 5 + 1 - 3 = 3, which makes 6; after 5 it adds 1, and
        // after 6 or more nothing.
        EXPECT_EQ(arrivals[1] - arrivals[0], c.secondAfter);
        // The last two bytes follow each other directly, so the full delay lies between them
        // whatever came before.
        EXPECT_EQ(arrivals[2] - arrivals[1], 5);
    }
}

TEST(ComportObjTest, PortChangeWhileOpenReopensOnTheNewPort)
{
    PairBench bench;
    ComportObj port;
    port.Open();
    port.SetPortNumber(2);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.PortName(), "COM2");
    // The byte shows that traffic really moved to the second line, not just the port's name.
    port.WriteString("x");
    EXPECT_EQ(bench.fars[1]->received(), std::vector<uint8_t>{'x'});
    EXPECT_TRUE(bench.fars[0]->received().empty());
    // COM1 is free again; COM2 is held.
    ComportObj other;
    // PortExists opens the port for a moment and releases it, so it is true for the freed COM1 and
    // false for COM2 while the first component holds it.
    EXPECT_TRUE(other.PortExists());
    other.SetPortNumber(2);
    EXPECT_FALSE(other.PortExists());
    TErrorObj error;
    try {
        other.Open();
    } catch (const std::exception& e) {
        error.SetFromException(e);
    }
    EXPECT_EQ(error.ClassId, 2);
    EXPECT_EQ(error.Number, 501);
    // 5 is the Win32 code for access denied, the answer for a port already in use.
    EXPECT_EQ(error.SystemError, 5u);
    EXPECT_FALSE(other.IsOpen());
}

TEST(ComportObjTest, ReadUntilTheTerminator)
{
    PairBench bench;
    ComportObj port;
    port.Open();
    port.Terminator = "\r\n";
    bench.fars[0]->sendAfter(0, {'O', 'K', '\r', '\n'});
    // The terminator is consumed but not returned.
    EXPECT_EQ(port.ReadUntil(), "OK");
    // Allows 50 passes of 1 ms each; without a terminator the OK already read is dropped and the
    // result is empty.
    port.SetTimeOut(50);
    bench.fars[0]->sendAfter(0, {'O', 'K'});
    EXPECT_EQ(port.ReadUntil(), "");
}

} // namespace
} // namespace beacon::serialdrv
