/*
 * Checks the byte formats of the Halvex protocol in memory, with no meter, port or loaded driver.
 * Framing comes first (checksum, commands, blocks), then device information, packed digits and the
 * table of kinds, and last the 8-byte record in both directions. A record is two little-endian
 * 32-bit words: decodeRecord turns them into a MEASUREMENTREC with the help of kind, parameter,
 * meal factor and a reference date, and encodeRecord goes the other way. recordProblem belongs
 * before encodeRecord, since it reports what the bit fields cannot hold.
 */
#include "drivers/framedtext/VelHVX32/HalvexCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace beacon::halvex {
namespace {

using Bytes = std::vector<uint8_t>;

// Needs at least 8 and 6 characters and copies no terminator, so readers of these fields pass the
// length, as dateOf does. The remaining fields stay zero and a test sets just what it is about.
MEASUREMENTREC textRecord(const char* date, const char* time)
{
    MEASUREMENTREC r{};
    std::memcpy(r.date, date, 8);
    std::memcpy(r.time, time, 6);
    return r;
}

std::string dateOf(const MEASUREMENTREC& r) { return std::string(r.date, 8); }

// Records with year code 0 take their year from this date: 5 March falls before 10 March and reads
// as 2024, 11 March falls after it and reads as 2023.
const beacon::drivers::ReferenceDate kReference{2024, 3, 10};

// A record with every field set: after a meal, 5 units field, event 3, doses
// 4.0 and 2.0, temperature warning, value 123, 2024-06-21 13:45, range high.
const uint8_t kFullRecord[8] = {0x75, 0x8A, 0xC9, 0x1E, 0xAD, 0xAD, 0x26, 0x74};

TEST(HalvexCodec, CrcIsArcWithItsCheckValue)
{
    // The nine digits are the customary check input for a CRC, so one value pins polynomial, bit
    // order, start value and final XOR together.
    const char* digits = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const uint8_t*>(digits), 9), 0xBB3D);
    EXPECT_EQ(crc16(nullptr, 0), 0);
}

TEST(HalvexCodec, CommandsCarryTheirCrcLowByteFirst)
{
    EXPECT_EQ(command(kEsc, 'D', 'I'), (Bytes{0x1B, 'D', 'I', 0x82, 0xF1}));
    EXPECT_EQ(command(kSub, 'P', 'S'), (Bytes{0x1A, 'P', 'S', 0x5D, 0xFA}));
    EXPECT_EQ(command(kCan, 'R', 'S'), (Bytes{0x18, 'R', 'S', 0xFD, 0x5A}));
    EXPECT_EQ(command(kEsc, 'P', '0'), (Bytes{0x1B, 'P', '0', 0x4C, 0x13}));
}

TEST(HalvexCodec, BlockIsLengthPayloadAndCrcOverBoth)
{
    EXPECT_EQ(block({1, 2, 3, 4, 5}), (Bytes{5, 0, 1, 2, 3, 4, 5, 0x5B, 0xBB}));
    const Bytes empty = block({});
    ASSERT_EQ(empty.size(), 4u);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[1], 0);
    // 300 is 0x012C, so 0x2C goes first; the short blocks above leave the high length byte at 0
    // and could not show the order. The size is 2 + 300 + 2 for length, payload and CRC.
    const Bytes big = block(Bytes(300, 0xAA));
    EXPECT_EQ(big[0], 0x2C);
    EXPECT_EQ(big[1], 0x01);
    EXPECT_EQ(big.size(), 304u);
}

TEST(HalvexCodec, DeviceInformationNeedsEightBytes)
{
    const auto info = parseDeviceInfo({1, 0, 0x12, 0x34, 0x98, 0x76, 0x54, 0x32});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, 1);
    EXPECT_EQ(info->version, "12.34");
    EXPECT_EQ(info->serial, "98765432");
    EXPECT_FALSE(parseDeviceInfo({1, 0, 0x12, 0x34, 0x98, 0x76, 0x54}));
}

TEST(HalvexCodec, PatientIdentifierPacksEightDigitsOnly)
{
    uint8_t packed[4] = {};
    ASSERT_TRUE(packDigits("01234567", packed));
    EXPECT_EQ(unpackDigits(packed, 4), "01234567");
    EXPECT_EQ(packed[0], 0x01);
    EXPECT_EQ(packed[3], 0x67);
    // "-1234567" has the right length of eight, so a length check alone would let the sign
    // through.
    for (const char* bad : {"1234567", "123456789", "1234567a", "-1234567"}) EXPECT_FALSE(packDigits(bad, packed)) << bad;
}

