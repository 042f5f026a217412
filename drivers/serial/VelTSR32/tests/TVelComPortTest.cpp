// The connection against the simulated Tessera on the in-memory pair: the
// connect sequence, reads and writes, downloads, and the fault cases with
// the errors they end in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/TErrorObj.h"
#include "drivers/serial/VelTSR32/TsrBuilders.h"
#include "drivers/serial/VelTSR32/TsrRecord.h"
#include "drivers/serial/VelTSR32/tests/TesseraConnection.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"
#include "platform/serial/MemoryLink.h"

namespace beacon::tessera {
namespace {

// Builds n records of kind 0 whose fields all derive from the index, so a lost, repeated or
// swapped record shows up in a comparison. Days stop at 28 to stay valid in every month, and the
// value sits from bit 8 up: i = 0 gives 1 January 2020, 00:00, with 50 << 8. The records are not
// in date order, since the month moves on with each index.
std::vector<std::array<uint8_t, 8>> GlucoseRecords(int n)
{
    std::vector<std::array<uint8_t, 8>> records;
    for (int i = 0; i < n; ++i) {
        sim::StoredRecord r{2020, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0, 1, static_cast<uint32_t>(50 + i % 500) << 8};
        records.push_back(sim::EncodeRecord(r));
    }
    return records;
}

// Counts exact matches only, over the meter's whole command log, so commands sent during the
// wake-up are included.
int Count(const std::vector<std::string>& commands, const std::string& command)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

TEST(TVelComPortTest, ConnectsUnlocksAndSignsOff)
{
    TesseraConnection c;
    EXPECT_TRUE(c.com.WakeUpTessera());
    EXPECT_EQ(c.com.ModelVariant(), 0);
    c.com.SetBaudRate(19200);
    EXPECT_EQ(c.com.BaudRate(), 19200);
    EXPECT_EQ(c.meter.speed(), 19200);
    // Unlocks and locks the keys in one call. The write below must not unlock again, which the two
    // counts at the end check.
    c.com.LocalLockout(1);
    EXPECT_TRUE(c.com.Unlocked());
    EXPECT_TRUE(c.meter.keysLocked());
    c.com.PutSetup("7", "2");
    c.com.LocalLockout(0);
    c.com.PowerDown();
    EXPECT_FALSE(c.meter.keysLocked());
    EXPECT_EQ(c.meter.setup("7"), "2");
    const std::vector<std::string> commands = c.meter.commands();
    // One unlock per connection: serial number, password, confirm.
    EXPECT_EQ(Count(commands, "PK"), 1);
    EXPECT_EQ(Count(commands, "C3"), 1);
    EXPECT_TRUE(c.com.CloseComport());
}

// The number is compared as a number, so "0249" passes as 249. 200 to 299 is accepted, with
// variant 1 from 250 upwards. Empty text is merely rejected, while text with a letter in it
// throws.
TEST(TVelComPortTest, ModelNumbers)
{
    TVelComPort com;
    struct Case {
        const char* text;
        bool ok;
        int variant;
    };
    const Case cases[] = {{"200", true, 0}, {"0249", true, 0}, {"199", false, 0}, {"300", false, 0},
                          {"", false, 0},   {"250", true, 1},  {"299", true, 1}};
    for (const Case& c : cases) {
        // The variant is state of the connection object, so each case takes a new one and cannot
        // pass on what an earlier case left behind.
        TVelComPort fresh;
        EXPECT_EQ(fresh.CheckModelNum(c.text), c.ok) << c.text;
        EXPECT_EQ(fresh.ModelVariant(), c.variant) << c.text;
    }
    EXPECT_THROW(com.CheckModelNum("2x0"), serialdrv::EConvertError);
}

TEST(TVelComPortTest, SetupItemsBothWays)
{
    TesseraConnection c;
    ASSERT_TRUE(c.com.WakeUpTessera());
    c.meter.setSetup("4", "70");
    c.meter.setSetup("E,1", "06:00,10:00");
    EXPECT_EQ(c.com.GetSetup("4"), "70");
    EXPECT_EQ(c.com.GetTimeBlocks(1), "06:00,10:00");
    // Targets and the hypo threshold go without their decimals.
    const struct {
        const char* item;
        const char* value;
        const char* stored;
    } cases[] = {{"4", "80.5", "80"}, {"5", "180,0", "180"}, {"6", "60.9,1", "60"}, {"7", "3.5", "3.5"}};
    // Items 4, 5 and 6 are cut at the first point or comma, so "60.9,1" is stored as "60". Item 7
    // keeps its "3.5".
    for (const auto& w : cases) {
        c.com.PutSetup(w.item, w.value);
        EXPECT_EQ(c.meter.setup(w.item), w.stored) << w.item;
    }
    // The number before the first comma selects the slot, here "E,1". The comma between the two
    // times reaches the meter as a tab.
    c.com.PutTimeBlocks("1,07:00,11:00");
    EXPECT_EQ(c.meter.setup("E,1"), "07:00\t11:00");
}

TEST(TVelComPortTest, DownloadsTheMemoryAndAProfile)
{
    TesseraConnection c;
    ASSERT_TRUE(c.com.WakeUpTessera());
    const auto records = GlucoseRecords(25);
    c.meter.setRecords(records);
    // The count is set before the download and later tells DownloadedWords how many words to take
    // from the blocks.
    c.com.RecordCount = static_cast<uint16_t>(std::stoi(c.com.GetConfig(8)));
    c.com.GetRawData();
    const std::vector<uint64_t> words = DownloadedWords(c.com.Blocks(), c.com.RecordCount);
    ASSERT_EQ(words.size(), 25u);
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i], sim::RecordWord(records[i])) << i;
    EXPECT_EQ(GetParamRecCount(words, kGlucose), 25);

