#pragma once
// One 8-byte record of the Tessera's memory as the meter's 64-bit number
// (first byte sent most significant), with its fields and the kind the
// driver reads it as. Pure functions; the simulated meter has its own encoder.

#include <cstdint>

namespace beacon::tessera {

// Kinds of stored record.
enum TsrKind : uint8_t {
    kGlucose = 0,
    kInsulin = 1,
    kCarbs = 2,
    kExercise = 3,
    kEventsAB = 4,
    kEventsCD = 5,
    kHbA1c = 6,
    kKetone = 7,
    kDorvel = 8,
    kControl1 = 9,
    kControl3 = 11,
    kTempBasal = 12,
    kBolus = 13,
    kSqWaveBolus = 14,
};

// Bits lo..hi of the record.
constexpr uint32_t Bits(uint64_t word, int lo, int hi)
{
    return static_cast<uint32_t>((word >> lo) & ((uint64_t{1} << (hi - lo + 1)) - 1));
}

// The record after its class's constructor: kinds 8 and 15..63 are read as
// glucose with the kind field zeroed but the check byte left as it was (so
// they fail the check); a control test loses bit 18 and gets a new check byte.
struct TsrRecord {
    explicit TsrRecord(uint64_t storedWord);

    uint64_t word;
    uint8_t Kind() const { return static_cast<uint8_t>(Bits(word, 32, 37)); }
    int Year() const { return 1996 + static_cast<int>(Bits(word, 58, 63)); }
    int Month() const; // a stored 0 reads as 1
    int Day() const;   // a stored 0 reads as 1
    int Hour() const { return static_cast<int>(Bits(word, 44, 48)); }
    int Minute() const { return static_cast<int>(Bits(word, 38, 43)); }
    // The eight bytes add up to 0 modulo 256.
    bool CheckOk() const;
    // Whether the fields give a calendar date and a time of day.
    bool ValidMoment() const;
};

// The check byte that makes the other seven bytes of word add up to 0.
uint8_t RecordCheckByte(uint64_t word);

} // namespace beacon::tessera
