// VelMRD32 loaded with dlopen against the simulated Meridel of both kinds on
// a pseudo-terminal: identification, configuration, set-up, clock and format
// writes, downloads, writing results back, resets and deletes; afterwards
// the simulator's memory says what reached the meter.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "drivers/serial/VelMRD32/tests/MeridelBench.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Clock.h"

namespace beacon::meridel {
namespace {

using sim::Result;

// Noon on 15 March 2026, the fixed host time under which results stored without a year get one.
// Fields not set here stay zero.
SYSTEMTIME march15()
{
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 15;
    t.wHour = 12;
    return t;
}

TEST(MeridelDriver, ExportsNeedAConnection)
{
    MeridelBench b(1);
    char text[JX_TEXT_BUFFER_SIZE] = {};
    std::vector<MEASUREMENTREC> records;
    PARAMETERINFO info{};
    // The calls in the braces run in the order written, so the error checked after the loop is the
    // one setMtrOffline left. The earlier calls are checked by their result only.
    const int32_t results[] = {
        b.drv->getMtrConfig(CI_SERIALNUM, text),
        b.drv->getMtrSetup(SI_DATE, text),
        b.drv->putMtrSetup(SI_TIME, "101010"),
        b.resetMtr(RI_MEMORY),
        b.deleteParameterData(MP_BG),
        b.download(records),
        b.putMeasData(MP_BG, 0, nullptr, 0, 0),
        b.drv->getParameterConfig(10, &info),
        b.drv->setMtrOffline(),
    };
    for (const int32_t result : results) EXPECT_EQ(result, 1);
    b.expectError(EC_COMMS, 101, "Comport not Open");
    EXPECT_TRUE(b.meter.commands().empty());
}

TEST(MeridelDriver, KeyAnsweredOnlyUnderTheInstallationsKey)
{
    MeridelBench b(1);
    int32_t value = 12345;
    char text[JX_TEXT_BUFFER_SIZE] = {};
    EXPECT_EQ(b.drv->getKey(&value, text), 1);
    EXPECT_EQ(value, 12345);
    // The key is written after the driver was loaded, so the next call succeeding shows that it is
    // not read at load time alone.
    testing::writeDriverKey(0x5EC0A7E1u);
    ASSERT_EQ(b.drv->getKey(&value, text), 0);
    EXPECT_EQ(value, JxKeyAnswer(12345, 0x5EC0A7E1u));
    EXPECT_NE(std::string(text).find("Glimra Meridel"), std::string::npos);
    b.expectError(0, 0, "");
}

TEST(MeridelDriver, IdentificationAndConfigurationPerKind)
{
    const struct {
        int kind;
        const char* version;
        const char* maxRecords;
        int16_t parameterRecords;
    } cases[] = {{1, "03B", "100", 100}, {2, "04A", "480", 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MeridelBench b(c.kind);
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        ASSERT_EQ(b.drv->getMtrOnline(driverName, kTestPort, meterName), 0);
        EXPECT_STREQ(driverName, "VelMRD32.DLL");
        EXPECT_STREQ(meterName, "Glimra Meridel");
        // Connecting runs exactly one execute command. Tests that count later ones either clear
        // the log after online() or expect this entry first.
        EXPECT_EQ(b.meter.executes(), std::vector<int>{3172});
        EXPECT_EQ(b.config(CI_SWVERSION), c.version);
        EXPECT_EQ(b.config(CI_HWVERSION), c.version);
        // 1193046 is 0x123456 in decimal; the same number answers as patient id below.
        EXPECT_EQ(b.config(CI_SERIALNUM), "1193046");
        EXPECT_EQ(b.config(CI_MODELNUM), "0100");
        EXPECT_EQ(b.config(CI_TRANSMITTIME), "10");
        EXPECT_EQ(b.config(CI_MAXRECORDS), c.maxRecords);
        EXPECT_EQ(b.config(CI_PARAMETERS), "1");
        EXPECT_EQ(b.config(CI_CLSID), "(failed)");
        // Error 102 is for an item the driver does not offer and 103 for one the meter does not.
        // Each check follows its call directly, because the next call may replace the last error.
        b.expectError(EC_DLL, 102, "Feature not implemented in DLL");
        EXPECT_EQ(b.setup(SI_UNITS), "mg/dl");
        EXPECT_EQ(b.setup(SI_LANGUAGE), "2");
        EXPECT_EQ(b.setup(SI_DATEFORMAT), "1");
        EXPECT_EQ(b.setup(SI_TIMEFORMAT), "1");
        EXPECT_EQ(b.setup(SI_PATIENTID), "1193046");
        EXPECT_EQ(b.setup(SI_TIME), "103045");
        EXPECT_EQ(b.setup(SI_LOWTARGET), "(failed)");
        b.expectError(EC_DLL, 103, "Feature not implemented in Meter");
        EXPECT_EQ(b.drv->lastErrorText(), "Feature not implemented in Meter");
        PARAMETERINFO info{};
        ASSERT_EQ(b.drv->getParameterConfig(10, &info), 0);
        EXPECT_EQ(info.sSize, 10);
        EXPECT_EQ(info.sParameterId, MP_BG);
        EXPECT_EQ(info.sMaxRecords, c.parameterRecords);
        EXPECT_EQ(info.sTransferTime, 10);
        EXPECT_EQ(info.sNumberFreeEvents, 0);
        ASSERT_EQ(b.drv->setMtrOffline(), 0);
        // The meter's thread takes the last byte in after the port closed.
        for (int waited = 0; waited < 100 && b.meter.signOffs() == 0; ++waited) {
            // One hundred waits of 10 ms bound this to about a second; the loop ends earlier once
            // the sign-off is counted.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(b.meter.signOffs(), 1);
        b.expectError(0, 0, "");
    }
}

TEST(MeridelDriver, ClockAndFormatWrites)
{
    // The bytes are BCD, and the time 10:30:45 has to survive a date write. Kind 1 holds month,
    // day, hour, minute and second from 142 up; kind 2 holds minute, hour, day, month and year
    // from 140 up, with no seconds among them.
    const struct {
        int kind;
        std::vector<std::pair<int, uint8_t>> dateBytes; // after writing 2027-03-05
        std::vector<int> executes;
        const char* date;
    } cases[] = {
        {1, {{142, 0x03}, {143, 0x05}, {144, 0x10}, {145, 0x30}, {146, 0x45}}, {952, 3047}, nullptr},
        {2, {{140, 0x30}, {141, 0x10}, {142, 0x05}, {143, 0x03}, {144, 0x27}}, {3047}, "20270305"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MeridelBench b(c.kind);
        ASSERT_EQ(b.online(), 0);
        b.meter.clearLog();
        ASSERT_EQ(b.drv->putMtrSetup(SI_DATE, "20270305"), 0) << b.drv->lastErrorText();
        for (const auto& [address, value] : c.dateBytes) EXPECT_EQ(b.meter.byte(address), value) << address;
        EXPECT_EQ(b.meter.executes(), c.executes);
        // Kind 1 has no year among these bytes, so its date is not compared here.
        if (c.date) {
            EXPECT_EQ(b.setup(SI_DATE), c.date);
        }
        ASSERT_EQ(b.drv->putMtrSetup(SI_TIME, "081530"), 0);
        EXPECT_EQ(b.setup(SI_TIME), c.kind == 1 ? "081530" : "081545"); // kind 2 keeps its seconds
        if (c.kind == 1) {
            EXPECT_EQ(b.meter.byte(244), 0x60); // date and time written by the host
        }

        ASSERT_EQ(b.drv->putMtrSetup(SI_DATEFORMAT, "2"), 0);
        ASSERT_EQ(b.drv->putMtrSetup(SI_TIMEFORMAT, "2"), 0);
        EXPECT_EQ(b.meter.word(35), 0xE000);
        EXPECT_EQ(b.setup(SI_DATEFORMAT), "2");
        ASSERT_EQ(b.drv->putMtrSetup(SI_TIMEFORMAT, "1"), 0);
        // 0xE000 became 0xA000: time format 2 sets bit 0x4000 and format 1 clears it, while the
        // other bits, and with them date format 2, stay.
        EXPECT_EQ(b.meter.word(35), 0xA000);
        EXPECT_TRUE(b.meter.checksumsHold()); // area 3 for kind 1, range 3 for kind 2
        const std::vector<int> writes = b.meter.wordWrites();
        EXPECT_TRUE(std::find(writes.begin(), writes.end(), 37) != writes.end());
        EXPECT_EQ(b.drv->putMtrSetup(SI_DATEFORMAT, "3"), 1);
        b.expectError(EC_DLL, 104, "Invalid Parameter");
        // The units can be read but not written, so this is 103; the format value 3 above is 104
        // because the item can be written and only the value is wrong.
        EXPECT_EQ(b.drv->putMtrSetup(SI_UNITS, "1"), 1);
        b.expectError(EC_DLL, 103);
    }
}

TEST(MeridelDriver, ShortDownloadInfersTheYear)
{
    platform::sys::ScopedClock clock(march15());
    MeridelBench b(1);
    // The fields after the value are year, month, day, hour and minute; the year is 0 as this kind
    // stores none. Seen from the host's 15 March, 20 March lies ahead.
    Result high{1023, 0, 3, 20, 14, 5};
    high.temp = true;
    Result low{0, 0, 3, 10, 9, 59};
    Result undated{250};
    undated.timeSet = false;
    // Newest first; the newest sits in slot 0 so that the next ones wrap to 99, 98.
    b.meter.setResults({high, low, undated, Result{120, 0, 2, 1, 23, 0}}, 54);
    ASSERT_EQ(b.online(), 0);
    const struct {
        const char* name;
        // The delay, in hours, moves the latest moment a result may have. Without it, 20 March
        // 14:05 is after 15 March 12:00 and becomes 2025; with 168 hours the limit is 22 March
        // 12:00 and the year is 2026. 8761 is one hour more than 365 days and is ignored.
        uint32_t timeDelay; // 0xFFFFFFFF: not written
        std::vector<std::string> dates;
    } cases[] = {
        {"NoDelay", 0xFFFFFFFFu, {"20250320 140500", "20260310 095900", "20260000 000000", "20260201 230000"}},
        {"AWeekAhead", 168, {"20260320 140500", "20260310 095900", "20260000 000000", "20260201 230000"}},
        {"TooLargeCountsAsNone", 8761, {"20250320 140500", "20260310 095900", "20260000 000000", "20260201 230000"}},
    };
    for (const auto& c : cases) {
        // A written value stays in the registry for later rounds, so the case without one has to
        // come first. The download after the loop still runs under 8761, hence its first record
        // falls in 2025 again.
        if (c.timeDelay != 0xFFFFFFFFu) {
            ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VELCOM32", "TimeDelay",
                                                      c.timeDelay),
                      ERROR_SUCCESS);
        }
        std::vector<MEASUREMENTREC> records;
        ASSERT_EQ(b.download(records, 100), 0) << b.drv->lastErrorText();
        ASSERT_EQ(records.size(), 4u) << c.name;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(dateOf(records[i]), c.dates[i]) << c.name << i;
    }
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(b.download(records, 100), 0);
    // The stored ends of the scale are translated: 1023 is reported as 601 with a high range and 0
    // as 9 with a low one. An ordinary 250 passes unchanged.
    EXPECT_EQ(records[0].value, 601);
    EXPECT_EQ(records[0].range, IR_HIGH);
    // A year before the next one: out of sequence.
    EXPECT_EQ(records[0].flags, FI_TEMPWARNING | FI_TIMESET | FI_MODIFIED);
    EXPECT_EQ(records[1].value, 9);
    EXPECT_EQ(records[1].range, IR_LOW);
    EXPECT_EQ(records[2].value, 250);
    EXPECT_EQ(records[2].range, IR_INRANGE);
    // An undated result gets the current year with month, day and time zero, and no time-set flag.
    EXPECT_EQ(records[2].flags, 0);
    EXPECT_EQ(records[3].flags, FI_TIMESET);
    // Three downloads in the loop and one after it: with a matching checksum one read each is
    // enough.
    EXPECT_EQ(b.meter.area5Reads(), 4);
}

TEST(MeridelDriver, LongDownloadWithFlags)
{
    MeridelBench b(2);
    Result control{180, 2026, 11, 30, 7, 45};
    control.control1 = true;
    control.temp = true;
    Result high{600, 2026, 11, 29, 22, 0};
    high.above = true;
    high.event = true;
    Result undated{95};
    undated.noDate = true;
    undated.below = true;
    // The newest at the last index, the older ones before it.
    b.meter.setResults({control, high, undated}, 479);
    ASSERT_EQ(b.online(), 0);
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(b.download(records), 0) << b.drv->lastErrorText();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(dateOf(records[0]), "20261130 074500");
    EXPECT_EQ(records[0].control, CT_CONTROLONE);
    EXPECT_EQ(records[0].flags, FI_TEMPWARNING);
    EXPECT_EQ(records[0].value, 180);
    EXPECT_EQ(dateOf(records[1]), "20261129 220000");
    EXPECT_EQ(records[1].range, IR_HIGH);
    EXPECT_EQ(records[1].event[0], 36);
    EXPECT_EQ(dateOf(records[2]), "00000000 000000");
    // The range comes from the stored flag and not from the number: 95 is reported low because
    // below was set.
    EXPECT_EQ(records[2].range, IR_LOW);
    EXPECT_EQ(records[2].value, 95);
    // Sorted, the undated one comes first.
    ASSERT_EQ(b.download(records, 480, FF_SORTMEAS), 0);
    // Sorting turns the order round, oldest to newest; the zero date sorts below the real ones.
    EXPECT_EQ(records[0].value, 95);
    EXPECT_EQ(records[2].value, 180);
}

TEST(MeridelDriver, PutReplacesTheResultsAndReadsBack)
{
    platform::sys::ScopedClock clock(march15());
    MeridelBench b(1);
    b.meter.setResults({Result{300, 0, 3, 1, 8, 0}, Result{301, 0, 2, 28, 8, 0}}, 100);
    ASSERT_EQ(b.online(), 0);
    // The entries are not in date order; the driver sorts them before it stores them, and 110.4 is
    // kept as 110.
    std::vector<MEASUREMENTREC> put = {
        hostRecord("20260310", "073000", 110.4f),              // middle
        hostRecord("20260312", "180000", 601, FI_TEMPWARNING), // newest
        hostRecord("2026xx01", "080000", 9),                   // no date: oldest, without time-set flag
    };
    ASSERT_EQ(b.putMeasData(MP_BG, static_cast<int16_t>(put.size()), put.data(), 0, 0), 0) << b.drv->lastErrorText();
    // 68 is the execute command that empties the results before new ones are written; a delete
    // runs it too.
    EXPECT_EQ(b.meter.executes(), (std::vector<int>{3172, 68}));
    EXPECT_TRUE(b.meter.checksumsHold());
    // Each result takes two words, so three after address 100 end at 106; the high byte of the
    // pointer word carries that address.
    EXPECT_EQ(b.meter.word(53), (106 << 8) | 0x03); // three written after the old newest at 100
    const std::vector<Result> stored = b.meter.results();
    ASSERT_EQ(stored.size(), 3u);
    // Writing reverses the translation of a download: 601 is stored as 1023 and 9 as 0.
    EXPECT_EQ(stored[0].value, 1023);
    EXPECT_TRUE(stored[0].temp);
    EXPECT_EQ(stored[0].day, 12);
    EXPECT_EQ(stored[1].value, 110);
    EXPECT_EQ(stored[2].value, 0);
    EXPECT_FALSE(stored[2].timeSet);
    // Only result slots, the pointer word and area 5's checksum were written.
    for (const int address : b.meter.wordWrites()) {
        EXPECT_TRUE(address == 53 || address == 255 || (address >= 102 && address <= 107)) << address;
    }
    std::vector<MEASUREMENTREC> records;
    ASSERT_EQ(b.download(records, 100), 0);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(dateOf(records[0]), "20260312 180000");
    EXPECT_EQ(records[0].value, 601);
    EXPECT_EQ(dateOf(records[1]), "20260310 073000");
    EXPECT_EQ(dateOf(records[2]), "20260000 000000");
    EXPECT_EQ(records[2].value, 9);

    // Putting no entries is accepted with a null pointer and leaves the meter empty, shown by 0xFF
    // in the low byte of word 53.
    ASSERT_EQ(b.putMeasData(MP_BG, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(b.meter.word(53) & 0xFF, 0xFF);
    EXPECT_TRUE(b.meter.checksumsHold());
}

TEST(MeridelDriver, PutSortsByEachEntrysOwnDateAndTime)
{
    // Each entry is known by its value; the meter holds them newest first.
    // A date that is no date sorts as 1 January 1900 at the entry's own time;
    // a time that is no time sorts as 0:00 of the entry's own day.
    const struct {
        // For hour 25, entry 401 counts as 10 March 0:00, so 402 at 6:30 is newer and 403 of 9
        // March older. For 31 February, 301 falls back to 1 January 1900 at 10:00, between 302 at
        // 11:00 and 303 at 0:00.
        const char* name;
        std::vector<MEASUREMENTREC> put;
        std::vector<int> storedNewestFirst;
    } cases[] = {
        {"minute 60 stays on its day at 0:00",
         {hostRecord("20260310", "120000", 101), hostRecord("20260311", "086000", 102),
          hostRecord("20260309", "080000", 103)},
         {102, 101, 103}},
        {"hour 25 sorts before the day's other entries",
         {hostRecord("20260310", "250000", 401), hostRecord("20260310", "063000", 402),
          hostRecord("20260309", "230000", 403)},
         {402, 401, 403}},
        {"undated entries keep their time order",
         {hostRecord("2026xx01", "080000", 201), hostRecord("20261301", "200000", 202),
          hostRecord("20260310", "070000", 203)},
         {203, 202, 201}},
        {"the 31st of February is no date",
         {hostRecord("20260231", "100000", 301), hostRecord("2026xx01", "110000", 302),
          hostRecord("19000101", "000000", 303), hostRecord("20260101", "000000", 304)},
         {304, 302, 301, 303}},
    };
    // One meter serves the cases in turn; each put replaces what the one before stored.
    MeridelBench b(1, sim::Line::Memory);
    b.meter.setResults({Result{300, 0, 3, 1, 8, 0}}, 100);
    ASSERT_EQ(b.online(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MEASUREMENTREC> put = c.put;
        ASSERT_EQ(b.putMeasData(MP_BG, static_cast<int16_t>(put.size()), put.data(), 0, 0), 0)
            << b.drv->lastErrorText();
        std::vector<int> stored;
        for (const Result& r : b.meter.results()) stored.push_back(r.value);
        EXPECT_EQ(stored, c.storedNewestFirst);
        EXPECT_TRUE(b.meter.checksumsHold());
    }
}

TEST(MeridelDriver, ResetAndDeletePerKind)
{
    {
        MeridelBench b(2);
        b.meter.setResults({Result{100, 2026, 1, 1, 1, 1}}, 7);
        ASSERT_EQ(b.online(), 0);
        std::vector<MEASUREMENTREC> one = {hostRecord("20260101", "010100", 100)};
        // Kind 2 refuses writing results, deleting them and resetting errors, and none of these
        // calls may write a word; the memory reset further down is accepted.
        EXPECT_EQ(b.putMeasData(MP_BG, 1, one.data(), 0, 0), 1);
        b.expectError(EC_DLL, 103, "Feature not implemented in Meter");
        EXPECT_EQ(b.deleteParameterData(MP_BG), 1);
        b.expectError(EC_DLL, 103, "Feature not implemented in Meter");
        EXPECT_EQ(b.resetMtr(RI_ERROR), 1);
        b.expectError(EC_DLL, 103);
        EXPECT_TRUE(b.meter.wordWrites().empty());
        ASSERT_EQ(b.resetMtr(RI_MEMORY), 0) << b.drv->lastErrorText();
        // Records start at 124 and take four words, so 120 is the place just before the first: the
        // empty state.
        EXPECT_EQ(b.meter.word(121), 120);
        EXPECT_EQ(b.meter.word(122), 0);
        EXPECT_TRUE(b.meter.checksumsHold());
        std::vector<MEASUREMENTREC> records;
        ASSERT_EQ(b.download(records), 0);
        EXPECT_TRUE(records.empty());
    }
    {
        MeridelBench b(1);
        b.meter.setResults({Result{100, 0, 1, 1, 1, 1}}, 54);
        ASSERT_EQ(b.online(), 0);
        EXPECT_EQ(b.deleteParameterData(MP_KETONES), 1);
        // This text ends in a lower-case "meter", unlike the one kind 2 gives above.
        b.expectError(EC_DLL, 103, "Feature not implemented in meter");
        ASSERT_EQ(b.deleteParameterData(MP_BG), 0);
        EXPECT_EQ(b.meter.word(53) & 0xFF, 0xFF);
        ASSERT_EQ(b.resetMtr(RI_ERROR), 0);
        ASSERT_EQ(b.resetMtr(RI_MEMORY), 0);
        // Three calls came after connecting but there are two commands 68, so one of the calls
        // succeeds without it.
        EXPECT_EQ(b.meter.executes(), (std::vector<int>{3172, 68, 68}));
        std::vector<MEASUREMENTREC> records;
        int16_t count = 5, days = -1;
        records.resize(5);
        EXPECT_EQ(b.drv->getMeasData(MP_KETONES, &count, &days, records.data(), 0, 0, 0), 1);
        b.expectError(EC_DLL, 103);
        // The count goes in as 5 and comes back as the number of records found, here 0.
        ASSERT_EQ(b.drv->getMeasData(MP_BG, &count, &days, records.data(), 0, 0, 0), 0);
        EXPECT_EQ(count, 0);
    }
}

} // namespace
} // namespace beacon::meridel
