// What the in-memory pair shows of a real line that a pseudo-terminal
// cannot, through the test build's JX_ functions: the progress bar of a
// download, a connection at 19200 baud 8N2 on a modelled wire (the two ends
// garble each other when the meter misses the speed switch), replies
// trickling in byte by byte, and a hostile meter against the driver's
// bounds: six ready polls, 1000 frames, wrong lengths, silence mid-upload.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "drivers/serial/VelTSR32/tests/TesseraDriverBench.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"
#include "platform/serial/MemoryLink.h"

namespace beacon::tessera {
namespace {

using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

// A progress bar as the driver sees it: every message it is sent.
struct ProgressSink {
    std::vector<Message> messages;
    JX_PROGRESSSINK sink{this, &Send};
    static intptr_t Send(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        static_cast<ProgressSink*>(context)->messages.emplace_back(message, wParam, lParam);
        return 0;
    }
    JX_HWND window() const { return reinterpret_cast<JX_HWND>(&sink); }
};

// Glucose results whose values put ETX, EOT and ACK among the frame's data
// bytes, one a minute, newest first.
std::vector<std::array<uint8_t, 8>> Results(int n)
{
    const uint32_t values[] = {3, 4, 6, 259, 260, 262, 120};
    std::vector<std::array<uint8_t, 8>> records;
    for (int i = n - 1; i >= 0; --i)
        records.push_back(sim::EncodeRecord(
            sim::StoredRecord{2024, 3, 1 + i / 1440, i / 60 % 24, i % 60, 0, 1, values[i % 7] << 8}));
    return records;
}

struct Download {
    int32_t result;
    std::vector<MEASUREMENTREC> records;
};

Download GetResults(DriverBench& b, JX_HWND window = 0)
{
    Download d{0, std::vector<MEASUREMENTREC>(1000)};
    int16_t count = 1000, days = -1;
    d.result = b.drv->getMeasData(MP_BG, &count, &days, d.records.data(), 0, window, 0);
    d.records.resize(d.result == 0 ? static_cast<size_t>(count) : 0);
    return d;
}

TEST(TesseraLine, ProgressOfADownload)
{
    DriverBench b;
    b.meter.setRecords(Results(25));
    b.online();
    ProgressSink bar;
    ASSERT_EQ(GetResults(b, bar.window()).records.size(), 25u) << b.drv->lastErrorText();
    const std::vector<Message> expected = {
        {JX_PBM_SETRANGE32, 0, 1000}, {JX_PBM_DELTAPOS, 10, 0}, {JX_PBM_SETPOS, 0, 0},
        {JX_PBM_STEPIT, 0, 0},        {JX_PBM_STEPIT, 0, 0}, // after the tenth and twentieth frame
    };
    EXPECT_EQ(bar.messages, expected);
    // The cache answers the second download: nothing is read, nothing shown.
    ASSERT_EQ(GetResults(b, bar.window()).result, 0);
    EXPECT_EQ(bar.messages.size(), expected.size());
}

TEST(TesseraLine, DownloadAt19200On8N2WithFramesTrickling)
{
    DriverBench b;
    b.meter.line().memoryEnd()->modelWire(true);
    const auto stored = Results(30);
    b.meter.setRecords(stored);
    b.online();
    EXPECT_EQ(b.meter.speed(), 19200);
    sim::Faults trickling;
    trickling.byteGapMs = 4; // several passes see a part of each frame
    b.meter.setFaults(trickling);
    const Download d = GetResults(b);
    ASSERT_EQ(d.result, 0) << b.drv->lastErrorText();
    ASSERT_EQ(d.records.size(), 30u);
    EXPECT_FLOAT_EQ(d.records[29].value, 3.0f); // the newest, an ETX among its data bytes
    EXPECT_FLOAT_EQ(d.records[28].value, 4.0f);
    EXPECT_FLOAT_EQ(d.records[27].value, 6.0f);
}

TEST(TesseraLine, EachFrameIsAcknowledgedOnceItHasArrived)
{
    // At 19200 8N2 a record's frame (12 bytes) takes 6.9 ms on the wire and
    // the host's ACK 0.6 ms after its 1 ms transmit delay: the ACKs of a
    // download follow each other within 9 ms, the line's own pace.
    DriverBench b;
    b.meter.line().memoryEnd()->modelWire(true);
    b.meter.setRecords(Results(30));
    b.online();
    ASSERT_EQ(b.meter.speed(), 19200);
    const size_t from = b.meter.arrivals().size();
    ASSERT_EQ(GetResults(b).result, 0) << b.drv->lastErrorText();
    std::vector<int64_t> at = b.meter.arrivals();
    at.erase(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(from));
    ASSERT_GE(at.size(), 30u);
    // The last thirty bytes are the ACKs of the frames.
    for (size_t i = at.size() - 29; i < at.size(); ++i) {
        EXPECT_LE(at[i] - at[i - 1], 9) << i;
    }
}

TEST(TesseraLine, AMeterThatMissesTheSpeedSwitchIsGarbled)
{
    DriverBench b;
    b.meter.line().memoryEnd()->modelWire(true);
    sim::Faults stays;
    stays.ignoresSpeedSwitch = true;
    b.meter.setFaults(stays);
    char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
    EXPECT_EQ(b.drv->getMtrOnline(driverName, kBenchPort, meterName), 1);
    EXPECT_STREQ(meterName, "");
    EXPECT_EQ(b.meter.speed(), 9600);
    EXPECT_FALSE(b.meter.unlocked()); // nothing after "B5" got through
}

TEST(TesseraLine, TheThousandFrameBound)
{
    DriverBench b;
    b.meter.setRecords(Results(1001));
    b.meter.setConfig(8, "1000");
    b.online();
    sim::Faults more;
    more.ignoresCount = true; // asked for 1000, it sends 1001
    b.meter.setFaults(more);
    EXPECT_EQ(GetResults(b).result, 1);
    b.drv->expectError(EC_RUNTIME, 8);
    // Nothing kept: the next download reads the memory again.
    b.meter.setFaults({});
    const Download d = GetResults(b);
    ASSERT_EQ(d.result, 0) << b.drv->lastErrorText();
    EXPECT_EQ(d.records.size(), 1000u);
}

// The time blocks and diary defaults a hostile meter is asked to take: what
// it ends up holding is only what the driver said was written.
TEST(TesseraLine, HostileMeterDuringAnUpload)
{
    struct Case {
        const char* name;
        sim::Faults faults;
        int16_t classId;
        int16_t number;
        int written; // diary slots the meter took before it failed
    };
    sim::Faults longLen, shortLen, badCheck, silentAfter3, busy5, busy6;
    longLen.lenDelta = 2;
    shortLen.lenDelta = -1;
    badCheck.badCheckByte = true;
    silentAfter3.silentAfterWrites = 3;
    busy5.silentPolls = 5;
    busy6.silentPolls = 6;
    const Case cases[] = {
        {"LEN beyond the data", longLen, EC_METER, 506, 0},
        {"LEN short of the data", shortLen, EC_METER, 504, 0},
        {"bad check byte", badCheck, EC_METER, 504, 0},
        {"silent from the fourth write", silentAfter3, EC_COMMS, 102, 3},
        {"five ready polls unanswered", busy5, EC_NONE, 0, 8},
        {"six ready polls unanswered", busy6, EC_METER, 506, 1},
    };
    for (const Case& c : cases) {
        DriverBench b;
        b.setSlots("\t1.0\t1.0\t1.0\t10\t0\t000000\t0\t0\t0\t0");
        b.online();
        DIARYDEFAULTREC entries[8] = {};
        for (int i = 0; i < 8; ++i) {
            std::memcpy(entries[i].startTime, DriverBench::Start(i + 1).c_str(), 6);
            entries[i].carbohydrates = 99;
        }
        b.meter.setFaults(c.faults);
        // The diary write for the silences, the read-then-write of time
        // blocks for the frame faults (the meter's frames go in replies).
        const bool framed = c.faults.lenDelta != 0 || c.faults.badCheckByte;
        TIMEBLOCKREC blocks[8] = {};
        for (TIMEBLOCKREC& t : blocks)
            std::memcpy(t.timeFrom, "04:30", 6);
        const int32_t result = framed ? b.putTimeBlocks(12, blocks, 8) : b.putDiary(8, entries);
        EXPECT_EQ(result, c.classId == EC_NONE ? 0 : 1) << c.name;
        const ERRORREC e = b.drv->lastError();
        EXPECT_EQ(e.classId, c.classId) << c.name << ": " << b.drv->lastErrorText();
        EXPECT_EQ(e.number, c.number) << c.name;
        for (int i = 1; i <= 8; ++i) {
            const std::string slot = b.meter.setup("E," + std::to_string(i));
            const bool taken = slot.find("\t99\t") != std::string::npos || slot.rfind("043000", 0) == 0;
            EXPECT_EQ(taken, i <= c.written) << c.name << ", slot " << i << ": " << slot;
        }
    }
}

} // namespace
} // namespace beacon::tessera
