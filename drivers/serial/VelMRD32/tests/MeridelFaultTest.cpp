// VelMRD32 against misbehaving meters and cables on the in-memory pair,
// whose virtual clock lets the protocol's own time-outs run in no real time:
// each fault with the code the host sees, and the bounds of every retry.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "drivers/serial/VelMRD32/tests/MeridelBench.h"
#include "platform/registry/RegKey.h"

namespace beacon::meridel {
namespace {

using sim::Faults;
using sim::Line;
using sim::Result;

int count(const std::vector<uint8_t>& bytes, uint8_t value)
{
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), value));
}

int32_t downloadAll(MeridelBench& b)
{
    std::vector<MEASUREMENTREC> records;
    return b.download(records);
}

// Newest first, as the simulator takes them. Stored with the newest at index 2, the middle one
// lands at index 1 and the oldest at 0.
std::vector<Result> threeLong()
{
    return {Result{140, 2026, 12, 1, 8, 0}, Result{150, 2026, 11, 30, 8, 0}, Result{160, 2026, 11, 29, 8, 0}};
}

TEST(MeridelFaults, CodesTheHostSees)
{
    const auto online = [](MeridelBench& b) { return b.online(); };
    const auto download = [](MeridelBench& b) { return downloadAll(b); };
    const auto put = [](MeridelBench& b) {
        std::vector<MEASUREMENTREC> r = {hostRecord("20260301", "080000", 100)};
        return b.putMeasData(MP_BG, 1, r.data(), 0, 0);
    };
    // One fault from start to end: arrange fills the meter, faults sets the misbehaviour, call is
    // the host's request; then come the expected result, the last error and, in check, what the
    // meter saw.
    const struct Case {
        const char* name;
        int kind;
        // True puts the fault in place before the connection, for faults that connecting itself
        // has to meet. False connects cleanly first and clears the log, so the counts in check
        // start at the call under test.
        bool faultBeforeOnline;
        Faults faults;
        std::function<void(MeridelBench&)> arrange;
        // A call without a result code makes one up: reading a set-up item gives text, and
        // "(failed)" becomes 1. That is the outcome for 0x5A as the clock's day byte, since its
        // low digit A is not decimal.
        std::function<int32_t(MeridelBench&)> call;
        int32_t result;
        int16_t classId;
        int16_t number;
        const char* text;
        std::function<void(MeridelBench&)> check;
    } cases[] = {
        {"Silent", 1, true, Faults{.silent = true}, nullptr, online, 1, EC_COMMS, 102, "Meter will not respond",
         [](MeridelBench& b) { EXPECT_EQ(b.meter.wakeUps(), 7); }},
        {"SlowInsideTheTimeOuts", 2, true, Faults{.replyDelayMs = 900},
         [](MeridelBench& b) { b.meter.setResults(threeLong(), 2); },
         [](MeridelBench& b) { return b.online() + downloadAll(b); }, 0, 0, 0, "", nullptr},
        {"ChecksumNeverAgrees", 1, false, Faults{},
         [](MeridelBench& b) {
             b.meter.setResults({Result{}}, 54);
             // Flipping the lowest bit of word 255, the checksum of the area, makes each read
             // disagree. The driver gives up after three reads; the next case agrees on the third
             // and succeeds, so three is the exact bound.
             b.meter.setWord(255, static_cast<uint16_t>(b.meter.word(255) ^ 1));
         },
         download, 1, EC_COMMS, 106, "Incorrect data checksum",
         [](MeridelBench& b) { EXPECT_EQ(b.meter.area5Reads(), 3); }},
        {"ChecksumAgreesOnTheThirdRead", 1, false, Faults{.badArea5Reads = 2},
         [](MeridelBench& b) { b.meter.setResults({Result{}}, 54); }, download, 0, 0, 0, "",
         [](MeridelBench& b) { EXPECT_EQ(b.meter.area5Reads(), 3); }},
        {"LongRecordWithBadChecksumDropped", 2, false, Faults{},
         [](MeridelBench& b) {
             b.meter.setResults(threeLong(), 2);
             // Index 1 starts at 124 + 4 * 1 = 128 and its fourth word, 131, holds the checksum. A
             // long record that fails it is left out and the download still succeeds.
             b.meter.setWord(124 + 4 * 1 + 3, 0); // the middle one
         },
         [](MeridelBench& b) {
             std::vector<MEASUREMENTREC> records;
             const int32_t result = b.download(records);
             EXPECT_EQ(records.size(), 2u);
             if (records.size() == 2) {
                 EXPECT_EQ(records[0].value, 140);
                 EXPECT_EQ(records[1].value, 160);
             }
             return result;
         },
         0, 0, 0, "", nullptr},
        {"MoreDataThanAsked", 1, true, Faults{.extraByte = true}, nullptr, online, 1, EC_COMMS, 104,
         "More Data returned than requested", [](MeridelBench& b) { EXPECT_EQ(count(b.meter.commands(), 0x06), 2); }},
        {"RefusedWithStatus9", 2, false, Faults{.nakCommands = 2, .nakStatus = 9},
         [](MeridelBench& b) { b.meter.setResults(threeLong(), 2); }, download, 1, EC_METER, 9,
         "Meter Err #  9: Cal offset outside allowable range",
         [](MeridelBench& b) {
             // Two refused attempts, two sign-offs: the request is tried twice before the meter's
             // status 9 is reported.
             EXPECT_EQ(b.meter.signOffs(), 2);
             b.meter.clearLog();
             // The two refusals are used up by now, so the same download works without changing
             // the faults.
             EXPECT_EQ(downloadAll(b), 0);
             ASSERT_FALSE(b.meter.commands().empty());
             EXPECT_EQ(b.meter.commands()[0], 0x01); // the next call wakes the meter first
         }},
        {"RefusedWithStatus0", 2, false, Faults{.nakCommands = 2, .nakStatus = 0},
         [](MeridelBench& b) { b.meter.setResults(threeLong(), 2); }, download, 1, EC_COMMS, 102,
         "Meter will not respond",
         // Each NAK is examined once: one status fetch per attempt, and the
         // second attempt's wake-up clears the status once more.
         [](MeridelBench& b) { EXPECT_EQ(count(b.meter.commands(), 0x09), 3); }},
        {"SilentMidDownload", 2, false, Faults{.silentAfterBlocks = 5},
         [](MeridelBench& b) { b.meter.setResults(threeLong(), 2); }, download, 1, EC_COMMS, 102,
         "Meter will not respond",
         // Three range loads, five blocks, the sixth unanswered; the second
         // attempt never gets past its seven wake-ups (two came before, from
         // the download's own wake-up).
         [](MeridelBench& b) {
             EXPECT_EQ(count(b.meter.commands(), 0x57), 9);
             EXPECT_EQ(b.meter.wakeUps(), 2 + 7);
         }},
        {"ShortPointerOutOfRange", 1, false, Faults{},
         [](MeridelBench& b) {
             b.meter.setResults({Result{}}, 54);
             // The high byte is the address of the newest result: 0x35 is 53, one below the first
             // slot at 54. The next case has 0x37, which is 55 and falls between the slots at 54
             // and 56; there the low byte 0xFF marks an empty memory, yet the address is still
             // checked before the write.
             b.meter.setWord(53, 0x3501, true);
         },
         download, 1, EC_RUNTIME, 8, nullptr, nullptr},
        {"ShortPointerOutOfRangeBeforeAWrite", 1, false, Faults{},
         [](MeridelBench& b) { b.meter.setWord(53, 0x37FF, true); }, put, 1, EC_RUNTIME, 8, nullptr,
         [](MeridelBench& b) { EXPECT_TRUE(b.meter.wordWrites().empty()); }},
        {"LongPointerOutOfRange", 2, false, Faults{},
         [](MeridelBench& b) {
             b.meter.setResults(threeLong(), 2);
             // Records lie at 124 + 4 * index for 0 to 479, the last at 2040, so 2044 is the first
             // address past them.
             b.meter.setWord(121, 2044, true);
         },
         download, 1, EC_RUNTIME, 8, nullptr, nullptr},
        {"MinuteSixtyStored", 1, false, Faults{},
         [](MeridelBench& b) {
             // A stored minute of 60 fails the whole download, unlike a bad checksum in a long
             // record, which costs that record alone.
             b.meter.setResults({Result{100, 0, 3, 1, 8, 60}}, 54);
         },
         download, 1, EC_RUNTIME, 8, nullptr, nullptr},
        {"EndlessReply", 1, false, Faults{.endlessReply = true}, nullptr,
         [](MeridelBench& b) { return b.drv->putMtrSetup(SI_DATEFORMAT, "2"); }, 1, EC_RUNTIME, 8, nullptr, nullptr},
        {"ClockNotBcd", 1, false, Faults{}, [](MeridelBench& b) { b.meter.setByte(143, 0x5A); },
         [](MeridelBench& b) { return b.setup(SI_DATE) == "(failed)" ? 1 : 0; }, 1, EC_RUNTIME, -1,
         "Connot convert invalid BCD Value", nullptr},
        {"TimeOutWhileIdentifying", 1, true, Faults{.nakCommands = 2, .nakStatus = 9, .shortStatusAfterNak = true},
         nullptr, online, 1, EC_COMMS, 102, "Meter will not respond",
         [](MeridelBench& b) {
             // Connecting failed half way and the driver closed the port, so a later call meets
             // the closed port rather than the silent meter.
             EXPECT_EQ(b.config(CI_SERIALNUM), "(failed)");
             b.expectError(EC_COMMS, 101, "Comport not Open");
             // The port was closed: a new connection opens it again.
             b.meter.setFaults(Faults{});
             EXPECT_EQ(b.online(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeridelBench b(c.kind, Line::Memory);
        if (c.arrange) {
            c.arrange(b);
        }
        if (c.faultBeforeOnline) {
            b.meter.setFaults(c.faults);
        } else {
            ASSERT_EQ(b.online(), 0);
            b.meter.setFaults(c.faults);
            b.meter.clearLog();
        }
        EXPECT_EQ(c.call(b), c.result);
        // Checked ahead of c.check, which may make calls that replace the last error.
        b.expectError(c.classId, c.number, c.text);
        if (c.check) {
            c.check(b);
        }
    }
}

// Bad arguments have to be found before the results are cleared, as a put empties the meter first
// and a late refusal would lose what it held.
TEST(MeridelFaults, RefusedBeforeAnythingIsCleared)
{
    const struct {
        const char* name;
        std::function<int32_t(MeridelBench&)> call;
        int16_t classId;
        int16_t number;
    } cases[] = {
        {"ValueAboveTheMeter",
         [](MeridelBench& b) {
             // The first entry is valid and the second too high: the whole list is examined before
             // the clear.
             std::vector<MEASUREMENTREC> r = {hostRecord("20260301", "080000", 100),
                                              hostRecord("20260301", "090000", 1500)};
             return b.putMeasData(MP_BG, 2, r.data(), 0, 0);
         },
         EC_DLL, 104},
        {"NegativeValue",
         [](MeridelBench& b) {
             std::vector<MEASUREMENTREC> r = {hostRecord("20260301", "080000", -3)};
             return b.putMeasData(MP_BG, 1, r.data(), 0, 0);
         },
         EC_DLL, 104},
        {"MoreThanAHundred",
         [](MeridelBench& b) {
             std::vector<MEASUREMENTREC> r(101, hostRecord("20260301", "080000", 100));
             return b.putMeasData(MP_BG, 101, r.data(), 0, 0);
         },
         EC_RUNTIME, 8},
        {"DateNoCalendarMoment", [](MeridelBench& b) { return b.drv->putMtrSetup(SI_DATE, "20270230"); }, EC_DLL, 104},
        {"MinuteSixty", [](MeridelBench& b) { return b.drv->putMtrSetup(SI_TIME, "106000"); }, EC_DLL, 104},
        {"DateNotANumber", [](MeridelBench& b) { return b.drv->putMtrSetup(SI_DATE, "2027O305"); }, EC_RUNTIME, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeridelBench b(1, Line::Memory);
        b.meter.setResults({Result{}}, 54);
        ASSERT_EQ(b.online(), 0);
        // Takes the connection's own execute command out of the log, so that an empty list means
        // the refused call sent none.
        b.meter.clearLog();
        EXPECT_EQ(c.call(b), 1);
        b.expectError(c.classId, c.number);
        EXPECT_TRUE(b.meter.executes().empty());
        EXPECT_TRUE(b.meter.wordWrites().empty());
        EXPECT_EQ(count(b.meter.commands(), 0x02), 0);
        EXPECT_EQ(b.meter.results().size(), 1u);
    }
}

// A time that is no time is accepted in a result and stored without one, while the same minute in
// a clock write is refused with 104.
TEST(MeridelFaults, PutMinuteSixtyStoresNoTime)
{
    MeridelBench b(1, Line::Memory);
    ASSERT_EQ(b.online(), 0);
    std::vector<MEASUREMENTREC> r = {hostRecord("20260301", "086000", 100)};
    ASSERT_EQ(b.putMeasData(MP_BG, 1, r.data(), 0, 0), 0);
    ASSERT_EQ(b.meter.results().size(), 1u);
    EXPECT_FALSE(b.meter.results()[0].timeSet);
}

TEST(MeridelFaults, EchoingMeterIsResetThenReportedSilent)
{
    // The bench holds a Meridel simulator of its own, so registry, port and driver are put
    // together by hand here in the bench's order: the driver is loaded after the port points at
    // the meter.
    testing::TempRegistry registry;
    sim::CommandLineMeterSimulator meter(Line::Memory);
    testing::pointComAt(kTestPort, meter.devicePath(), true);
    testing::LoadedDriver drv("VelMRD32");
    char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
    EXPECT_EQ(drv.getMtrOnline(driverName, kTestPort, meterName), 1);
    EXPECT_EQ(drv.lastError().classId, EC_COMMS);
    EXPECT_EQ(drv.lastError().number, 102);
    EXPECT_STREQ(driverName, "");
    // The meter echoes the wake-up byte 0x01, and the driver then sends 0x1D and a carriage
    // return, which this meter counts as a reset. The seven resets match the seven wake-ups a
    // silent meter gets.
    EXPECT_EQ(meter.resets(), 7);
    const std::vector<uint8_t> seen = meter.received();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], 0x01);
    EXPECT_EQ(seen[1], 0x1D);
    EXPECT_EQ(seen[2], 0x0D);
}

TEST(MeridelFaults, LineSpeedAndTheNakDataByte)
{
    MeridelBench b(2, Line::Memory);
    b.meter.setFaults(Faults{.lineSpeed = true});
    ASSERT_EQ(b.online(), 0);
    // The year byte 0x15 arrives as a data byte of value NAK, 1.15 ms before the ACK.
    b.meter.setByte(199, 0x15);
    // 0x15 is BCD for 15, giving the year 2015, and is also the value of NAK. What tells the two
    // apart is whether more bytes follow.
    EXPECT_EQ(b.setup(SI_DATE), "20151214");
    // A NAK with nothing after it is a refusal: the status is fetched.
    b.meter.setFaults(Faults{.nakCommands = 2, .nakStatus = 4, .lineSpeed = true});
    EXPECT_EQ(b.setup(SI_DATE), "(failed)");
    b.expectError(EC_METER, 4, "Meter Err #  4: Analog spare input out of range");
}

// The cable's modem lines modelled at the meter's end of the pair: a loop
// from RTS to DSR, and a battery that raises CTS after some RTS pulses.
struct Cable {
    bool loop = true;
    int pulsesForCts = -1; // -1: dead battery
    int pulses = 0;
    bool rts = false;

    void attach(platform::serial::MemoryLink& end)
    {
        end.onPeerLines([this](platform::serial::MemoryLink& far) {
            const bool now = far.peerRts();
            // Once data flows RTS toggles with every byte: no longer a probe.
            if (rts && !now && far.received().empty()) ++pulses;
            rts = now;
            // CTS is the first argument and DSR the second. DSR shows RTS through the loop; a
            // negative pulsesForCts keeps CTS low however many pulses come.
            far.driveInputs(pulsesForCts >= 0 && pulses >= pulsesForCts, loop && now);
        });
        end.driveInputs(false, false);
    }
};

// JX_GetMtrOnline with "Detect Cable" on, over the given cable; the
// pulses the cable saw come back in pulses.
int32_t onlineThrough(Cable cable, int& pulses, MeridelBench& b)
{
    // The cable check is switched on by this value, so it goes into the registry before the
    // connection.
    EXPECT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VELCOM32\\Glimra Meridel",
                                              "Detect Cable", 1),
              ERROR_SUCCESS);
    cable.attach(*b.meter.line().memoryEnd());
    const int32_t result = b.online();
    pulses = cable.pulses;
    return result;
}

TEST(MeridelFaults, CableAndBatteryChecks)
{
    // RTS falls four times before the battery check's own pulses: on-off
    // in the cable check, and coming to rest each time toggling is applied
    // (entering the cable check, restoring its DSR setting, entering the
    // battery check).
    const int before = 4;
    // The battery gets thirty pulses. A threshold of 4 + 30 = 34 is met on the last one and
    // passes; 35 is not reached and gives 506. NoLoop needs no pulses for CTS and still fails,
    // since DSR does not follow RTS.
    const struct {
        const char* name;
        Cable cable;
        int32_t result;
        int16_t classId;
        int16_t number;
        const char* text;
    } cases[] = {
        {"NoLoop", Cable{false, 0}, 1, EC_METER, 507, "The correct cable for Meridel download was not detected"},
        {"DeadBattery", Cable{true, -1}, 1, EC_DLL, 506, "The battery in the cable seems to be dead or missing"},
        {"BatteryAfterThirtyPulses", Cable{true, before + 30}, 0, 0, 0, ""},
        {"BatteryAfterThirtyOnePulses", Cable{true, before + 31}, 1, EC_DLL, 506, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeridelBench b(1, Line::Memory);
        int pulses = 0;
        EXPECT_EQ(onlineThrough(c.cable, pulses, b), c.result);
        b.expectError(c.classId, c.number, c.text);
        if (c.result != 0) {
            // A failed check ends the connection before the meter is woken.
            EXPECT_EQ(b.meter.wakeUps(), 0);
        }
        if (c.cable.pulsesForCts < 0) {
            // With no CTS the driver stops after the thirtieth pulse, 34 falls in total.
            EXPECT_EQ(pulses, before + 30);
        }
    }
    // The names are emptied on a failure.
    MeridelBench b(1, Line::Memory);
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VELCOM32\\Glimra Meridel",
                                              "Detect Cable", 1),
              ERROR_SUCCESS);
    Cable none{false, 0};
    none.attach(*b.meter.line().memoryEnd());
    // Filled beforehand, so that empty strings afterwards show the driver cleared them.
    char driverName[JX_NAME_SIZE] = "x", meterName[JX_NAME_SIZE] = "x";
    EXPECT_EQ(b.drv->getMtrOnline(driverName, kTestPort, meterName), 1);
    EXPECT_STREQ(driverName, "");
    EXPECT_STREQ(meterName, "");
}

} // namespace
} // namespace beacon::meridel