TEST(HalvexCodec, KindTableNamesMemoriesAndEntries)
{
    const KindInfo* one = kindInfo(1);
    ASSERT_TRUE(one);
    EXPECT_STREQ(one->model, "0700");
    EXPECT_EQ(memoryOf(*one, MP_BG), 0);
    EXPECT_EQ(memoryOf(*one, MP_CHOLETROL), 1);
    EXPECT_EQ(memoryOf(*one, MP_TRIGLYCERIDES), 2);
    // The entries are not in the order of the memories: triglycerides come second here but live in
    // memory 2, so an index into one must not be used for the other.
    EXPECT_EQ(one->entries[1].sParameterId, MP_TRIGLYCERIDES);
    ASSERT_TRUE(kindInfo(3));
    EXPECT_EQ(memoryOf(*kindInfo(3), MP_HB), 0);
    EXPECT_EQ(memoryOf(*kindInfo(4), MP_KETONES), -1);
    EXPECT_EQ(kindInfo(2), nullptr);
}

TEST(HalvexCodec, DecodesEveryFieldOfARecord)
{
    const MEASUREMENTREC r = decodeRecord(kFullRecord, 1, MP_BG, 12, kReference);
    EXPECT_EQ(dateOf(r), "20240621");
    EXPECT_EQ(std::string(r.time, 6), "134500");
    EXPECT_EQ(r.value, 123.0f);
    EXPECT_EQ(r.range, IR_HIGH);
    EXPECT_EQ(r.control, CT_NONE);
    EXPECT_EQ(r.hypo, HI_NONE);
    EXPECT_EQ(r.event[0], -3);
    EXPECT_EQ(r.insulin[0], 4.0f);
    EXPECT_EQ(r.insulin[1], 2.0f);
    // The units field holds the units plus 1: 5 gives (5 - 1) * 12 = 48.
    EXPECT_EQ(r.carbohydrates, 48);
    EXPECT_EQ(r.diet, DI_AFTERMAIN);
    // The meal factor travels in the upper 16 bits of flags, above the warning bits.
    EXPECT_EQ(r.flags, FI_TEMPWARNING | (12 << 16));
    // Other parameters carry no doses.
    const MEASUREMENTREC other = decodeRecord(kFullRecord, 1, MP_CHOLETROL, 0, kReference);
    EXPECT_EQ(other.insulin[0], 0.0f);
    EXPECT_EQ(other.carbohydrates, 0);
}

TEST(HalvexCodec, EncodesTheSameRecordToTheSameBytes)
{
    MEASUREMENTREC r = textRecord("20240621", "134500");
    // The value field takes whole numbers and the fraction is cut, not rounded: 123.7 has to give
    // the 123 in kFullRecord.
    r.value = 123.7f;
    r.range = IR_HIGH;
    r.insulin[0] = 4.0f;
    r.insulin[1] = 2.0f;
    r.carbohydrates = 48;
    r.diet = DI_AFTERMAIN;
    r.event[0] = -3;
    r.flags = FI_TEMPWARNING;
    uint8_t out[8] = {};
    encodeRecord(r, 12, out);
    EXPECT_EQ(Bytes(out, out + 8), Bytes(kFullRecord, kFullRecord + 8));
}

