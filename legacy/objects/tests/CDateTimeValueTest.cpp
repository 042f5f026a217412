// Dates and times of the legacy records: parsing, calendar arithmetic,
// weekdays, and the values that reach the tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <vector>

#include "CDateTimeValue.h"
#include "LegacyValues.h"

namespace JXComObj {
namespace {

struct ParseCase {
    const char* text;
    bool valid;
    // Bits: 1 for a date, 2 for a time, 3 for both, 0 when the text is refused.
    int kind;
    // The text expected after parsing, without outer blanks; not compared for refused texts.
    const char* trimmed;
};

// The leap day cases cover the century rule: 2000 divides by 400 and has a 29 February, 2100 does
// not. Four digits are read as hours and minutes, six add seconds, and five are refused. Year 0 is
// refused for a date alone but accepted when a time follows.
const ParseCase kParseCases[] = {
    {"19990229", false, 0, ""},
    {"20000229", true, 1, "20000229"},
    {"21000229", false, 0, ""},
    {"19960229", true, 1, "19960229"},
    {"  19980315 ", true, 1, "19980315"},
    {"1230", true, 2, "1230"},
    {"123000", true, 2, "123000"},
    {"12300", false, 0, ""},
    {"19981301", false, 0, ""},
    {"19980431", false, 0, ""},
    {"30010101", false, 0, ""},
    {"00000101", false, 0, ""},
    {"00000101120000", true, 3, "00000101120000"},
    {"2400", false, 0, ""},
    {"235960", false, 0, ""},
    {"   ", false, 0, ""},
};

// GoogleTest finds this overload through the namespace of ParseCase, so it must stay beside the
// struct; without it a failure would show the parameter as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Parsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parsing, AcceptsOnlyRealDatesAndTimes)
{
    const ParseCase& c = GetParam();
    CDateTimeValue value(c.text);
    // Parse has to run before Kind and Text are checked, as it sets what they report.
    EXPECT_EQ(value.Parse(), c.valid) << c.text;
    EXPECT_EQ(value.Kind(), c.kind) << c.text;
    if (c.valid) {
        EXPECT_EQ(value.Text(), c.trimmed);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Parsing, ::testing::ValuesIn(kParseCases));

struct ShiftCase {
    const char* from;
    int days; // negative: subtracted
    const char* to;
};

// The cases cross month, year and leap day borders in both directions. From 19980131, 29 days lead
// over 1 February (1) and 28 February (28) to 1 March (29). The case with a time shows that the
// clock part stays as it was.
const ShiftCase kShiftCases[] = {
    {"19980228", 1, "19980301"},   {"19960228", 1, "19960229"},   {"19981231", 1, "19990101"},
    {"19990101", -1, "19981231"},  {"19960301", -1, "19960229"},  {"19980315", -15, "19980228"},
    {"19980315120000", 1, "19980316120000"}, {"19980101", 365, "19990101"}, {"19980131", 29, "19980301"},
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.from << (c.days < 0 ? " - " : " + ") << std::abs(c.days); }

class Shifting : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(Shifting, FollowsTheCalendar)
{
    const ShiftCase& c = GetParam();
    CDateTimeValue value(c.from);
    ASSERT_TRUE(value.Parse());
    // The sign picks the method, and SubtractDays gets a positive count: -15 becomes
    // SubtractDays(15).
    c.days >= 0 ? value.AddDays(c.days) : value.SubtractDays(-c.days);
    EXPECT_EQ(value.Text(), c.to);
    EXPECT_TRUE(value.IsValid());
}

INSTANTIATE_TEST_SUITE_P(Table, Shifting, ::testing::ValuesIn(kShiftCases));

TEST(CDateTimeValue, ShiftingAnInvalidValueLeavesTheMarker)
{
    // Parse is not called here, so AddDays itself has to cope with a text that is no date.
    CDateTimeValue value("abc");
    value.AddDays(1);
    EXPECT_EQ(value.Text(), "@@ PI @@");
    EXPECT_FALSE(value.IsValid());
}

TEST(CDateTimeValue, WeekdaysCountFromSunday)
{
    // 1 January 1995 was a Sunday and gives 1, the Saturday after it 7. 31 December 1994 checks
    // the step back over the year's end, and a text without a date gives -1.
    const struct {
        const char* text;
        int day;
    } cases[] = {{"19950101", 1}, {"19950107", 7}, {"19941231", 7}, {"19990101", 6}, {"1230", -1}, {"abc", -1}};
    for (const auto& c : cases) {
        CDateTimeValue value(c.text);
        value.Parse();
        EXPECT_EQ(value.DayOfWeek(), c.day) << c.text;
    }
}

TEST(CDateTimeValue, ChangingTheTextInvalidatesTheParts)
{
    CDateTimeValue value("19980315");
    ASSERT_TRUE(value.Parse());
    // New text must drop the parts parsed before, or the old year would still be reported; they
    // read 0 until Parse runs again.
    value.SetText("19980316");
    EXPECT_FALSE(value.IsValid());
    EXPECT_EQ(value.Year(), 0);
}

TEST(LegacyValues, DatesAndTimesReachTheTableOrAreRefused)
{
    struct Case {
        const char* text;
        bool date;
        bool accepted;
        FieldValue value;
    };
    // Empty and null texts are accepted as no value, while a text of the wrong kind is refused:
    // 1230 is a time and fails as a date, 19980315 fails as a time. Missing seconds are filled in,
    // so 0730 becomes 07:30:00.
    const Case cases[] = {
        {"19980315", true, true, std::string("1998-03-15")},
        {"", true, true, std::monostate{}},
        {nullptr, true, true, std::monostate{}},
        {"abc", true, false, {}},
        {"1230", true, false, {}},
        {"073005", false, true, std::string("07:30:05")},
        {"0730", false, true, std::string("07:30:00")},
        {"19980315", false, false, {}},
        {"", false, true, std::monostate{}},
    };
    for (const Case& c : cases) {
        FieldValue value;
        const bool accepted = c.date ? DateValue(c.text, value) : TimeValue(c.text, value);
        EXPECT_EQ(accepted, c.accepted) << (c.text ? c.text : "null");
        // The value is compared only after acceptance; the test sets no rule for what a refused
        // text leaves in it.
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << (c.text ? c.text : "null");
        }
    }
    // The way back drops the separators, and no value turns into an empty text.
    EXPECT_EQ(EngineDateToText(std::string("1998-03-15")), "19980315");
    EXPECT_EQ(EngineTimeToText(std::string("07:30:05")), "073005");
    EXPECT_EQ(EngineDateToText(std::monostate{}), "");
}

// Digits only, the form records hold, are taken exactly as the parser takes
// them: the same limits of years, months, days and of the clock.
TEST(LegacyValues, DigitFormsAreTakenAsTheParserTakesThem)
{
    // The lists hold the outermost accepted values beside the first refused ones, such as 30001231
    // and 30010101, and add wrong lengths, a leading blank and separators.
    const char* const dates[] = {"00000101", "00010101", "30001231", "30010101", "19990229", "20000229", "19000229",
                                 "19991301", "19990100", "19990132", "20240431", "20241231", "1998031", "199803150",
                                 " 19980315", "1998-3-1"};
    const char* const times[] = {"000000", "235959", "240000", "236000", "125960", "0730", "07300", "0730051",
                                 " 073005", "07:30:"};
    for (const bool date : {true, false}) {
        // The arrays differ in length and would decay to bare pointers in the conditional, so both
        // are copied into vectors. The range-for keeps that temporary alive for the whole loop.
        for (const char* text : date ? std::vector<const char*>(std::begin(dates), std::end(dates))
                                     : std::vector<const char*>(std::begin(times), std::end(times))) {
            CDateTimeValue parsed(text);
            // The parser itself supplies the expectation, so this test checks that the two agree,
            // not that either is right. The kind must contain the wanted bit, so a time in the
            // date list counts as invalid.
            const bool valid = parsed.Parse() && (parsed.Kind() & (date ? CDateTimeValue::Date : CDateTimeValue::Time));
            char expected[32] = "";
            // The expected text is put together from the parsed parts with leading zeros: 20241231
            // becomes 2024-12-31.
            if (valid && date) std::snprintf(expected, sizeof expected, "%04d-%02d-%02d", parsed.Year(), parsed.Month(), parsed.Day());
            if (valid && !date)
                std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", parsed.Hour(), parsed.Minute(), parsed.Second());
            FieldValue value;
            EXPECT_EQ(date ? DateValue(text, value) : TimeValue(text, value), valid) << text;
            if (valid) {
                EXPECT_EQ(value, FieldValue(std::string(expected))) << text;
            }
        }
    }
}

} // namespace
} // namespace JXComObj
