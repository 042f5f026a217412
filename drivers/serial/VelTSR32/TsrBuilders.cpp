/*
 * Decodes downloaded 64-bit record words into the caller's arrays of measurements, boluses and
 * temporary basal rates. DownloadedWords copies the words out of the block table, and the builders
 * then read that list without changing it, so they can run in any order. The measurement builder
 * merges neighbouring records of the same minute and leaves the final choice to FinalSelection.
 * The pump builders share BuildPump, which gives one output record per matching word. Both ways
 * skip records that fail their check.
 */
#include "drivers/serial/VelTSR32/TsrBuilders.h"

#include <cstdio>
#include <cstring>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/MeasurementSelection.h"
#include "drivers/serial/VelTSR32/TsrBlockTable.h"
#include "drivers/serial/VelTSR32/TsrRecord.h"

namespace beacon::tessera {

using serialdrv::EConvertError;
using serialdrv::ERangeError;
using serialdrv::kRangeErrorText;

namespace {

constexpr size_t kMaxRecords = 1000;
constexpr int32_t kDriverMeasurementBit = 0x10000;

// Field groups of a measurement; bit 4 is common to every measurement kind.
constexpr uint32_t kCommon = 0x10;
constexpr uint32_t kGlucoseGroup = 0x7F0;
// Indexed by slot minus 1. The three groups overlap only in bit 4, so doses of different slots can
// share one measurement.
constexpr uint32_t kInsulinGroup[3] = {0x1810, 0x6010, 0x18010};
constexpr uint32_t kCarbsGroup = 0x100010;
constexpr uint32_t kExerciseGroup = 0xE00010;
constexpr uint32_t kEventA = 1u << 24, kEventB = 1u << 25, kEventC = 1u << 26, kEventD = 1u << 27;

// Event codes with a meaning of their own in a measurement.
constexpr int kBeforeMeal = 1, kAfterMeal = 2, kFeelHypo = 9;

// Gives the groups a record would claim, before it is merged, so that the builder can tell whether
// it still fits the open measurement. An insulin slot outside 1 to 3 claims nothing and so never
// clashes.
uint32_t OwnMask(const TsrRecord& r)
{
    switch (r.Kind()) {
    case kGlucose:
        return kGlucoseGroup;
    case kInsulin: {
        const uint32_t slot = Bits(r.word, 24, 27);
        return slot >= 1 && slot <= 3 ? kInsulinGroup[slot - 1] : 0;
    }
    case kCarbs:
        return kCarbsGroup;
    case kExercise:
        return kExerciseGroup;
    default: { // kinds 4 and 5: the slots that hold a code
        const bool cd = r.Kind() == kEventsCD;
        uint32_t mask = kCommon;
        if (Bits(r.word, 16, 23) != 0)
            mask |= cd ? kEventC : kEventA;
        if (Bits(r.word, 8, 15) != 0)
            mask |= cd ? kEventD : kEventB;
        return mask;
    }
    }
}

template <size_t N>
void PutDigits(char (&field)[N], const char* text)
{
    // Exactly N bytes are copied, so the text must have at least N characters; "20240307" fills
    // the eight of a date.
    std::memcpy(field, text, N); // the field has no terminating zero
}

void PutMoment(const TsrRecord& r, char (&date)[8], char (&time)[6])
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", r.Year(), r.Month(), r.Day());
    PutDigits(date, text);
    // Seconds are written as 00: five past seven becomes "070500".
    std::snprintf(text, sizeof text, "%02d%02d00", r.Hour(), r.Minute());
    PutDigits(time, text);
}

MEASUREMENTREC NewMeasurement(const TsrRecord& r, int16_t parameterId)
{
    MEASUREMENTREC m{};
    PutMoment(r, m.date, m.time);
    // Starts without a reading, so a measurement that gets only insulin does not show its zero
    // value as glucose.
    m.range = IR_NOMEASUREMENT;
    m.flags = parameterId == 1 ? kDriverMeasurementBit : 0;
    return m;
}

void MergeEvents(const TsrRecord& r, MEASUREMENTREC& m)
{
    const bool cd = r.Kind() == kEventsCD;
    const int codes[2] = {static_cast<int>(Bits(r.word, 16, 23)), static_cast<int>(Bits(r.word, 8, 15))};
    // Codes 41, 42 and 43 become 1, 3 and 2, not a running sequence, so a subtraction cannot
    // replace the chain.
    for (const int code : codes) {
        if (code == kFeelHypo)
            m.hypo = HI_FEELHYPO;
        else if (code == 41)
            m.control = 1;
        else if (code == 42)
            m.control = 3;
        else if (code == 43)
            m.control = 2;
    }
    // A before-meal and an after-meal mark cancel each other.
    for (const int code : codes) {
        // The diet may come from a record merged earlier, so marks cancel across records too. The
        // break matters there: with after-meal already set, codes 1 and 2 cancel at the first
        // code, and going on would set after-meal again.
        if (code == kBeforeMeal) {
            if (m.diet == DI_AFTERMAIN) {
                m.diet = DI_NONE;
                break;
            }
            m.diet = DI_BEFOREMAIN;
        } else if (code == kAfterMeal) {
            if (m.diet == DI_BEFOREMAIN) {
                m.diet = DI_NONE;
                break;
            }
            m.diet = DI_AFTERMAIN;
        }
    }
    // Marks that went into the hypo or diet field are not repeated as events. Meal marks that
    // cancelled each other left the diet at none, so they stay visible as event codes.
    const auto excluded = [&](int code) {
        return code == kFeelHypo || (m.diet != DI_NONE && (code == kBeforeMeal || code == kAfterMeal));
    };
    const int first = cd ? 2 : 0;
    for (int i = 0; i < 2; ++i)
        if (!excluded(codes[i]))
            m.event[first + i] = static_cast<int16_t>(codes[i]);
}

// Merges a record of kinds 0..7 into m; returns the groups it fills.
uint32_t Merge(const TsrRecord& r, MEASUREMENTREC& m)
{
    switch (r.Kind()) {
    case kGlucose: {
        const uint32_t g = Bits(r.word, 8, 17);
        // The raw values 0 and 1023 stand for below and above the range and go out as 9 and 601; a
        // raw 110 is the reading 110.
        m.value = g == 0 ? 9.0f : g == 1023 ? 601.0f : static_cast<float>(g);
        m.range = g == 0 ? IR_LOW : g == 1023 ? IR_HIGH : IR_INRANGE;
        if (Bits(r.word, 22, 22) != 0)
            m.flags |= FI_TEMPWARNING;
        return kGlucoseGroup;
    }
    case kInsulin: {
        const uint32_t slot = Bits(r.word, 24, 27);
        if (slot < 1 || slot > 4)
            throw ERangeError(kRangeErrorText);
        const uint32_t dose = Bits(r.word, 8, 18);
        m.insulin[slot - 1] = static_cast<float>(dose) / 10.0f;
        m.insulinType[slot - 1] = static_cast<int16_t>(Bits(r.word, 19, 23));
        // Doses come in tenths, so a raw 125 is 12.5. A dose of 0 and slot 4 are stored but claim
        // no group; if nothing else was merged either, the next record opens a new measurement.
        return slot <= 3 && dose > 0 ? kInsulinGroup[slot - 1] : 0;
    }
    case kCarbs:
        m.range = IR_NOMEASUREMENT;
        m.carbohydrates = static_cast<int16_t>(Bits(r.word, 8, 15));
        return kCarbsGroup;
    case kExercise:
        m.range = IR_NOMEASUREMENT;
        m.exerciseIntensity = static_cast<int16_t>(Bits(r.word, 19, 20));
        // Hours and minutes are stored apart and joined to minutes: 1 and 30 give 90.
        m.exerciseDuration = static_cast<int16_t>(Bits(r.word, 14, 18) * 60 + Bits(r.word, 8, 13));
        return kExerciseGroup;
    case kEventsAB:
    case kEventsCD:
        m.range = IR_NOMEASUREMENT;
        MergeEvents(r, m);
        // Both slots are claimed even if one is empty, so a second record of the same kind that
        // holds a code opens a new measurement, while an A/B and a C/D record can still share one.
        return kCommon | (r.Kind() == kEventsCD ? kEventC | kEventD : kEventA | kEventB);
    case kHbA1c:
        m.value = static_cast<float>(Bits(r.word, 8, 17)) / 10.0f;
        return 0;
    default: // ketone
        m.value = static_cast<float>(Bits(r.word, 8, 10));
        return 0;
    }
}

// A measurement whose fields give no calendar date or time of day fails the download.
void RequireValidMoment(const TsrRecord& r)
{
    if (!r.ValidMoment())
        throw EConvertError("'" + std::to_string(r.Day()) + "." + std::to_string(r.Month()) + "." +
                            std::to_string(r.Year()) + "' is not a valid date");
}

void AddOutput(std::vector<MEASUREMENTREC>& out, MEASUREMENTREC m)
{
    if (out.size() >= kMaxRecords)
        throw ERangeError(kRangeErrorText);
    out.push_back(m);
}

template <typename Rec, typename Fill>
int16_t BuildPump(const std::vector<uint64_t>& words, uint8_t kind, int16_t room, Rec* records, Fill fill)
{
    int16_t count = 0;
    for (const uint64_t w : words) {
        const TsrRecord r(w);
        // A record whose bytes do not add up is damaged: its dose or rate is
        // not the one the pump gave, so it is skipped as the measurements are.
        // One whose bytes add up but whose date is impossible goes out with
        // the digits as stored: the meter object reads no date from them and
        // the merge leaves the record out, while the rest of the download
        // (the readings above all) goes on.
        if (r.Kind() != kind || !r.CheckOk())
            continue;
        // Tested before anything is written, so a room of 0 or less returns 0 and leaves the
        // records untouched.
        if (count >= room)
            break; // the caller's room holds the newest ones
        if (static_cast<size_t>(count) >= kMaxRecords)
            throw ERangeError(kRangeErrorText);
        Rec out{};
        PutMoment(r, out.date, out.time);
        fill(r, out);
        records[count++] = out;
    }
    return count;
}

void FillTempBasal(const TsrRecord& r, TEMPBASALREC& out)
{
    out.insulinType = static_cast<int16_t>(Bits(r.word, 27, 31));
    out.rate = static_cast<float>(Bits(r.word, 8, 15)) / 10.0f;
    char text[16];
    // Five bits of hours and six of minutes stay below 100, so the text is five characters long: 1
    // and 5 give "01:05".
    std::snprintf(text, sizeof text, "%.2d:%.2d", static_cast<int>(Bits(r.word, 22, 26)),
                  static_cast<int>(Bits(r.word, 16, 21)));
    std::memcpy(out.duration, text, sizeof out.duration); // HH:MM and its zero
}

} // namespace