// Word A and word B of one record, little-endian.
Bytes recordBytes(uint32_t a, uint32_t b)
{
    Bytes bytes(8);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(a >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
    return bytes;
}

TEST(HalvexCodec, FieldRulesOfTheDecoder)
{
    constexpr uint32_t kValue = 100u << 22;
    // Bits 11 to 15 of word B hold the day and bits 16 to 19 the month. The year code starts at
    // bit 26 and stays 0 here, so the reference date settles the year unless a case adds a code.
    constexpr uint32_t kMarch5 = 5u << 11 | 3u << 16;
    struct Case {
        const char* name;
        uint32_t a, b;
        int kind;
        int16_t mealFactor;
        void (*check)(const MEASUREMENTREC&);
    };
    const Case cases[] = {
        {"value 0 is no measurement whatever the range", 0, kMarch5 | 1u << 21, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.range, IR_NOMEASUREMENT); }},
        {"range 10 is low", kValue, kMarch5 | 2u << 21, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.range, IR_LOW); }},
        {"range 11 is no measurement", kValue, kMarch5 | 3u << 21, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.range, IR_NOMEASUREMENT); }},
        {"event 10 is a felt hypo", kValue | 10u << 5, kMarch5, 1, 0,
         [](const MEASUREMENTREC& r) {
             EXPECT_EQ(r.hypo, HI_FEELHYPO);
             EXPECT_EQ(r.event[0], 0);
         }},
        {"units 4 with meal factor 12", kValue | 4u << 2, kMarch5, 1, 12,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.carbohydrates, 36); }},
        {"units 4 without meal factor", kValue | 4u << 2, kMarch5, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.carbohydrates, 0); }},
        {"meal 10 is before a meal", kValue | 2u, kMarch5, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.diet, DI_BEFOREMAIN); }},
        {"meal 11 is none", kValue | 3u, kMarch5, 1, 0, [](const MEASUREMENTREC& r) { EXPECT_EQ(r.diet, DI_NONE); }},
        {"second control solution on kind 3", kValue, kMarch5 | 1u << 23, 3, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.control, CT_CONTROLTWO); }},
        {"bit 23 means nothing on kind 1", kValue, kMarch5 | 1u << 23 | 1u << 20, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(r.control, CT_CONTROLONE); }},
        {"no year: on or before the reference date", kValue, kMarch5, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(dateOf(r), "20240305"); }},
        {"no year: a later day is the year before", kValue, 11u << 11 | 3u << 16, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(dateOf(r), "20230311"); }},
        {"year code 1 is 1996", kValue, kMarch5 | 1u << 26, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(dateOf(r), "19960305"); }},
        {"year code 63 is 2058", kValue, kMarch5 | 63u << 26, 1, 0,
         [](const MEASUREMENTREC& r) { EXPECT_EQ(dateOf(r), "20580305"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(decodeRecord(recordBytes(c.a, c.b).data(), c.kind, MP_BG, c.mealFactor, kReference));
    }
}

TEST(HalvexCodec, EncodedRecordsReadBackOverTheWholeYearRange)
{
    // The six-bit year code counts from 1995: the first date has code 1, the last code 63, and
    // 2024 has code 29.
    for (const char* date : {"19960101", "20241231", "20580630"}) {
        MEASUREMENTREC r = textRecord(date, "235900");
        r.value = 1023;
        r.range = IR_LOW;
        r.hypo = HI_FEELHYPO;
        // A dose is stored as twice the units plus 1, so 31.0 becomes 63, the highest number six
        // bits hold.
        r.insulin[0] = 31.0f;
        ASSERT_EQ(recordProblem(r), nullptr) << date;
        uint8_t out[8] = {};
        encodeRecord(r, 10, out);
        const MEASUREMENTREC back = decodeRecord(out, 1, MP_BG, 10, kReference);
        EXPECT_EQ(dateOf(back), date);
        EXPECT_EQ(std::string(back.time, 6), "235900");
        EXPECT_EQ(back.value, 1023.0f);
        EXPECT_EQ(back.range, IR_LOW);
        EXPECT_EQ(back.hypo, HI_FEELHYPO);
        EXPECT_EQ(back.insulin[0], 31.0f);
    }
}

TEST(HalvexCodec, CarbohydrateUnitsStopAtSeven)
{
    MEASUREMENTREC r = textRecord("20240101", "080000");
    r.carbohydrates = 100;
    uint8_t out[8] = {};
    encodeRecord(r, 10, out);
    // 100 / 10 is 10 units, stored as 11, of which three bits would keep 3. The encoder has to
    // stop at 7 instead.
    EXPECT_EQ((out[0] >> 2) & 7, 7);
}

TEST(HalvexCodec, RecordsTheFieldsCannotHoldAreRefused)
{
    struct Case {
        const char* date;
        const char* time;
        float value;
        float dose;
    };
    const Case cases[] = {
        {"20240230", "120000", 100, 0}, // no calendar date
        {"19951231", "120000", 100, 0}, // before the first year
        {"20590101", "120000", 100, 0}, // after the last year
        {"00000000", "000000", 100, 0}, // no date at all
        {"20240101", "246000", 100, 0}, // no time of day
        {"20240101", "120000", 1024, 0},
        {"20240101", "120000", -1, 0},
        {"20240101", "120000", 100, 31.5f}, // the 6-bit dose field would wrap
    };
    for (const Case& c : cases) {
        MEASUREMENTREC r = textRecord(c.date, c.time);
        r.value = c.value;
        // Uses the second dose, so a check of the first slot alone would not pass. 31.5 would be
        // stored as 64, which six bits turn into 0.
        r.insulin[1] = c.dose;
        EXPECT_NE(recordProblem(r), nullptr) << c.date << " " << c.time << " " << c.value << " " << c.dose;
    }
}

} // namespace
} // namespace beacon::halvex
