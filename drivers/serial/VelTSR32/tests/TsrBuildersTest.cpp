// The builders over a download's records: merged measurements, the pump
// records, the per-kind counts, and the limits of a short download.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrBlockTable.h"
#include "drivers/serial/VelTSR32/TsrBuilders.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"
#include "drivers/serial/VelTSR32/TsrRecord.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"

namespace beacon::tessera {
namespace {

using serialdrv::EConvertError;
using serialdrv::ERangeError;
using sim::EncodeRecord;
using sim::RecordWord;
using sim::StoredRecord;

// Checks how a list of 64-bit record words becomes measurement, bolus and basal records. Small
// helpers pack the fields of a kind into bits, Words encodes them in list order, and Measure
// passes them to CreateMeasurementRecords, which merges records of one minute where it can.
// Measurement and pump builders alike skip a record with a wrong check byte. An impossible date
// makes the measurement builder throw EConvertError, while the pump builders pass it on as stored.
// The last test takes its words from a block table instead.
StoredRecord At(int kind, uint32_t own, int day = 1, int hour = 10, int minute = 13)
{
    return StoredRecord{2004, 6, day, hour, minute, kind, 1, own};
}
StoredRecord Glucose(uint32_t mgdl, int day = 1) { return At(kGlucose, mgdl << 8, day); }
// The dose is in tenths: Insulin(1, 60) is 6.0 in slot 1, which ends up in insulin[0]. Slot 4 is
// still accepted, slot 5 throws ERangeError.
StoredRecord Insulin(uint32_t slot, uint32_t tenths, uint32_t type = 2)
{
    return At(kInsulin, slot << 24 | type << 19 | tenths << 8);
}
// One record carries two event codes, 0 meaning none. kEventsAB fills event[0] and event[1],
// kEventsCD event[2] and event[3].
StoredRecord Events(int kind, uint32_t first, uint32_t second) { return At(kind, first << 16 | second << 8); }

// Keeps the order given, which the builders rely on as newest first. EncodeRecord supplies a
// matching check byte, so a damaged record has to be altered afterwards.
std::vector<uint64_t> Words(std::initializer_list<StoredRecord> records)
{
    std::vector<uint64_t> w;
    for (const StoredRecord& r : records)
        w.push_back(RecordWord(EncodeRecord(r)));
    return w;
}

struct Download {
    std::vector<MEASUREMENTREC> records = std::vector<MEASUREMENTREC>(1000);
    int16_t count = 0;
};

// The count goes in as the room and comes back as the number of records built. What the builder
// writes to days is lost with this copy, so SelectionAndRoom calls the builder directly to see it.
Download Measure(const std::vector<uint64_t>& words, int16_t parameterId, int16_t room = 1000, int16_t days = -1)
{
    Download d;
    d.count = room;
    CreateMeasurementRecords(words, parameterId, d.count, days, 0, d.records.data());
    return d;
}

TEST(TsrBuildersTest, WorkedGlucoseMeasurement)
{
    // The eight bytes add up to 768, a multiple of 256, so the record counts as intact; the 0x78
    // before the check byte is the value 120.
    const Download d = Measure({0x2182A340100078F2u}, 1);
    ASSERT_EQ(d.count, 1);
    const MEASUREMENTREC& m = d.records[0];
    EXPECT_EQ(std::string(m.date, 8), "20040601");
    EXPECT_EQ(std::string(m.time, 6), "101300");
    EXPECT_FLOAT_EQ(m.value, 120.0f);
    EXPECT_EQ(m.range, IR_INRANGE);
    EXPECT_EQ(m.flags, 0x10000);
    // Ending in F3 the bytes add up to 769, and the record is dropped without an error.
    EXPECT_EQ(Measure({0x2182A340100078F3u}, 1).count, 0);
}

TEST(TsrBuildersTest, GlucoseAtTheEdgesOfTheRange)
{
    struct Case {
        uint32_t stored;
        float value;
        int16_t range;
    };
    // The ends of the ten-bit value mean out of range: 0 comes out as 9 with IR_LOW, 1023 as 601
    // with IR_HIGH.
    const Case cases[] = {{0, 9.0f, IR_LOW}, {1023, 601.0f, IR_HIGH}, {55, 55.0f, IR_INRANGE}};
    for (const Case& c : cases) {
        const Download d = Measure(Words({Glucose(c.stored)}), 1);
        ASSERT_EQ(d.count, 1);
        EXPECT_FLOAT_EQ(d.records[0].value, c.value);
        EXPECT_EQ(d.records[0].range, c.range);
    }
    // Bit 22 of the record's own part adds FI_TEMPWARNING to the flag that a plain glucose result
    // has.
    const Download warm = Measure(Words({At(kGlucose, 1u << 22 | 100u << 8)}), 1);
    EXPECT_EQ(warm.records[0].flags, 0x10000 | FI_TEMPWARNING);
}

TEST(TsrBuildersTest, RecordsOfOneMomentMerge)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> words;
        int16_t count;
    };
    // A record joins a measurement if the minute is the same and the field it needs is still free.
    // Insulin at 10:14 therefore opens a second one beside glucose at 10:13, and so does a second
    // dose for slot 4. Kinds that parameter 1 does not use open none.
    const Case cases[] = {
        {"glucose, insulin and events", Words({Glucose(120), Insulin(1, 60), Events(kEventsAB, 1, 0)}), 1},
        {"two glucose results", Words({Glucose(120), Glucose(130)}), 2},
        {"two slot-4 insulin records", Words({Insulin(4, 10), Insulin(4, 20)}), 2},
        {"other moments", Words({Glucose(120), At(kInsulin, 1u << 24 | 60u << 8, 1, 10, 14)}), 2},
        {"control tests and pump records", Words({At(9, 100u << 8), At(kBolus, 5u << 8), At(8, 80u << 8)}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Measure(c.words, 1).count, c.count) << c.name;

    const Download d = Measure(cases[0].words, 1);
    const MEASUREMENTREC& m = d.records[0];
    EXPECT_FLOAT_EQ(m.value, 120.0f);
    EXPECT_FLOAT_EQ(m.insulin[0], 6.0f);
    EXPECT_EQ(m.insulinType[0], 2);
    EXPECT_EQ(m.diet, DI_BEFOREMAIN);
    EXPECT_EQ(m.event[0], 0); // code 1 is left out once the diet says it
}

TEST(TsrBuildersTest, EventCodes)
{
    struct Case {
        int kind;
        uint32_t first, second;
        int16_t diet, hypo, control;
        int16_t events[4];
    };
    // Code 1 or 2 without the other sets the diet and leaves the event list; together they give
    // DI_NONE and both stay listed. Code 9 moves to hypo and is not listed, while 41 to 43 set
    // control and stay in the list.
    const Case cases[] = {
        {kEventsAB, 1, 2, DI_NONE, 0, 0, {1, 2, 0, 0}},
        {kEventsAB, 2, 0, DI_AFTERMAIN, 0, 0, {0, 0, 0, 0}},
        {kEventsCD, 9, 22, DI_NONE, HI_FEELHYPO, 0, {0, 0, 0, 22}},
        {kEventsAB, 41, 43, DI_NONE, 0, 2, {41, 43, 0, 0}},
        {kEventsCD, 42, 0, DI_NONE, 0, 3, {0, 0, 42, 0}},
    };
    for (const Case& c : cases) {
        const Download d = Measure(Words({Events(c.kind, c.first, c.second)}), 1);
        ASSERT_EQ(d.count, 1);
        const MEASUREMENTREC& m = d.records[0];
        EXPECT_EQ(m.diet, c.diet) << c.first << "," << c.second;
        EXPECT_EQ(m.hypo, c.hypo) << c.first << "," << c.second;
        EXPECT_EQ(m.control, c.control) << c.first << "," << c.second;
        EXPECT_EQ(m.range, IR_NOMEASUREMENT);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.event[i], c.events[i]) << c.first << "," << c.second << " event " << i;
    }
}

TEST(TsrBuildersTest, OtherParameters)
{
    // Scales differ by kind: 65 is an HbA1c of 6.5, but 5 is a ketone value of 5.0. Exercise holds
    // hours from bit 14 and minutes from bit 8, so 1 and 30 give 90 minutes.
    const auto words = Words({At(kHbA1c, 65u << 8), At(kKetone, 5u << 8), Glucose(100),
                              At(kCarbs, 45u << 8), At(kExercise, 2u << 19 | 1u << 14 | 30u << 8)});
    const Download hba1c = Measure(words, 3);
    ASSERT_EQ(hba1c.count, 1);
    EXPECT_FLOAT_EQ(hba1c.records[0].value, 6.5f);
    EXPECT_EQ(hba1c.records[0].flags, 0);
    const Download ketone = Measure(words, 2);
    ASSERT_EQ(ketone.count, 1);
    EXPECT_FLOAT_EQ(ketone.records[0].value, 5.0f);
    const Download glucose = Measure(words, 1);
    ASSERT_EQ(glucose.count, 1);
    EXPECT_EQ(glucose.records[0].carbohydrates, 45);
    EXPECT_EQ(glucose.records[0].exerciseIntensity, 2);
    EXPECT_EQ(glucose.records[0].exerciseDuration, 90);
    EXPECT_EQ(glucose.records[0].range, IR_NOMEASUREMENT); // carbohydrates came last
}

TEST(TsrBuildersTest, SelectionAndRoom)
{
    // Newest first: days 3, 2, 1; the selection keeps the end of the list.
    const auto words = Words({Glucose(130, 3), Glucose(120, 2), Glucose(110, 1)});
    const Download lastDay = Measure(words, 1, 1000, 1);
    ASSERT_EQ(lastDay.count, 1);
    EXPECT_EQ(std::string(lastDay.records[0].date, 8), "20040601");

    // Two records of room: the rest of the caller's buffer stays untouched.
    std::vector<MEASUREMENTREC> buffer(3);
    // A marker just past the room of two; a third record would overwrite it.
    buffer[2].value = 42.0f;
    int16_t count = 2;
    int16_t days = -1;
    CreateMeasurementRecords(words, 1, count, days, 0, buffer.data());
    EXPECT_EQ(count, 2);
    EXPECT_FLOAT_EQ(buffer[2].value, 42.0f);

    // With no room the call does not throw, and it sets both count and days to 0.
    count = 0;
    CreateMeasurementRecords(words, 1, count, days, 0, buffer.data());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(days, 0);
}

TEST(TsrBuildersTest, BadRecordsFailTheCall)
{
    std::vector<MEASUREMENTREC> buffer(1000);
    const auto run = [&](const std::vector<uint64_t>& words, int16_t parameterId) {
        int16_t count = 10;
        int16_t days = -1;
        CreateMeasurementRecords(words, parameterId, count, days, 0, buffer.data());
    };
    EXPECT_THROW(run(Words({Glucose(100, 31)}), 1), EConvertError); // 31 June
    EXPECT_THROW(run(Words({At(kHbA1c, 65u << 8, 1, 24)}), 3), EConvertError);
    EXPECT_THROW(run(Words({Insulin(5, 10)}), 1), ERangeError);
    // Records the parameter skips are not looked at.
    EXPECT_NO_THROW(run(Words({Glucose(100, 31)}), 3));
}

TEST(TsrBuildersTest, PumpRecords)
{
    // Hours start at bit 22 and minutes at bit 16: 1 and 30 give the duration "01:30". The lowest
    // field is in tenths, so 12 is a rate of 1.2.
    const auto words = Words({At(kTempBasal, 3u << 27 | 1u << 22 | 30u << 16 | 12u << 8), At(kBolus, 4u << 19 | 25u << 8),
                              At(kSqWaveBolus, 2u << 22 | 5u << 16 | 7u << 8), At(kBolus, 1u << 19 | 5u << 8, 2),
                              At(9, 0)});
    std::vector<TEMPBASALREC> basal(4);
    ASSERT_EQ(CreateTempBasalRecords(words, 4, basal.data()), 1);
    EXPECT_EQ(std::string(basal[0].duration), "01:30");
    EXPECT_FLOAT_EQ(basal[0].rate, 1.2f);
    EXPECT_EQ(basal[0].insulinType, 3);
    EXPECT_EQ(std::string(basal[0].date, 8), "20040601");
    ASSERT_EQ(CreateSqWaveBolusRecords(words, 4, basal.data()), 1);
    EXPECT_EQ(std::string(basal[0].duration), "02:05");

    std::vector<BOLUSREC> boluses(2);
    boluses[1].dose = 42.0f;
    // Room for one: the newest only, nothing written past it.
    ASSERT_EQ(CreateBolusRecords(words, 1, boluses.data()), 1);
    EXPECT_FLOAT_EQ(boluses[0].dose, 2.5f);
    EXPECT_EQ(boluses[0].insulinType, 4);
    EXPECT_FLOAT_EQ(boluses[1].dose, 42.0f);
    EXPECT_EQ(CreateBolusRecords(words, 2, boluses.data()), 2);

    EXPECT_EQ(GetParamRecCount(words, kBolus), 2);
    EXPECT_EQ(GetParamRecCount(words, 9), 1);
    // Asking for kGlucose counts kinds 8 and 20 too: three here, though only one is a glucose
    // result.
    EXPECT_EQ(GetParamRecCount(Words({Glucose(1), At(8, 0), At(20, 0)}), kGlucose), 3);
}

// A pump record whose bytes do not add up is skipped; one whose bytes add
// up but whose date is impossible comes out with its date as stored (the
// meter object gives it no date), and neither fails the call.
TEST(TsrBuildersTest, DamagedPumpRecordsAreNoDoses)
{
    // Changes the last byte alone: FF would wrap to 00 without a carry into the byte before it, so
    // no other field moves.
    const auto offByOne = [](uint64_t word) { return (word & ~uint64_t{0xFF}) | ((word + 1) & 0xFF); };
    struct Builder {
        const char* name;
        int kind;
        uint32_t own;
        int16_t (*build)(const std::vector<uint64_t>&, int16_t, std::string&); // the first record's date and time
    };
    const Builder builders[] = {
        {"bolus", kBolus, 4u << 19 | 25u << 8,
         [](const std::vector<uint64_t>& w, int16_t room, std::string& moment) {
             std::vector<BOLUSREC> out(4);
             const int16_t n = CreateBolusRecords(w, room, out.data());
             moment = std::string(out[0].date, 8) + std::string(out[0].time, 6);
             return n;
         }},
        {"temporary basal", kTempBasal, 3u << 27 | 1u << 22 | 30u << 16 | 12u << 8,
         [](const std::vector<uint64_t>& w, int16_t room, std::string& moment) {
             std::vector<TEMPBASALREC> out(4);
             const int16_t n = CreateTempBasalRecords(w, room, out.data());
             moment = std::string(out[0].date, 8) + std::string(out[0].time, 6);
             return n;
         }},
        {"square wave", kSqWaveBolus, 2u << 22 | 5u << 16 | 7u << 8,
         [](const std::vector<uint64_t>& w, int16_t room, std::string& moment) {
             std::vector<TEMPBASALREC> out(4);
             const int16_t n = CreateSqWaveBolusRecords(w, room, out.data());
             moment = std::string(out[0].date, 8) + std::string(out[0].time, 6);
             return n;
         }},
    };
    for (const Builder& b : builders) {
        SCOPED_TRACE(b.name);
        const uint64_t good = Words({At(b.kind, b.own)})[0];
        std::string moment;
        EXPECT_EQ(b.build({good}, 4, moment), 1);
        // The damaged record comes first, yet the good one lands in out[0]: a skipped record
        // leaves no gap.
        EXPECT_EQ(b.build({offByOne(good), good}, 4, moment), 1);
        EXPECT_EQ(moment, "20040601101300");
        EXPECT_EQ(b.build({offByOne(good)}, 4, moment), 0);
        // EncodeRecord gives these a matching check byte, so only the date or time is wrong: 31
        // June, hour 24, minute 60.
        const struct {
            int day, hour, minute;
            const char* moment;
        } impossible[] = {{31, 10, 13, "20040631101300"}, {1, 24, 13, "20040601241300"}, {1, 10, 60, "20040601106000"}};
        for (const auto& i : impossible) {
            std::string got;
            EXPECT_EQ(b.build(Words({At(b.kind, b.own, i.day, i.hour, i.minute)}), 4, got), 1) << i.moment;
            EXPECT_EQ(got, i.moment);
        }
    }
}

TEST(TsrBuildersTest, OnlyBlocksThisDownloadFilled)
{
    TsrBlockTable table;
    // The frame carries the high byte first; without the reversal the stored block would not read
    // as the number RecordWord gives.
    table.ReversedStore = true;
    const auto w = EncodeRecord(Glucose(100));
    const std::string record(w.begin(), w.end());
    table.FillData(EncodeFrame(record, false));
    table.AppendDataBuffer(EncodeFrame(record, true));
    EXPECT_EQ(DownloadedWords(table, 2).size(), 2u);
    EXPECT_EQ(DownloadedWords(table, 2)[0], RecordWord(w));
    // A later, shorter download leaves old records in block 2: never read.
    table.FillData(EncodeFrame(record, true));
    // The second argument is the number of records wanted. The table now counts one block, so
    // asking for two throws instead of handing out a stale record.
    EXPECT_THROW(DownloadedWords(table, 2), ERangeError);
}

} // namespace
} // namespace beacon::tessera
