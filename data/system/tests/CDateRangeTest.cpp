// Start and end of the standard date ranges from a fixed "now".
#include <gtest/gtest.h>

#include "time/CDateRange.h"

using namespace OrviaData;
using namespace VELORVIADATALib;
using LocalTime = CDateRange::LocalTime;

namespace {

// A day is a whole number counted from 30 December 1899 and the time is the fraction of 24 hours,
// so 18:00 adds 0.75. Before that date the fraction is added to the magnitude: 29 December 1899
// 06:00 is day -1 with 6/24, giving -1.25 and not -0.75.
TEST(DateRange, AutomationDates)
{
    const struct {
        LocalTime time;
        double expected;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{2000, 1, 1, 0, 0, 0}, 36526.0},
        {{2000, 1, 1, 18, 0, 0}, 36526.75},
        {{2024, 2, 29, 12, 0, 0}, 45351.5},
        {{1899, 12, 29, 6, 0, 0}, -1.25}, // before the epoch the time still counts forward
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, CDateRange::ToOleDate(c.time)) << c.time.year << "-" << c.time.month;
}

struct RangeCase {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::int32_t range;
    LocalTime now;
    LocalTime start;
    LocalTime end;
};

// Hour ranges end at the next full hour, even when now is a full hour, and start 24 or 48 hours
// earlier plus one second: 14:25:37 ends at 15:00:00 and starts the day before at 15:00:01. Day
// ranges are whole calendar days that include today, so 7 days on 10 March go back six, to 4 March
// 00:00:00, and end at 23:59:59.
const RangeCase c_rangeCases[] = {
    {"Past24At1425", DATERANGE_PAST_24_HR, {2024, 3, 10, 14, 25, 37}, {2024, 3, 9, 15, 0, 1}, {2024, 3, 10, 15, 0, 0}},
    {"Past24AtFullHour",
     DATERANGE_PAST_24_HR,
     {2024, 3, 10, 14, 0, 0},
     {2024, 3, 9, 15, 0, 1},
     {2024, 3, 10, 15, 0, 0}},
    {"Past24LateEvening",
     DATERANGE_PAST_24_HR,
     {2024, 3, 10, 23, 30, 0},
     {2024, 3, 10, 0, 0, 1},
     {2024, 3, 11, 0, 0, 0}},
    {"Past24NewYear", DATERANGE_PAST_24_HR, {2023, 12, 31, 23, 5, 0}, {2023, 12, 31, 0, 0, 1}, {2024, 1, 1, 0, 0, 0}},
    {"Past48", DATERANGE_PAST_48_HR, {2024, 3, 10, 14, 25, 0}, {2024, 3, 8, 15, 0, 1}, {2024, 3, 10, 15, 0, 0}},
    {"Past48AtMidnight", DATERANGE_PAST_48_HR, {2024, 3, 1, 0, 0, 0}, {2024, 2, 28, 1, 0, 1}, {2024, 3, 1, 1, 0, 0}},
    {"Past7", DATERANGE_PAST_7_DAYS, {2024, 3, 10, 14, 25, 0}, {2024, 3, 4, 0, 0, 0}, {2024, 3, 10, 23, 59, 59}},
    {"Past7OverLeapDay",
     DATERANGE_PAST_7_DAYS,
     {2024, 3, 2, 8, 0, 0},
     {2024, 2, 25, 0, 0, 0},
     {2024, 3, 2, 23, 59, 59}},
    {"Past14", DATERANGE_PAST_14_DAYS, {2024, 3, 10, 0, 1, 0}, {2024, 2, 26, 0, 0, 0}, {2024, 3, 10, 23, 59, 59}},
    {"Past30", DATERANGE_PAST_30_DAYS, {2024, 3, 1, 12, 0, 0}, {2024, 2, 1, 0, 0, 0}, {2024, 3, 1, 23, 59, 59}},
    {"Past30NoLeapYear",
     DATERANGE_PAST_30_DAYS,
     {2023, 3, 1, 12, 0, 0},
     {2023, 1, 31, 0, 0, 0},
     {2023, 3, 1, 23, 59, 59}},
    // Day-of-week and workday bits do not change the range.
    {"Past7Monday",
     DATERANGE_PAST_7_DAYS | DATERANGE_MONDAY,
     {2024, 3, 10, 14, 25, 0},
     {2024, 3, 4, 0, 0, 0},
     {2024, 3, 10, 23, 59, 59}},
    {"Past14AllDays",
     DATERANGE_PAST_14_DAYS | DATERANGE_DAY_MASK,
     {2024, 3, 10, 9, 0, 0},
     {2024, 2, 26, 0, 0, 0},
     {2024, 3, 10, 23, 59, 59}},
    {"Past24Workdays",
     DATERANGE_PAST_24_HR | DATERANGE_WORKDAYS,
     {2024, 3, 10, 14, 25, 0},
     {2024, 3, 9, 15, 0, 1},
     {2024, 3, 10, 15, 0, 0}},
    {"Past30NonWorkdaysSunday",
     DATERANGE_PAST_30_DAYS | DATERANGE_NONWORKDAYS | DATERANGE_SUNDAY,
     {2024, 3, 1, 12, 0, 0},
     {2024, 2, 1, 0, 0, 0},
     {2024, 3, 1, 23, 59, 59}},
};

class RangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, GivesStartAndEnd)
{
    const RangeCase& c = GetParam();
    // No expected date is -1, so an output that was never written fails the comparison.
    double start = -1;
    double end = -1;
    ASSERT_EQ(S_OK, CDateRange::GetDateTimeForRange(c.range, c.now, start, end));
    // Compared without tolerance, so the range must yield exactly the double that ToOleDate gives
    // for the same local time; arithmetic on fractions that differs in the last bit would fail
    // here.
    EXPECT_EQ(CDateRange::ToOleDate(c.start), start);
    EXPECT_EQ(CDateRange::ToOleDate(c.end), end);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest, testing::ValuesIn(c_rangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ranges that need dates from elsewhere (between two dates, all, exact) and
// values outside the list are refused with both outputs 0.0.
class RangeRefusedTest : public testing::TestWithParam<std::int32_t> {};

TEST_P(RangeRefusedTest, GivesInvalidArgumentAndZeroDates)
{
    // Starting from -1 shows that a refused call really writes 0.0 to both outputs and does not
    // just leave them alone.
    double start = -1;
    double end = -1;
    EXPECT_EQ(E_ODT_INVALID_ARG, CDateRange::GetDateTimeForRange(GetParam(), {2024, 3, 10, 14, 25, 0}, start, end));
    EXPECT_EQ(0.0, start);
    EXPECT_EQ(0.0, end);
}

// Day and workday bits alone name no range and are refused, and adding them to DATERANGE_RANGE
// does not make it acceptable.
INSTANTIATE_TEST_SUITE_P(Ranges, RangeRefusedTest,
                         testing::Values(DATERANGE_NONE, DATERANGE_RANGE, DATERANGE_ALL, DATERANGE_EXACT, 9, 15,
                                         DATERANGE_RANGE | DATERANGE_MONDAY | DATERANGE_WORKDAYS, DATERANGE_MONDAY,
                                         DATERANGE_WORKDAY_MASK));

} // namespace