std::vector<uint64_t> DownloadedWords(const TsrBlockTable& table, int recordCount)
{
    // A count above the number of received blocks fails before a word is read; a block shorter
    // than eight bytes raises the same error in GetRecordWord.
    if (recordCount > table.BlockCount())
        throw ERangeError(kRangeErrorText);
    std::vector<uint64_t> words;
    words.reserve(static_cast<size_t>(recordCount));
    for (int n = 1; n <= recordCount; ++n)
        words.push_back(table.GetRecordWord(n));
    return words;
}

void CreateMeasurementRecords(const std::vector<uint64_t>& words, int16_t parameterId, int16_t& count,
                              int16_t& days, int32_t flags, MEASUREMENTREC* records)
{
    if (words.empty() || count <= 0 || days == 0) {
        count = 0;
        days = 0;
        return;
    }
    std::vector<MEASUREMENTREC> out;
    // Both describe the open measurement, the last one in out: the groups it already holds and its
    // minute. The start value of lastMoment matches no record.
    uint32_t filled = 0;
    uint64_t lastMoment = ~uint64_t{0};
    for (const uint64_t w : words) {
        const TsrRecord r(w);
        // Merge treats each kind it does not name as ketone, so the higher kinds have to be
        // dropped here.
        if (!r.CheckOk() || r.Kind() >= kDorvel)
            continue;
        // The parameter picks the records: 3 takes HbA1c and 2 ketone, each as a measurement of
        // its own, while 1 takes kinds up to kEventsCD and merges them.
        const bool single = (r.Kind() == kHbA1c && parameterId == 3) || (r.Kind() == kKetone && parameterId == 2);
        const bool merged = r.Kind() <= kEventsCD && parameterId == 1;
        if (!single && !merged)
            continue;
        RequireValidMoment(r);
        // Compared as read: a stored month or day 0 is the same date as 1.
        const uint64_t readMoment = (uint64_t(r.Year()) << 32) | (uint64_t(r.Month()) << 24) |
                                    (uint64_t(r.Day()) << 16) | (uint64_t(r.Hour()) << 8) | uint64_t(r.Minute());
        if (single) {
            AddOutput(out, NewMeasurement(r, parameterId));
            Merge(r, out.back());
            lastMoment = readMoment;
            filled = 0;
            continue;
        }
        // Bit 4 is left out because every group has it. Glucose followed by slot 1 insulin in the
        // same minute merges, as 0x1800 and 0x7F0 share no bit; a second glucose gives 0x7E0 and
        // opens another measurement.
        if (readMoment != lastMoment || (OwnMask(r) & ~kCommon & filled) != 0 || filled == 0) {
            AddOutput(out, NewMeasurement(r, parameterId));
            filled = 0;
        }
        filled |= Merge(r, out.back());
        lastMoment = readMoment;
    }
    // Records were there but none fitted the parameter: only count goes to 0, and days keeps the
    // caller's value.
    if (out.empty()) {
        count = 0;
        return;
    }
    // On entry count is the caller's room, so it is copied before count itself is handed to the
    // selection.
    const size_t room = static_cast<size_t>(count);
    serialdrv::FinalSelection(std::move(out), count, days, flags, kMaxRecords, room, records);
}