    std::vector<std::string> segments;
    for (int i = 0; i < 12; ++i)
        segments.push_back("0" + std::to_string(i) + ":00,1.5");
    c.meter.setProfile(2, segments);
    EXPECT_EQ(c.com.GetBasalProfile(2), segments);
}

// GetConfig(8) asks for the stored count after the reset, so the "0" describes the memory itself
// and not the connection's RecordCount.
TEST(TVelComPortTest, ResetEmptiesTheMemory)
{
    TesseraConnection c;
    ASSERT_TRUE(c.com.WakeUpTessera());
    c.meter.setRecords(GlucoseRecords(3));
    c.com.ResetMemory();
    EXPECT_EQ(c.com.GetConfig(8), "0");
}

// One fault, the call that has to run into it, and the class and number the exception must turn
// into.
struct FaultCase {
    const char* name;
    sim::Faults faults;
    std::function<void(TVelComPort&)> call;
    int16_t classId;
    int16_t number;
};

// Faults are set after the wake-up, so they hit only the call under test. RecordCount is set by
// hand because the download case does not ask the meter for it first.
void RunFault(const FaultCase& f, bool wakeFirst)
{
    TesseraConnection c;
    if (wakeFirst) {
        ASSERT_TRUE(c.com.WakeUpTessera()) << f.name;
    }
    c.com.RecordCount = 5;
    c.meter.setRecords(GlucoseRecords(5));
    c.meter.setFaults(f.faults);
    serialdrv::TErrorObj error;
    try {
        f.call(c.com);
        ADD_FAILURE() << f.name << ": no error";
        // Leaves early, since the error object was never filled and comparing it would only add
        // misleading failures.
        return;
    } catch (const std::exception& e) {
        error.SetFromException(e);
    }
    EXPECT_EQ(error.ClassId, f.classId) << f.name << ": " << error.Message;
    EXPECT_EQ(error.Number, f.number) << f.name << ": " << error.Message;
}

// Each case gets its own connection, so a broken exchange cannot disturb the next one. Six
// refusals use up every attempt of a command, and only then does the status behind the refusal
// surface as an error.
TEST(TVelComPortTest, FaultCases)
{
    const auto config = [](TVelComPort& com) { com.GetConfig(4); };
    const auto download = [](TVelComPort& com) { com.GetRawData(); };
    sim::Faults silent, noEcho, refused, badCheck, noStx, midDownload;
    silent.silent = true;
    noEcho.noEcho = true;
    refused.nakCommands = 6;
    badCheck.badCheckByte = true;
    noStx.noStx = true;
    midDownload.silentAfterFrames = 2;
    const FaultCase cases[] = {
        {"silent meter", silent, config, EC_METER, 505},
        {"no echo", noEcho, config, EC_METER, 505},
        {"refused six times, number out of range", refused, config, EC_METER, 527},
        {"bad check byte", badCheck, config, EC_METER, 504},
        {"no STX", noStx, config, EC_METER, 502},
        {"silence mid-download", midDownload, download, EC_METER, 506},
    };
    for (const FaultCase& f : cases)
        RunFault(f, true);
    // Before the wake-up nothing was ever opened on a closed connection.
    TVelComPort closed;
    EXPECT_THROW(closed.GetConfig(4), serialdrv::ETesseraComsException);
}

TEST(TVelComPortTest, RefusalsAreRetriedSixTimes)
{
    TesseraConnection c;
    ASSERT_TRUE(c.com.WakeUpTessera());
    sim::Faults f;
    f.nakCommands = 5;
    c.meter.setFaults(f);
    EXPECT_EQ(c.com.GetConfig(4), "210"); // the sixth attempt gets through
    // One from the wake-up, five refused and the sixth attempt that succeeds.
    EXPECT_EQ(Count(c.meter.commands(), "C4"), 7);
    f.nakCommands = 6;
    c.meter.setFaults(f);
    EXPECT_THROW(c.com.GetConfig(4), serialdrv::eSendaroMtrException);
}

