// Result lines of the framed-text meters into measurement records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drivers/framedtext/RecordParser.h"

namespace beacon::framedtext {
namespace {

// Dates written with "--" take their year from this day: "--0614" lies before 15 June and gives
// 2024, while "--0616" and "--0701" lie after it and give 2023. Moving the day changes what those
// cases expect.
const drivers::ReferenceDate kReference{2024, 6, 15};

// With a count of 0 the fields after it are not compared, so they may hold fillers. Otherwise date
// and time must point at 8 and 6 readable bytes, because the test reads exactly that many.
struct LineCase {
    const char* name;
    std::string line;
    ParserKind kind;
    int count;
    const char* date;
    const char* time;
    float value;
    int parameter;
    int range;
    int control;
    int32_t flagsLow; // flags without the parameter byte
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class RecordParserTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RecordParserTest, FieldsOfOneLine)
{
    const LineCase& c = GetParam();
    MEASUREMENTREC r[2];
    const ParseResult result = parseResultLine(c.line, kReference, c.kind, r);
    ASSERT_TRUE(result.valid);
    ASSERT_EQ(result.count, c.count);
    // A line can be valid and still yield no record, as in NoRecordBit; r[0] then holds nothing to
    // compare.
    if (c.count == 0) return;
    // The explicit lengths let NUL bytes take part in the comparison. EndsEarly expects eight of
    // them, which a plain C string comparison would see as empty text.
    EXPECT_EQ(std::string(r[0].date, 8), std::string(c.date, 8));
    EXPECT_EQ(std::string(r[0].time, 6), std::string(c.time, 6));
    EXPECT_FLOAT_EQ(r[0].value, c.value);
    EXPECT_EQ(parameterOf(r[0]), c.parameter);
    EXPECT_EQ(r[0].range, c.range);
    EXPECT_EQ(r[0].control, c.control);
    // The mask drops the top byte, since the parameter is already checked through parameterOf().
    EXPECT_EQ(r[0].flags & 0x00FFFFFF, c.flagsLow);
}

const auto F = ParserKind::Full;
const auto O = ParserKind::Older;

// Each line holds value, time, date, hexadecimal status and the number of extras, then the extras.
// Some lines run under both parser kinds to pin where they differ: status 000C gives no
// measurement under Full but low under Older, and 8400 gives control 1 against 3. The range
// follows the first field, so Ketones has value 12 and still no measurement. EndsEarly shows that
// a line stopping after the time is accepted, with the date left as NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordParserTest,
    ::testing::Values(
        LineCase{"Plain", "123\t0815\t240131\t0000\t0", F, 1, "20240131", "081500", 123, MP_BG, IR_INRANGE, 0, 0x10000},
        LineCase{"SixDigitTime", "99\t081530\t240131\t0\t0", F, 1, "20240131", "081530", 99, MP_BG, IR_INRANGE, 0,
                 0x10000},
        LineCase{"ZeroIsNoMeasurement", "0\t0815\t240131\t0\t0", F, 1, "20240131", "081500", 0, MP_BG, IR_NOMEASUREMENT,
                 0, 0x10000},
        LineCase{"Low", "20\t0815\t240131\t0004\t0", F, 1, "20240131", "081500", 20, MP_BG, IR_LOW, 0, 0x10000},
        LineCase{"High", "600\t0815\t240131\t0008\t0", F, 1, "20240131", "081500", 600, MP_BG, IR_HIGH, 0, 0x10000},
        LineCase{"LowAndHigh", "600\t0815\t240131\t000C\t0", F, 1, "20240131", "081500", 600, MP_BG, IR_NOMEASUREMENT,
                 0, 0x10000},
        LineCase{"LowAndHighOlder", "600\t0815\t240131\t000C\t0", O, 1, "20240131", "081500", 600, MP_BG, IR_LOW, 0,
                 0x10000},
        LineCase{"ControlBits", "100\t0815\t240131\t0410\t0", F, 1, "20240131", "081500", 100, MP_BG, IR_INRANGE, 2,
                 0x10000},
        LineCase{"Control8000", "100\t0815\t240131\t8400\t0", F, 1, "20240131", "081500", 100, MP_BG, IR_INRANGE, 1,
                 0x10000},
        LineCase{"Control8000Older", "100\t0815\t240131\t8400\t0", O, 1, "20240131", "081500", 100, MP_BG, IR_INRANGE,
                 3, 0x10000},
        LineCase{"FlagBits", "100\t0815\t240131\t1002063\t0", F, 1, "20240131", "081500", 100, MP_BG, IR_INRANGE, 1,
                 0x10000 | 0x10 | 0x20 | 0x400 | FI_MODIFIED | FI_TEMPWARNING},
        LineCase{"FlagBitsOlder", "100\t0815\t240131\t2043\t0", O, 1, "20240131", "081500", 100, MP_BG, IR_INRANGE, 0,
                 0x10000 | 0x400 | FI_TEMPWARNING},
        LineCase{"NoDate", "100\t0815\t240131\t0080\t0", F, 1, "00000000", "000000", 100, MP_BG, IR_INRANGE, 0,
                 0x10000},
        LineCase{"YearFromReference", "100\t0815\t--0614\t0\t0", F, 1, "20240614", "081500", 100, MP_BG, IR_INRANGE, 0,
                 0x10000},
        LineCase{"LaterDayIsLastYear", "100\t0815\t--0616\t0\t0", F, 1, "20230616", "081500", 100, MP_BG, IR_INRANGE, 0,
                 0x10000},
        LineCase{"LaterMonthIsLastYear", "100\t0815\t--0701\t0\t0", F, 1, "20230701", "081500", 100, MP_BG, IR_INRANGE,
                 0, 0x10000},
        LineCase{"NoRecordBit", "100\t0815\t240131\t0100\t0", F, 0, "", "", 0, 0, 0, 0, 0},
        LineCase{"Ketones", "0\t0815\t240131\t0\t1\t2\t12", F, 1, "20240131", "081500", 12, MP_KETONES,
                 IR_NOMEASUREMENT, 0, 0x10000},
        LineCase{"HbA1c", "0\t0815\t240131\t0\t1\t3\t6.5", F, 1, "20240131", "081500", 6.5f, MP_HBA1C, IR_NOMEASUREMENT,
                 0, 0x10000},
        LineCase{"EndsEarly", "77\t0815", F, 1, "\0\0\0\0\0\0\0\0", "081500", 77, MP_BG, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(RecordParserExtrasTest, InsulinCarbohydratesAndEvents)
{
    MEASUREMENTREC r[2];
    const auto result = parseResultLine("110\t1200\t240131\t0\t5\t34\t2\t14\t4.5\t12\t60\t31\tx\t99\t37\t1\t9\t41\t5",
                                        kReference, ParserKind::Full, r);
    ASSERT_TRUE(result.valid);
    ASSERT_EQ(result.count, 1);
    // Insulin slots count from 1 on the line and from 0 in the record: "34, 2, 14, 4.5" puts type
    // 14 and dose 4.5 into index 1.
    EXPECT_EQ(r[0].insulinType[1], IT_HUMALOG);
    EXPECT_FLOAT_EQ(r[0].insulin[1], 4.5f);
    EXPECT_EQ(r[0].carbohydrates, 60);
    EXPECT_EQ(r[0].diet, DI_BEFOREMAIN);
    EXPECT_EQ(r[0].hypo, HI_FEELHYPO);
    EXPECT_EQ(r[0].event[0], 0);
    EXPECT_EQ(r[0].event[2], 0);
    EXPECT_EQ(r[0].event[3], 5);
}

TEST(RecordParserExtrasTest, BloodPressurePairGivesTwoRecordsWithOneDateAndTime)
{
    MEASUREMENTREC r[2];
    // Extra 14 carries the systolic value and 15 the diastolic one. The leading 0 adds no glucose
    // record of its own, so the count is 2 and just fills the array.
    const auto result = parseResultLine("0\t0730\t240131\t0\t2\t14\t128\t15\t84", kReference, ParserKind::Full, r);
    ASSERT_TRUE(result.valid);
    ASSERT_EQ(result.count, 2);
    EXPECT_EQ(parameterOf(r[0]), MP_BP_SYST);
    EXPECT_FLOAT_EQ(r[0].value, 128);
    EXPECT_EQ(parameterOf(r[1]), MP_BP_DIAS);
    EXPECT_FLOAT_EQ(r[1].value, 84);
    // The 14 bytes are the 8 of the date and the 6 of the time, compared in one go, which relies
    // on time following date directly in the record.
    EXPECT_EQ(std::memcmp(r[0].date, r[1].date, 14), 0);
}

// Standard text conversions accept "nan" and "inf" as numbers, so converting without an error is
// not enough for a value to be usable. The event code 40000 would fit an unsigned 16-bit field but
// exceeds 32767, so it pins the signed limit. A third pressure value must be refused because the
// caller's array has room for two records.
TEST(RecordParserExtrasTest, LinesThatNameNoSlotOrHoldNoUsableNumberAreRefused)
{
    const char* lines[] = {
        "110\t1200\t240131\t0\t1\t34\t0\t14\t4.5",         // insulin index below 1
        "110\t1200\t240131\t0\t1\t34\t5\t14\t4.5",         // insulin index above 4
        "0\t0730\t240131\t0\t3\t14\t128\t15\t84\t14\t130", // a third pressure value
        "110\t1200\t240131\t0\t1\t34\t1\t14\tnan",          // a dose that is no number
        "110\t1200\t240131\t0\t1\t34\t1\t14\tinf",          // an endless dose
        "110\t1200\t240131\t0\t1\t34\t1\t70000\t4.5",       // an insulin type beyond 16 bits
        "110\t1200\t240131\t0\t1\t12\t70000",                // carbohydrates beyond 16 bits
        "110\t1200\t240131\t0\t1\t37\t1\t40000\t0\t0",      // an event code beyond 16 bits
        "0\t1200\t240131\t0\t1\t2\tnan",                     // a ketone value that is no number
        "0\t0730\t240131\t0\t1\t14\tinf",                    // an endless pressure
    };
    for (const char* line : lines) {
        MEASUREMENTREC r[2];
        EXPECT_FALSE(parseResultLine(line, kReference, ParserKind::Full, r).valid) << line;
    }
}

} // namespace
} // namespace beacon::framedtext
