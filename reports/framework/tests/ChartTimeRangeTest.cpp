// The chart's time axis, against values worked out by hand: tick kinds and
// their limits, minimum, maximum, labels under US English and German users,
// and the axis value of dates; and the readings laid out along it with their
// day statistics.
#include "VelReport/CChartTimeRange.h"
#include "VelReport/CDataSequential.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
using platform::sys::MakeDate;

namespace {

// Spans are given as days, hours, minutes, seconds.
const COleDateTimeSpan kMinute(0, 0, 1, 0);

COleDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return COleDateTime(y, m, d, h, mi, s); }

// Positions count in ticks, whatever a tick stands for. `kind` runs from 0 for the shortest ranges
// to 8 for the longest. On month and year axes 0 is the start of the first period after the one
// the range begins in, so `min` may be negative.
struct KindCase {
    const char* name;
    COleDateTime from, to;
    int kind;
    double min, max, minorStep;
    bool shiftLabels;
    std::vector<std::string> labels;
};

// Label pictures follow the user's locale, so each test starts as a US English user; a test for
// another user sets LC_ALL again in its own scope.
class ChartTimeRangeTest : public ::testing::Test {
protected:
    beacon::testing::ScopedEnv user{"LC_ALL", "en_US.UTF-8"};
};

TEST_F(ChartTimeRangeTest, KindsMinMaxAndLabels)
{
    // The month rows count days within the month. From 15 January, 14 of 31 days have passed, so
    // the minimum is -1 + 14/31 = -17/31 with February at 0. 200 days later is 3 August; August
    // sits at 6 and its third day counts whole, giving 6 + 3/31. For years, 1 July 2024 is day 183
    // of 366, which leaves 184 days before 2025 and a minimum of -184/366.
    const KindCase cases[] = {
        {"one day from a whole hour", At(2026, 5, 10, 14), At(2026, 5, 11, 14), 0, 0, 8, 1.0 / 3, false,
         {"2PM\r\n5/10/2026", "5PM", "8PM", "11PM", "2AM\r\n5/11", "5AM", "8AM", "11AM", "2PM"}},
        {"two weeks, midnight to midnight", At(2026, 5, 1), At(2026, 5, 15), 2, 0, 15, 1, true,
         {"5/1\r\n2026", "5/2", "5/3", "5/4", "5/5", "5/6", "5/7", "5/8", "5/9", "5/10", "5/11", "5/12", "5/13",
          "5/14", "5/15"}},
        {"days across New Year", At(2025, 12, 29), At(2026, 1, 2), 2, 0, 5, 1, true,
         {"12/29\r\n2025", "12/30", "12/31", "1/1\r\n2026", "1/2"}},
        {"200 days from 15 January", At(2026, 1, 15), At(2026, 1, 15) + COleDateTimeSpan(200, 0, 0, 0), 6,
         -17.0 / 31, -1 + 3.0 / 31 + 7, 1, false, {"Feb\r\n2026", "Mar", "Apr", "May", "Jun", "Jul", "Aug"}},
        {"1 January to 31 July", At(2026, 1, 1), At(2026, 7, 31), 6, -1, 6, 1, false,
         {"Jan\r\n2026", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug"}},
        {"months from the 2nd of March", At(2026, 3, 2), At(2026, 9, 20), 6, -30.0 / 31, -1 + 20.0 / 30 + 6, 1, true,
         {"Apr\r\n2026", "May", "Jun", "Jul", "Aug", "Sep"}},
        {"months from the 5th of March", At(2026, 3, 5), At(2026, 9, 20), 6, -27.0 / 31, -1 + 20.0 / 30 + 6, 1, false,
         {"Apr\r\n2026", "May", "Jun", "Jul", "Aug", "Sep"}},
        // Two-month periods count both months' days: 15 February of a common year is
        // 14 days into a period of 28 + 31.
        {"two-month periods from 15 February", At(2026, 2, 15), At(2027, 3, 10), 7, -1 + 14.0 / 59,
         -1 + (28 + 10.0) / 59 + 6, 0.5, false, {"Apr\r\n2026", "Jun", "Aug", "Oct", "Dec", "Feb\r\n2027"}},
        {"years", At(2024, 7, 1), At(2027, 2, 1), 8, -(366 - 183 + 1) / 366.0, -1 + 32.0 / 365 + 3, 1, false,
         {"2025", "2026", "2027"}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CChartTimeRange range(1033, DATERANGE_RANGE, c.from, c.to);
        EXPECT_TRUE(range.IsValid());
        EXPECT_EQ(range.GetStepKind(), c.kind);
        EXPECT_NEAR(range.GetMin(), c.min, 1e-12);
        // A range ending at midnight still gets that whole day on a day axis: 1 May to 15 May at
        // 00:00 ends at 15, not at 14.
        EXPECT_NEAR(range.GetMax(), c.max, 1e-12);
        // One labelled tick is one unit for every kind. Only the minor step varies, such as 1/3
        // for the hours within a three-hour tick.
        EXPECT_DOUBLE_EQ(range.GetStep(), 1.0);
        EXPECT_DOUBLE_EQ(range.GetMinorStep(), c.minorStep);
        EXPECT_EQ(range.GetShiftLabels(), c.shiftLabels);
        EXPECT_EQ(range.GetLabels(), c.labels);
        EXPECT_NEAR(range.Normalize(c.from), c.min, 1e-12);
        EXPECT_EQ(range.Normalize(c.to), 0.0); // the end lies outside
        // Normalize answers 0 for a date outside the range, the same number a date on tick 0 gets,
        // so 0 alone does not tell the two apart.
        EXPECT_EQ(range.Normalize(c.from - kMinute), 0.0);
        EXPECT_GE(range.GetAxisFrom() + range.GetAxisSpan(), c.to);
    }
}

// A length exactly on a limit takes the finer kind; a minute more the next.
TEST_F(ChartTimeRangeTest, KindLimits)
{
    // The position in this array is the step kind. A length of 45 days gives kind 3, and 45 days
    // and a minute gives kind 4; anything over 730 days is kind 8.
    const int limits[] = {1, 2, 14, 45, 90, 182, 365, 730};
    const COleDateTime from = At(2026, 1, 1);
    for (int kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(limits[kind]);
        const COleDateTime on = from + COleDateTimeSpan(limits[kind], 0, 0, 0);
        EXPECT_EQ(CChartTimeRange(1033, DATERANGE_RANGE, from, on).GetStepKind(), kind);
        EXPECT_EQ(CChartTimeRange(1033, DATERANGE_RANGE, from, on + kMinute).GetStepKind(), kind + 1);
    }
}

TEST_F(ChartTimeRangeTest, AxisValuesOfDates)
{
    struct Case {
        COleDateTime from, to, date;
        double x;
    };
    // Each x is the distance from tick 0 divided by the tick's length. With three-hour ticks from
    // 14:00, 18:30 is 4.5 hours on, so 1.5; with five-day ticks from 1 January, the 13th is 12
    // days on, so 2.4. Starting in November 2026 with two-month ticks, November and December lie
    // at -1, January and February at 0, so 1 March is 1.
    const Case cases[] = {
        {At(2026, 5, 10, 14), At(2026, 5, 11, 14), At(2026, 5, 10, 17), 1.0},
        {At(2026, 5, 10, 14, 20), At(2026, 5, 11, 14), At(2026, 5, 10, 18, 30), 1.5}, // ticks from 14:00
        {At(2026, 5, 10), At(2026, 5, 12), At(2026, 5, 11, 9), 5.5},                  // 6-hour ticks
        {At(2026, 5, 1), At(2026, 5, 15), At(2026, 5, 4, 8), 3 + 1.0 / 3},
        {At(2026, 5, 1), At(2026, 6, 10), At(2026, 5, 4, 12), 1.75},                  // 2-day ticks
        {At(2026, 1, 1), At(2026, 3, 20), At(2026, 1, 13), 2.4},                       // 5-day ticks
        {At(2026, 1, 1), At(2026, 5, 20), At(2026, 1, 16), 1.5},                       // 10-day ticks
        {At(2026, 1, 15), At(2026, 8, 3), At(2026, 3, 16, 12), 1.5},                   // months: 15.5 of 31 days
        {At(2026, 2, 15), At(2027, 3, 10), At(2026, 3, 1), -1 + 28.0 / 59},            // Feb+Mar period
        {At(2026, 11, 1), At(2028, 1, 1), At(2027, 3, 1), 1.0},                        // Nov-Dec, Jan-Feb, Mar-Apr
        {At(2024, 7, 1), At(2027, 2, 1), At(2025, 7, 2, 12), 0.5},                     // 182.5 of 365 days
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.Format("%Y-%m-%d %H:%M"));
        const CChartTimeRange range(1033, DATERANGE_RANGE, c.from, c.to);
        EXPECT_NEAR(range.Normalize(c.date), c.x, 1e-9);
    }
}

// Every start day of a common and a leap year, for month, two-month and year
// ticks: the start sits at the minimum and the last minute just below the maximum.
TEST_F(ChartTimeRangeTest, StartAtTheMinimumAndTheLastMinuteBelowTheMaximum)
{
    for (int year : {2025, 2024}) {
        // With the 23:59:59 added below, the three lengths fall into kinds 6, 7 and 8, so each
        // start day is tried with month, two-month and year ticks.
        for (int lengthDays : {200, 500, 1000}) {
            for (COleDateTime start = At(year, 1, 1); start.GetYear() == year; start += COleDateTimeSpan(1, 0, 0, 0)) {
                const COleDateTime to = start + COleDateTimeSpan(lengthDays, 23, 59, 59);
                const CChartTimeRange range(1033, DATERANGE_RANGE, start, to);
                const COleDateTime lastMinute = At(to.GetYear(), to.GetMonth(), to.GetDay(), 23, 59, 0);
                // The largest share one day can have of a tick: a day of a 28-day February, of a
                // 59-day pair of months, or of a 365-day year. The gap must be smaller, so the
                // axis may not run a day too far.
                const double shareOfADay = range.GetStepKind() == 6   ? 1.0 / 28
                                           : range.GetStepKind() == 7 ? 1.0 / 59
                                                                      : 1.0 / 365;
                const double gap = range.GetMax() - range.Normalize(lastMinute);
                // ASSERT stops at the first date that fails; the loops cover 2193 ranges, and a
                // systematic error would otherwise report nearly all of them.
                ASSERT_NEAR(range.Normalize(start), range.GetMin(), 1e-9) << start.Format("%Y-%m-%d") << " " << lengthDays;
                ASSERT_GT(gap, 0) << start.Format("%Y-%m-%d") << " " << lengthDays;
                ASSERT_LT(gap, shareOfADay) << start.Format("%Y-%m-%d") << " " << lengthDays;
            }
        }
    }
}

// All data comes with the first reading's minute and the last one's second 59;
// the axis covers both readings' whole days.
TEST_F(ChartTimeRangeTest, AllDataCoversWholeDays)
{
    const COleDateTime first = At(2026, 5, 3, 18, 25);
    const COleDateTime last = At(2026, 5, 10, 7, 10);
    const CChartTimeRange range(1033, DATERANGE_ALL, first, last + COleDateTimeSpan(0, 0, 0, 59));
    // With DATERANGE_ALL the start moves back to midnight and the end forward to 23:59:59, while
    // DATERANGE_RANGE keeps the times it is given.
    EXPECT_EQ(range.GetFrom(), At(2026, 5, 3));
    EXPECT_EQ(range.GetTo(), At(2026, 5, 10, 23, 59, 59));
    EXPECT_EQ(range.GetStepKind(), 2);
    EXPECT_NEAR(range.Normalize(first), (18 * 60 + 25) / 1440.0, 1e-9);
    // Seconds do not count towards the position: 07:10:59 lands on minute 430 of the eighth day,
    // just as 07:10:00 does.
    EXPECT_NEAR(range.Normalize(last + COleDateTimeSpan(0, 0, 0, 59)), 7 + 430 / 1440.0, 1e-9);
    EXPECT_LT(range.Normalize(last), range.GetMax());
}

TEST_F(ChartTimeRangeTest, LabelsOfAGermanUser)
{
    // Replaces the fixture's US setting for the rest of this test. The language number given to
    // the range is a separate input from this locale.
    beacon::testing::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    const CChartTimeRange hours(1031, DATERANGE_RANGE, At(2026, 5, 10, 14), At(2026, 5, 11, 14));
    ASSERT_EQ(hours.GetLabels().size(), 9u);
    EXPECT_EQ(hours.GetLabels()[0], "14\r\n10/5/2026");
    // The fifth tick is 14:00 plus four times three hours, 02:00 on the next day. The date is
    // repeated at the first tick of a new day, without the year while that stays the same.
    EXPECT_EQ(hours.GetLabels()[4], "2\r\n11/5");
    const CChartTimeRange months(1031, DATERANGE_RANGE, At(2026, 1, 15), At(2026, 8, 3));
    EXPECT_EQ(months.GetLabels()[0], "Feb\r\n2026");
    EXPECT_EQ(months.GetLabels()[2], "Apr");
    // Names in the chart's language, pictures in the user's order.
    const CChartTimeRange english(1033, DATERANGE_RANGE, At(2026, 5, 1), At(2026, 5, 15));
    EXPECT_EQ(english.GetLabels()[0], "1/5\r\n2026");
}

TEST_F(ChartTimeRangeTest, NoRangeAndCalendarHelpers)
{
    // The dates themselves are good; the range type alone makes the range invalid and leaves it
    // without labels.
    const CChartTimeRange none(1033, DATERANGE_NONE, At(2026, 5, 1), At(2026, 5, 15));
    EXPECT_FALSE(none.IsValid());
    EXPECT_TRUE(none.GetLabels().empty());
    EXPECT_EQ(CChartTimeRange::GetDaysInMonth(At(1900, 2, 10)), 28);
    EXPECT_EQ(CChartTimeRange::GetDaysInMonth(At(2000, 2, 10)), 29);
    EXPECT_EQ(CChartTimeRange::GetDaysInMonth(At(2026, 4, 30)), 30);
    // A day number of 3e6 lies beyond 31 December 9999, the last date COleDateTime can hold, so
    // there is no month to count.
    EXPECT_EQ(CChartTimeRange::GetDaysInMonth(COleDateTime(3e6)), 0);
    EXPECT_TRUE(CChartTimeRange::IsLeapYear(2000));
    EXPECT_FALSE(CChartTimeRange::IsLeapYear(1900));
    // The span listed for two-month ticks is a nominal 58 days. Positions on the axis use the real
    // month lengths instead, such as 59 days for February and March.
    EXPECT_EQ(CChartTimeRange::_c_tickSpans[7].GetTotalDays(), 58);
}

struct CalendarEndCase {
    const char* name;
    COleDateTime from;
    int kind;
    std::vector<std::string> labels; // the tick closing the range names no date
};

TEST_F(ChartTimeRangeTest, AxesOfRangesEndingInTheCalendarsLastYearEndThere)
{
    // The last moment COleDateTime can hold. A tick closing such a range would fall on 1 January
    // 10000, which has no valid date, so the axis must end there without computing one.
    const COleDateTime lastSecond = At(9999, 12, 31, 23, 59, 59);
    // Each label list ends with an empty string for the closing tick. In the hundred-day row,
    // ten-day steps from 23 September reach 22 December, and the next step would be 1 January
    // 10000.
    const CalendarEndCase cases[] = {
        {"ten years", At(9990, 1, 1), 8,
         {"9990", "9991", "9992", "9993", "9994", "9995", "9996", "9997", "9998", "9999", ""}},
        {"two and a half years", At(9997, 7, 1), 8, {"9998", "9999", ""}},
        {"ten months", At(9999, 3, 1), 6,
         {"Mar\r\n9999", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", ""}},
        {"sixteen months", At(9998, 9, 1), 7,
         {"Sep\r\n9998", "Nov", "Jan\r\n9999", "Mar", "May", "Jul", "Sep", "Nov", ""}},
        {"a hundred days", At(9999, 9, 23), 5,
         {"23\r\nSep\r\n9999", "3\r\nOct", "13", "23", "2\r\nNov", "12", "22", "2\r\nDec", "12", "22", ""}},
        {"a day", At(9999, 12, 31), 0,
         {"12AM\r\n12/31/9999", "3AM", "6AM", "9AM", "12PM", "3PM", "6PM", "9PM", ""}},
        {"a week", At(9999, 12, 25), 2,
         {"12/25\r\n9999", "12/26", "12/27", "12/28", "12/29", "12/30", "12/31", ""}},
    };
    for (const CalendarEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CChartTimeRange range(1033, DATERANGE_RANGE, c.from, lastSecond);
        EXPECT_TRUE(range.IsValid());
        EXPECT_EQ(range.GetStepKind(), c.kind);
        EXPECT_EQ(range.GetLabels(), c.labels);
        EXPECT_GE(range.GetAxisFrom() + range.GetAxisSpan(), lastSecond);
        // Place is used here because Normalize answers 0 for the end of the range.
        EXPECT_LE(range.Place(lastSecond), range.GetMax());
        // The tightest row is the single day: a whole minute of a three-hour tick is 1/180, about
        // 0.0056, still within 0.01.
        EXPECT_GT(range.Place(lastSecond), range.GetMax() - 0.01);
    }
}

_S_REPORT_DATA Reading(const COleDateTime& time, double value, _E_METER_RANGE range = MTRANGE_IN_RANGE)
{
    _S_REPORT_DATA r{};
    r.dtDateTime = time;
    r.dValue = value;
    r.eMeterRange = range;
    r.dCarb = 12;
    return r;
}

struct DayCase {
    const char* name;
    COleDateTime to;
    bool readingBefore;
    // One entry for each day of the range in order, so its size is also the number of day
    // statistics expected.
    std::vector<bool> hasData;
};

TEST_F(ChartTimeRangeTest, DayStatisticsCoverEveryDayOfTheRange)
{
    // The range always starts on 4 May. An end at 00:00 on 7 May still adds that day, as a fourth
    // one without data.
    const DayCase cases[] = {
        {"three days", At(2026, 5, 6, 23, 59, 59), false, {true, false, true}},
        {"end at midnight", At(2026, 5, 7), false, {true, false, true, false}},
        {"a reading before the range", At(2026, 5, 6, 23, 59, 59), true, {true, false, true}},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<_S_REPORT_DATA> records;
        if (c.readingBefore) records.push_back(Reading(At(2026, 5, 3, 23, 0), 300));
        records.push_back(Reading(At(2026, 5, 4, 8), 100));
        records.push_back(Reading(At(2026, 5, 4, 20), 140));
        // A HI reading keeps its place as a point but stays out of the day's statistics: 4 May has
        // a mean of (100 + 140) / 2 = 120 and a maximum of 140. With the 600 the mean would be
        // 280.
        records.push_back(Reading(At(2026, 5, 4, 21), 600, MTRANGE_HIGH_RANGE));
        records.push_back(Reading(At(2026, 5, 6, 12), 90));
        S_RAW_DATA raw{records.data(), static_cast<std::int32_t>(records.size())};
        CDataSequential data;
        // Initialize counts every record, the one before the range included; ProcessData then
        // leaves that one out, so four points remain in each case.
        EXPECT_EQ(data.Initialize(40, 400, &raw), raw.count);
        data.ProcessData(CChartTimeRange(1033, DATERANGE_RANGE, At(2026, 5, 4), c.to));
        ASSERT_EQ(data.GetTotalPoints(), 4);
        // 4 May at 08:00 is 8/24 of the first day, and 6 May at 12:00 is 2.5 days in. The early
        // reading of the third case must not shift these indices.
        EXPECT_NEAR(data.GetData()[0].x, 1.0 / 3, 1e-9);
        EXPECT_NEAR(data.GetData()[3].x, 2.5, 1e-9);
        EXPECT_EQ(data.GetData()[2].meterRange, MTRANGE_HIGH_RANGE);
        ASSERT_EQ(data.GetTotalDayStats(), static_cast<std::int32_t>(c.hasData.size()));
        std::size_t i = 0;
        for (const CDataSequential::S_DAY_STAT& day : data.GetDayStats()) {
            SCOPED_TRACE(i);
            EXPECT_EQ(day.day, At(2026, 5, 4) + COleDateTimeSpan(static_cast<long>(i), 0, 0, 0));
            EXPECT_EQ(day.hasData, c.hasData[i]);
            // A day without data reports an average of 0, so callers have to look at `hasData`
            // before using the number.
            if (!day.hasData) {
                EXPECT_EQ(day.average, 0);
            }
            ++i;
        }
        const CDataSequential::S_DAY_STAT& first = *data.GetDayStats().begin();
        EXPECT_EQ(first.average, 120);
        EXPECT_EQ(first.minimum, 100);
        EXPECT_EQ(first.maximum, 140);
        const CDataSequential::S_DAY_STAT& third = *std::next(data.GetDayStats().begin(), 2);
        EXPECT_EQ(third.average, 90);
    }
}

// Ranges as the patient store writes them back: sums of seconds, so that the
// past hours' start lies a fraction above the whole second of its reading.
const COleDateTimeSpan kSecond(0, 0, 0, 1);

struct EdgeCase {
    const char* name;
    COleDateTime from, to;
    COleDateTime edge;  // a reading of 104 on the range's first or last second
    double edgeX;       // its place on the axis
    COleDateTime other; // a reading of 103 on the same day
    std::size_t day;    // their day among the day statistics
};

TEST_F(ChartTimeRangeTest, ReadingsOnTheRangesFirstAndLastSecondAreLaidOutAndCounted)
{
    // The ends are built by adding and subtracting spans on purpose. Written directly as 14:59:59
    // they could lack the rounding fraction that puts the computed start just after 15:00:00, and
    // the reading at 15:00:00 would no longer test that edge.
    const COleDateTime pastHoursEnd = At(2026, 2, 14, 14) + COleDateTimeSpan(0, 0, 59, 59);
    const COleDateTime onTheHourEnd = At(2026, 2, 14, 14) - kSecond;
    // Positions drop the seconds. In the second case the three-hour ticks start at 14:00, so the
    // eighth runs from 11:00 to 14:00, and 13:59:59 is minute 179 of its 180, giving 7 + 179/180.
    // That range touches two dates, which makes the reading's day number 1. At the end of a day
    // the same rule gives 1439/1440.
    const EdgeCase cases[] = {
        {"past 24 hours at 14:37:20, a reading at 15:00:00 the day before",
         pastHoursEnd - COleDateTimeSpan(0, 23, 59, 59), pastHoursEnd, At(2026, 2, 13, 15), 0, At(2026, 2, 13, 20),
         0},
        {"past 24 hours at 14:00:30, a reading at 13:59:59", onTheHourEnd - COleDateTimeSpan(0, 23, 59, 59),
         onTheHourEnd, At(2026, 2, 14, 13, 59, 59), 7 + 179.0 / 180, At(2026, 2, 14, 12), 1},
        {"past 7 days, a reading at 23:59:59 today", At(2026, 2, 8), At(2026, 2, 14) + COleDateTimeSpan(0, 23, 59, 59),
         At(2026, 2, 14, 23, 59, 59), 6 + 1439.0 / 1440, At(2026, 2, 14, 12), 6},
        {"a range of three days, a reading at 23:59:59 of its last day", At(2026, 2, 10), At(2026, 2, 12, 23, 59, 59),
         At(2026, 2, 12, 23, 59, 59), 2 + 1439.0 / 1440, At(2026, 2, 12, 12), 2},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CChartTimeRange range(1033, DATERANGE_RANGE, c.from, c.to);
        ASSERT_TRUE(range.IsValid());
        const bool edgeFirst = c.edge < c.other;
        std::vector<_S_REPORT_DATA> records{Reading(c.other, 103)};
        // Keeps the records in time order, so the edge reading is point 0 when it opens the range
        // and point 1 when it closes it.
        records.insert(edgeFirst ? records.begin() : records.end(), Reading(c.edge, 104));
        S_RAW_DATA raw{records.data(), static_cast<std::int32_t>(records.size())};
        CDataSequential data;
        data.Initialize(40, 400, &raw);
        data.ProcessData(range);
        EXPECT_EQ(data.GetTotalPoints(), 2);
        // Leaves this case before an index goes out of bounds, yet lets the remaining cases run,
        // which an ASSERT would not.
        if (data.GetTotalPoints() != 2) continue;
        const CDataSequential::S_DATA_POINT& edge = data.GetData()[edgeFirst ? 0 : 1];
        EXPECT_EQ(edge.time, c.edge);
        EXPECT_NEAR(edge.x, c.edgeX, 1e-9);
        EXPECT_LE(edge.x, range.GetMax());
        EXPECT_GT(data.GetDayStats().size(), c.day);
        if (data.GetDayStats().size() <= c.day) continue;
        const CDataSequential::S_DAY_STAT& day = *std::next(data.GetDayStats().begin(), static_cast<long>(c.day));
        EXPECT_EQ(day.day, At(c.edge.GetYear(), c.edge.GetMonth(), c.edge.GetDay()));
        EXPECT_TRUE(day.hasData);
        // The two values differ so that a lost reading shows: the mean would be 103 or 104 instead
        // of 103.5.
        EXPECT_DOUBLE_EQ(day.average, 103.5);
    }
}

TEST_F(ChartTimeRangeTest, AnInvalidRangeLeavesNoPoints)
{
    std::vector<_S_REPORT_DATA> records{Reading(At(2026, 5, 4, 8), 100)};
    S_RAW_DATA raw{records.data(), 1};
    CDataSequential data;
    data.Initialize(40, 400, &raw);
    // A valid run first, so that there is something left over to see. The end at 00:00 on 5 May
    // counts as a day of its own, hence two day statistics.
    data.ProcessData(CChartTimeRange(1033, DATERANGE_RANGE, At(2026, 5, 4), At(2026, 5, 5)));
    ASSERT_EQ(data.GetTotalDayStats(), 2);
    // An invalid range drops the points but does not touch the day statistics, so those still
    // describe the earlier range.
    data.ProcessData(CChartTimeRange(1033, DATERANGE_NONE, At(2026, 5, 4), At(2026, 5, 5)));
    EXPECT_EQ(data.GetTotalPoints(), 0);
    EXPECT_EQ(data.GetTotalDayStats(), 2); // kept from before
    // The pointer stays valid and only the count is zero. After Initialize with no records, even a
    // valid range yields neither points nor day statistics, and the old ones are gone.
    S_RAW_DATA none{records.data(), 0};
    data.Initialize(40, 400, &none);
    data.ProcessData(CChartTimeRange(1033, DATERANGE_RANGE, At(2026, 5, 4), At(2026, 5, 5)));
    EXPECT_EQ(data.GetTotalPoints(), 0);
    EXPECT_EQ(data.GetTotalDayStats(), 0);
}

} // namespace