TEST(TVelComPortTest, FirstStatusAfterWakeUpIsNotReported)
{
    TesseraConnection c;
    sim::Faults f;
    f.firstStatus = 0x0000; // "Status value is OK"
    c.meter.setFaults(f);
    // The wake-up's refusal only switches evaluation back on; the retry passes.
    EXPECT_TRUE(c.com.WakeUpTessera());
    f.nakCommands = 6;
    f.nakStatus = 0x0000;
    c.meter.setFaults(f);
    try {
        c.com.GetConfig(4);
        // FAIL() returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL();
    } catch (const serialdrv::eSendaroMtrException& e) {
        // The same six refusals end in 527 in FaultCases; here the status 0x0000 makes it 534.
        EXPECT_EQ(e.Number(), 534);
    }
}

// Only one command is refused, so a retry would have been answered. The exception and the command
// count together show that this status ends the call at the first attempt.
TEST(TVelComPortTest, StatusWithoutVerdict)
{
    TesseraConnection c;
    ASSERT_TRUE(c.com.WakeUpTessera());
    sim::Faults f;
    f.nakCommands = 1;
    f.nakStatus = 0x21C1;
    c.meter.setFaults(f);
    // No verdict: the refusal stands as the reply, which holds no frame.
    try {
        c.com.GetConfig(4);
        FAIL();
    } catch (const serialdrv::ETesseraMtrException& e) {
        EXPECT_EQ(e.Number(), 502);
    }
    EXPECT_EQ(Count(c.meter.commands(), "C4"), 2); // the wake-up's and this one, never repeated
}

TEST(TVelComPortTest, ClosedConnection)
{
    // The constructor has already opened the port, so this covers a connection that was closed
    // again, not one that was never opened.
    TesseraConnection c;
    c.com.CloseComport();
    serialdrv::TErrorObj error;
    try {
        c.com.WakeUpTessera();
    } catch (const std::exception& e) {
        error.SetFromException(e);
    }
    EXPECT_EQ(error.ClassId, EC_COMMS);
    EXPECT_EQ(error.Number, 101);
    EXPECT_EQ(error.Message, "Comport not Open");
    EXPECT_TRUE(c.meter.commands().empty());
}

// The modem lines of the cable, modelled by the pair's far end (a pty always
// reads "no cable").
TEST(TVelComPortTest, CableLinesOnThePair)
{
    TesseraConnection c;
    platform::serial::MemoryLink& end = *c.meter.line().memoryEnd();
    // The second input follows the driver's RTS, which is what CableDetected takes for a cable.
    // Further down it is held on regardless of RTS, and the answer becomes false.
    end.onPeerLines([](platform::serial::MemoryLink& far) { far.driveInputs(false, far.peerRts()); });
    // The handler runs only when the driver's side changes a line, so the starting state has to be
    // driven once by hand.
    end.driveInputs(false, end.peerRts());
    EXPECT_TRUE(c.com.CableDetected());
    EXPECT_FALSE(end.peerRts()); // RTS ends as RTS_Enabled says: off
    end.onPeerLines([](platform::serial::MemoryLink& far) { far.driveInputs(false, true); });
    end.driveInputs(false, true);
    EXPECT_FALSE(c.com.CableDetected());

    struct Case {
        int poweredAfter; // RTS changes before CTS comes on; -1 never
        bool on;
    };
    // Thirty pulses make 60 RTS changes: CTS coming on at change 59 is still noticed, while 200
    // lies beyond the limit and behaves like never.
    const Case cases[] = {{0, true}, {20, true}, {59, true}, {200, false}, {-1, false}};
    for (const Case& k : cases) {
        int changes = 0;
        // Captures the counter and the case by reference, so this handler must not outlive its
        // pass through the loop.
        end.onPeerLines([&](platform::serial::MemoryLink& far) {
            ++changes;
            far.driveInputs(k.poweredAfter >= 0 && changes >= k.poweredAfter, false);
        });
        end.driveInputs(k.poweredAfter == 0, false);
        EXPECT_EQ(c.com.CableOn(), k.on) << k.poweredAfter;
        // Two changes for each pulse and two more: at most 62.
        EXPECT_LE(changes, 2 + 2 * TVelComPort::kCablePulses) << "bounded by the 30 pulses";
    }
    // Removes the last handler before the connection is destroyed, because the counter it refers
    // to is already gone.
    end.onPeerLines(nullptr);
}

} // namespace
} // namespace beacon::tessera