int16_t CreateBolusRecords(const std::vector<uint64_t>& words, int16_t room, BOLUSREC* records)
{
    return BuildPump(words, kBolus, room, records, [](const TsrRecord& r, BOLUSREC& out) {
        out.insulinType = static_cast<int16_t>(Bits(r.word, 19, 23));
        // The dose is stored in tenths: a raw 35 is 3.5.
        out.dose = static_cast<float>(Bits(r.word, 8, 18)) / 10.0f;
    });
}

int16_t CreateTempBasalRecords(const std::vector<uint64_t>& words, int16_t room, TEMPBASALREC* records)
{
    return BuildPump(words, kTempBasal, room, records, FillTempBasal);
}

int16_t CreateSqWaveBolusRecords(const std::vector<uint64_t>& words, int16_t room, TEMPBASALREC* records)
{
    // These records share the temporary basal layout and output type; only the kind differs.
    return BuildPump(words, kSqWaveBolus, room, records, FillTempBasal);
}

// Counts by kind alone, without checking the bytes, so the result can be higher than the number of
// records a builder returns.
uint16_t GetParamRecCount(const std::vector<uint64_t>& words, uint8_t kind)
{
    uint16_t n = 0;
    for (const uint64_t w : words)
        if (TsrRecord(w).Kind() == kind)
            ++n;
    return n;
}

} // namespace beacon::tessera
