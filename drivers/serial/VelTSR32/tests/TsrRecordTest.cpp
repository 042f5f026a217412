// The 8-byte record: the worked glucose record, the encoder of the simulated
// meter against the decoder, and what each class's constructor does.
#include <gtest/gtest.h>

#include "drivers/serial/VelTSR32/TsrRecord.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"

namespace beacon::tessera {
namespace {

using sim::EncodeRecord;
using sim::RecordWord;
using sim::StoredRecord;

TEST(TsrRecordTest, WorkedGlucoseRecord)
{
    // The upper half 0x2182A340 splits from the top into 6, 4, 5, 5, 6 and 6 bits: 8 (1996 + 8 =
    // 2004), month 6, day 1, hour 10, minute 13 and kind 0. In the lower half, 0x78 from bit 8 up
    // is the 120 checked below, and the low byte 0xF2 is the check byte.
    const TsrRecord r(0x2182A340100078F2u);
    EXPECT_TRUE(r.CheckOk());
    EXPECT_EQ(r.Year(), 2004);
    EXPECT_EQ(r.Month(), 6);
    EXPECT_EQ(r.Day(), 1);
    EXPECT_EQ(r.Hour(), 10);
    EXPECT_EQ(r.Minute(), 13);
    EXPECT_EQ(r.Kind(), kGlucose);
    EXPECT_EQ(Bits(r.word, 28, 31), 1u);
    EXPECT_EQ(Bits(r.word, 8, 17), 120u);
    EXPECT_FALSE(TsrRecord(0x2182A340100078F3u).CheckOk());
    EXPECT_EQ(RecordCheckByte(0x2182A34010007800u), 0xF2);

    // Year, day and kind are left at the defaults of StoredRecord, which have to match the worked
    // record.
    StoredRecord s;
    s.month = 6;
    s.hour = 10;
    s.minute = 13;
    s.own = 120 << 8;
    EXPECT_EQ(RecordWord(EncodeRecord(s)), 0x2182A340100078F2u);
}

TEST(TsrRecordTest, EncoderAndDecoderAgreeOnTheEdges)
{
    // 1996 and 2059 are the ends of a six-bit year. The last case sets the bits of own from 8 up
    // to show that they do not spill into the moment or the kind.
    const StoredRecord cases[] = {
        {1996, 1, 1, 0, 0, 0, 1, 0},      {2059, 12, 31, 23, 59, 7, 8, 7 << 8},
        {2024, 2, 29, 12, 30, 1, 2, 0},   {2010, 9, 15, 1, 1, 13, 0, 0xFFFFFF00u},
    };
    for (const StoredRecord& s : cases) {
        const TsrRecord r(RecordWord(EncodeRecord(s)));
        EXPECT_TRUE(r.CheckOk());
        EXPECT_TRUE(r.ValidMoment());
        EXPECT_EQ(r.Year(), s.year);
        EXPECT_EQ(r.Month(), s.month);
        EXPECT_EQ(r.Day(), s.day);
        EXPECT_EQ(r.Hour(), s.hour);
        EXPECT_EQ(r.Minute(), s.minute);
        EXPECT_EQ(r.Kind(), s.kind);
    }
}

TEST(TsrRecordTest, ConstructorsByKind)
{
    struct Case {
        int storedKind;
        int readKind;
        bool checkOk;
    };
    // Dorvel tests and kinds without a meaning read as glucose but fail the
    // check; a control test keeps its kind and gets a fresh check byte.
    const Case cases[] = {{0, 0, true}, {8, 0, false}, {15, 0, false}, {63, 0, false},
                          {9, 9, true}, {11, 11, true}, {12, 12, true}, {14, 14, true}};
    for (const Case& c : cases) {
        StoredRecord s;
        s.kind = c.storedKind;
        // Bit 18 is set next to a value of 100 in bits 8 to 17, so that a change to this bit can
        // be seen.
        s.own = 1u << 18 | 100u << 8;
        const TsrRecord r(RecordWord(EncodeRecord(s)));
        EXPECT_EQ(r.Kind(), c.readKind) << c.storedKind;
        EXPECT_EQ(r.CheckOk(), c.checkOk) << c.storedKind;
        // For kind 9 the constructor clears bit 18. The check still has to pass, which it would
        // not with the check byte the encoder stored for the old bits.
        if (c.storedKind == 9) {
            EXPECT_EQ(Bits(r.word, 18, 18), 0u);
        }
    }
}

TEST(TsrRecordTest, MomentsThatAreNoDate)
{
    struct Case {
        int year, month, day, hour, minute;
        bool valid;
    };
    // The impossible values still fit their fields (month 13 in 4 bits, hour 24 in 5, minute 60 in
    // 6), so a stored record can hold them and the decoder has to refuse them.
    const Case cases[] = {
        {2004, 4, 31, 0, 0, false}, {2003, 2, 29, 0, 0, false}, {2004, 2, 29, 0, 0, true},
        {2004, 13, 1, 0, 0, false}, {2004, 1, 1, 24, 0, false}, {2004, 1, 1, 0, 60, false},
        {2004, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        StoredRecord s{c.year, c.month, c.day, c.hour, c.minute};
        const TsrRecord r(RecordWord(EncodeRecord(s)));
        EXPECT_EQ(r.ValidMoment(), c.valid) << c.month << "/" << c.day << " " << c.hour << ":" << c.minute;
    }
    // Month and day 0 are read as 1, which is why the case with zeros above counts as valid.
    const TsrRecord zero(RecordWord(EncodeRecord(StoredRecord{2004, 0, 0, 0, 0})));
    EXPECT_EQ(zero.Month(), 1);
    EXPECT_EQ(zero.Day(), 1);
}

} // namespace
} // namespace beacon::tessera
