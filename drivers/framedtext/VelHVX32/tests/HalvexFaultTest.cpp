// VelHVX32 against a misbehaving Halvex on the in-memory pair, whose clock is
// virtual: the protocol's own time limits hold and cost no real time. Also
// what a pseudo-terminal cannot show of a real line: bytes at line speed, a
// chunk split across reads, a slow first acknowledgement and an overrun.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/framedtext/VelHVX32/tests/HalvexBench.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "platform/serial/Port.h"

namespace beacon::halvex {
namespace {

using sim::Faults;
using sim::Line;
using sim::StoredResult;

enum class Op { Connect, Download, Write, Count, Setup };

// Modulo keeps the date parts valid for a list of any length, since no day goes above 28. Entry
// 299 is 2024-12-20 11:59 with value 349, which still fits the 10-bit value field. The entries are
// not in date order.
std::vector<StoredResult> results(int n)
{
    std::vector<StoredResult> list;
    for (int i = 0; i < n; ++i)
        list.push_back({.year = 2024, .month = 1 + i % 12, .day = 1 + i % 28, .hour = i % 24, .minute = i % 60,
                        .value = 50 + i});
    return list;
}

// Runs one operation; the records count after a download.
int32_t run(HalvexBench& b, Op op, int16_t& count)
{
    // Must hold at least the 320 records that the download case announces as its capacity.
    std::vector<MEASUREMENTREC> records(320);
    int16_t days = -1;
    switch (op) {
    case Op::Connect: return b.online();
    // Count goes in as the capacity and comes back as the number delivered. The other operations
    // leave the caller's count alone.
    case Op::Download: count = 320; return b.drv->getMeasData(MP_BG, &count, &days, records.data(), 0, 0, 0);
    case Op::Write: {
        std::vector<MEASUREMENTREC> out(40);
        for (MEASUREMENTREC& r : out) {
            // Copies exactly 8 and 6 characters, so no terminating zero is written into the
            // record.
            std::memcpy(r.date, "20240101", 8);
            std::memcpy(r.time, "080000", 6);
            r.value = 100;
        }
        return b.drv->get<PFN_JX_PutMeasData>("JX_PutMeasData")(MP_BG, 40, out.data(), 0, 0);
    }
    case Op::Setup: {
        char text[JX_TEXT_BUFFER_SIZE] = {};
        return b.drv->getMtrSetup(SI_PATIENTID, text);
    }
    case Op::Count: {
        std::vector<PARAMETERSETUPINFO> setup(3);
        return b.drv->get<PFN_JX_GetParameterSetup>("JX_GetParameterSetup")(10, setup.data());
    }
    }
    return -1;
}

// Each row gets a fresh bench, so a half-finished block or a spent fault from one row cannot reach
// the next. The return value and the last error are both checked, and successful rows must report
// EC_NONE and 0.
TEST(HalvexFaults, EachFaultEndsWithItsCode)
{
    struct Case {
        const char* name;
        Op op;
        Faults faults;
        int32_t result;
        int16_t classId;
        int16_t number;
    };
    // Some rows come in pairs that bracket a time limit: a reply delay of 700 ms passes and 900 ms
    // fails, a first chunk ACK after 5900 ms passes and after 6100 ms fails. Changing a driver
    // limit beyond those gaps breaks a row. A garbled length is a communication error on connect
    // but a buffer error on download and count.
    const Case cases[] = {
        {"silent meter", Op::Connect, {.silent = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"short device information", Op::Connect, {.shortAnswers = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"short parameter set", Op::Setup, {.shortAnswers = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"short count", Op::Count, {.shortAnswers = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"garbled length on connect", Op::Connect, {.garbledLength = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"garbled length on download", Op::Download, {.garbledLength = true}, 1, EC_DLL,
         JX_ERR_DLL_BUFFER_TOO_SMALL},
        {"garbled length of a count", Op::Count, {.garbledLength = true}, 1, EC_DLL, JX_ERR_DLL_BUFFER_TOO_SMALL},
        {"bad block CRC", Op::Download, {.badBlockCrc = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"count read fails", Op::Count, {.silent = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"slow within the limits", Op::Download, {.replyDelayMs = 700}, 0, EC_NONE, 0},
        {"slow beyond the limits", Op::Download, {.replyDelayMs = 900}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"NAK instead of ACK", Op::Connect, {.nakCommands = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"silence mid-block", Op::Download, {.silentAfterChunks = 3}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"line speed", Op::Download, {.lineSpeed = true}, 0, EC_NONE, 0},
        {"chunk split across reads", Op::Download, {.splitChunkMs = 600}, 0, EC_NONE, 0},
        {"first chunk ACK late but in time", Op::Write, {.firstChunkAckDelayMs = 5900}, 0, EC_NONE, 0},
        {"first chunk ACK too late", Op::Write, {.firstChunkAckDelayMs = 6100}, 1, EC_COMMS,
         JX_ERR_COMMS_NO_RESPONSE},
        {"overrun mid-block", Op::Download, {.dropInChunk = 2}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
        {"write to a silent meter", Op::Write, {.silent = true}, 1, EC_COMMS, JX_ERR_COMMS_NO_RESPONSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HalvexBench b(1, Line::Memory);
        b.meter.setMemory(0, results(300));
        if (c.op != Op::Connect) {
            ASSERT_EQ(b.online(), 0);
        }
        // Set after the connection, so that a fault strikes the operation under test and not the
        // connect before it. Connect rows skip that step and meet the fault straight away.
        b.meter.setFaults(c.faults);
        int16_t count = -1;
        EXPECT_EQ(run(b, c.op, count), c.result);
        const ERRORREC e = b.drv->lastError();
        EXPECT_EQ(e.classId, c.classId);
        EXPECT_EQ(e.number, c.number);
        // Nothing is delivered from a failed download.
        if (c.op == Op::Download) {
            // The 320 is the capacity that run() passed in, so finding it again shows that the
            // driver left count untouched.
            EXPECT_EQ(count, c.result == 0 ? 300 : 320);
        }
        if (c.op == Op::Write && c.result == 0) {
            // 40 records of 8 bytes make 320 bytes, sent as 20 chunks of 16 with the CRC after
            // them.
            EXPECT_EQ(b.meter.memoryBytes(0).size(), 40u * 8);
        }
    }
}

// The simulator counts a wake-up before it looks at the silent fault, so unanswered attempts show
// up here.
TEST(HalvexFaults, SilentMeterGetsSixWakeUps)
{
    HalvexBench b(1, Line::Memory);
    b.meter.setFaults({.silent = true});
    EXPECT_EQ(b.online(), 1);
    EXPECT_EQ(b.meter.wakeUps(), 6);
}

// The simulator logs a command before refusing it, which is why both attempts can be seen.
TEST(HalvexFaults, RefusedCommandIsRepeatedOnceAfterANewWakeUp)
{
    HalvexBench b(1, Line::Memory);
    b.meter.setFaults({.nakCommands = true});
    EXPECT_EQ(b.online(), 1);
    // The literal is split after the escape because D is a hexadecimal digit and would otherwise
    // be read as part of \x1b.
    EXPECT_EQ(b.meter.commands(), (std::vector<std::string>{"\x1b" "DI", "\x1b" "DI"}));
    EXPECT_EQ(b.meter.wakeUps(), 2);
}

// One NAK in total means the driver gives up on the block without asking again and refusing a
// second time.
TEST(HalvexFaults, BadBlockIsAnsweredWithNak)
{
    HalvexBench b(1, Line::Memory);
    b.meter.setMemory(0, results(5));
    ASSERT_EQ(b.online(), 0);
    b.meter.setFaults({.badBlockCrc = true});
    int16_t count = 0;
    EXPECT_EQ(run(b, Op::Download, count), 1);
    EXPECT_EQ(b.meter.blockNaks(), 1);
}

// The drop fault disarms itself after one chunk, so the second download runs clean without another
// setFaults(). It has to recover from a meter still waiting in the middle of the first block.
TEST(HalvexFaults, NextCommandWorksAfterAnOverrun)
{
    HalvexBench b(1, Line::Memory);
    b.meter.setMemory(0, results(40));
    ASSERT_EQ(b.online(), 0);
    b.meter.setFaults({.dropInChunk = 1});
    int16_t count = 0;
    EXPECT_EQ(run(b, Op::Download, count), 1);
    EXPECT_EQ(run(b, Op::Download, count), 0);
    EXPECT_EQ(count, 40);
}

// The simulator on the port speaks another protocol, so connecting must fail with no driver name
// filled in.
TEST(HalvexFaults, ForeignMeterLeavesThePortClosed)
{
    testing::TempRegistry registry;
    framedtext::sim::FramedMeterSimulator foreign(framedtext::sim::MeterProfile{{{"4", "0100"}}, {}, {}}, Line::Memory);
    testing::pointComAt(kTestPort, foreign.devicePath(), true);
    testing::LoadedDriver drv("VelHVX32");
    char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
    EXPECT_EQ(drv.getMtrOnline(driverName, kTestPort, meterName), 1);
    EXPECT_EQ(drv.lastError().classId, EC_COMMS);
    EXPECT_EQ(drv.lastError().number, JX_ERR_COMMS_NO_RESPONSE);
    EXPECT_STREQ(driverName, "");
    uint32_t error = 0;
    // Opening the same device from the test checks that the failed connect let go of it.
    EXPECT_NE(platform::serial::Port::openDevice(foreign.devicePath(), &error), nullptr) << error;
}

// The refusal must come as a DLL error, not as a communication error, although the meter is online
// and healthy.
TEST(HalvexFaults, KetonesOnKindFourAreAnInvalidParameter)
{
    HalvexBench b(4, Line::Memory);
    ASSERT_EQ(b.online(), 0);
    std::vector<MEASUREMENTREC> records(10);
    int16_t count = 10, days = -1;
    EXPECT_EQ(b.drv->getMeasData(MP_KETONES, &count, &days, records.data(), 0, 0, 0), 1);
    EXPECT_EQ(b.drv->lastError().classId, EC_DLL);
    EXPECT_EQ(b.drv->lastError().number, JX_ERR_DLL_INVALID_PARAMETER);
}

} // namespace
} // namespace beacon::halvex
