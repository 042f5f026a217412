/*
 * Checks the date and time-span classes against tables of known values. A DATE counts days from
 * 1899-12-30 in its whole part and holds the time of day in its fraction; below zero the fraction
 * still runs forward from midnight, so -1.25 is 06:00 on 1899-12-29. Many cases probe that rule,
 * rounding to whole seconds, and the status that travels with a value and overrides it. Only the
 * current-time test touches the clock, which it fixes first.
 */
#include "platform/sys/COleDateTime.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Days of the week run from 1 for Sunday to 7 for Saturday, and days of the year start at 1.
struct FieldCase {
    DATE date;
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

TEST(COleDateTime, FieldsOfKnownDates)
{
    const FieldCase cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 7, 364},
        {-1.25, 1899, 12, 29, 6, 0, 0, 6, 363},
        {36526.5, 2000, 1, 1, 12, 0, 0, 7, 1},
        {36585.0 + 23.0 / 24, 2000, 2, 29, 23, 0, 0, 3, 60},
        {36891.0, 2000, 12, 31, 0, 0, 0, 1, 366},
        {37256.0, 2001, 12, 31, 0, 0, 0, 2, 365},
        {46152.0 + (14 * 3600 + 20 * 60 + 5) / 86400.0, 2026, 5, 10, 14, 20, 5, 1, 130},
        {46152.0 - 0.4 / 86400.0, 2026, 5, 10, 0, 0, 0, 1, 130}, // rounds up to midnight
        {2958465.0, 9999, 12, 31, 0, 0, 0, 6, 365},
    };
    for (const FieldCase& c : cases) {
        COleDateTime t(c.date);
        SCOPED_TRACE(c.date);
        EXPECT_TRUE(t.IsValid());
        EXPECT_EQ(t.GetYear(), c.year);
        EXPECT_EQ(t.GetMonth(), c.month);
        EXPECT_EQ(t.GetDay(), c.day);
        EXPECT_EQ(t.GetHour(), c.hour);
        EXPECT_EQ(t.GetMinute(), c.minute);
        EXPECT_EQ(t.GetSecond(), c.second);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(t.GetDayOfYear(), c.dayOfYear);
    }
}

TEST(COleDateTime, InvalidValuesGiveNoFieldsAndNoText)
{
    // 40000.0 is a date in range, so for these two values the status alone must suppress the
    // fields and the text.
    COleDateTime marked(40000.0);
    marked.SetStatus(COleDateTime::invalid);
    COleDateTime null(40000.0);
    null.SetStatus(COleDateTime::null);
    const COleDateTime cases[] = {
        marked,
        null,
        COleDateTime(-657435.0),   // before the year 100
        COleDateTime(2958466.0),   // the year 10000
        COleDateTime(std::numeric_limits<double>::quiet_NaN()),
        COleDateTime(2001, 2, 29, 0, 0, 0),
        COleDateTime(2000, 13, 1, 0, 0, 0),
        COleDateTime(2000, 1, 1, 24, 0, 0),
        COleDateTime(2000, 1, 1, 0, 60, 0),
        COleDateTime(2000, 1, 1, 0, 0, 60),
        COleDateTime(99, 12, 31, 0, 0, 0),
        COleDateTime(2000, -1, 1, 0, 0, 0),
        COleDateTime(70000, 1, 1, 0, 0, 0),
    };
    // The table mixes out-of-range numbers with impossible fields. Year 70000 would become 4464, a
    // year in range, if it were narrowed to 16 bits before the check.
    for (const COleDateTime& t : cases) {
        SCOPED_TRACE(static_cast<DATE>(t));
        EXPECT_FALSE(t.IsValid());
        EXPECT_EQ(t.GetYear(), -1);
        EXPECT_EQ(t.GetDay(), -1);
        EXPECT_EQ(t.GetSecond(), -1);
        EXPECT_EQ(t.GetDayOfWeek(), -1);
        EXPECT_EQ(t.GetDayOfYear(), -1);
        EXPECT_EQ(t.Format("%Y"), "");
    }
}

TEST(COleDateTime, SettersReportAndKeepTheOutcome)
{
    COleDateTime t;
    EXPECT_EQ(t.SetDateTime(2024, 2, 29, 8, 30, 15), 0);
    EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(t), 45351.0 + (8 * 3600 + 30 * 60 + 15) / 86400.0);
    // A failed setter returns 1 and leaves the object invalid, but the next successful one makes
    // it usable again.
    EXPECT_EQ(t.SetDate(2023, 2, 29), 1);
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    // Each setter replaces the whole value: SetTime leaves 0.75 with day zero, and SetDate then
    // gives 46152.0 without the 18:00.
    EXPECT_EQ(t.SetTime(18, 0, 0), 0);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(t), 0.75);
    EXPECT_EQ(t.SetDate(2026, 5, 10), 0);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(t), 46152.0);
}

// Century years are leap only when divisible by 400, hence 2000 but not 1900 or 2100. Months
// outside 1 to 12 have 0 days.
TEST(COleDateTime, CalendarRules)
{
    struct Case {
        int year, month, days;
        bool leap;
    };
    const Case cases[] = {
        {2024, 2, 29, true}, {2023, 2, 28, false}, {1900, 2, 28, false}, {2000, 2, 29, true},
        {2100, 2, 28, false}, {2026, 1, 31, false}, {2026, 4, 30, false}, {2026, 12, 31, false},
        {2026, 0, 0, false},  {2026, 13, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        EXPECT_EQ(COleDateTime::GetDaysInMonth(c.year, c.month), c.days);
        EXPECT_EQ(COleDateTime::IsLeapYear(c.year), c.leap);
    }
}

// Adding directly to the DATE would go wrong below zero. For -1.25 plus half a day, the linear
// position is -1 + 0.25 = -0.75, the sum is -0.25, and that is day -1 at 18:00, written -1.75.
TEST(COleDateTime, ArithmeticRunsOnTheTimeLineAcrossTheEpoch)
{
    struct Case {
        DATE from;
        COleDateTimeSpan span;
        DATE to;
    };
    const Case cases[] = {
        {46152.5, COleDateTimeSpan(1, 0, 0, 0), 46153.5},
        {46152.0, COleDateTimeSpan(0, 0, 0, -1), 46151.0 + 86399.0 / 86400.0},
        {0.25, COleDateTimeSpan(-1.0), -1.25},    // 1899-12-30 06:00 back a day
        {-1.25, COleDateTimeSpan(0.5), -1.75},    // 1899-12-29 06:00 on to 18:00
        {-1.75, COleDateTimeSpan(0.5), 0.25},     // 1899-12-29 18:00 on to 12-30 06:00
        {-2.5, COleDateTimeSpan(-3, -12, 0, 0), -5.0}, // 1899-12-28 12:00 back to 12-25 00:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        COleDateTime from(c.from);
        EXPECT_NEAR(static_cast<DATE>(from + c.span), c.to, 1e-9);
        EXPECT_NEAR(static_cast<DATE>(COleDateTime(c.to) - c.span), c.from, 1e-9);
        EXPECT_NEAR((COleDateTime(c.to) - from).GetTotalDays(), c.span.GetTotalDays(), 1e-9);
        // Order follows time, not the raw numbers: -1.75 is later than -1.25 although it is the
        // smaller double.
        EXPECT_EQ(from < COleDateTime(c.to), c.span.GetTotalDays() > 0);
    }
    COleDateTime invalid(1.0);
    invalid.SetStatus(COleDateTime::invalid);
    // An invalid operand on either side makes the result invalid, whether that result is a date or
    // a span.
    EXPECT_EQ((invalid + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((COleDateTime(2.0) - invalid).GetStatus(), COleDateTimeSpan::invalid);
}

TEST(COleDateTime, FormatPictures)
{
    struct Case {
        DATE date;
        const char* picture;
        const char* text;
    };
    const DATE morning = 46152.0 + (7 * 3600 + 5 * 60 + 9) / 86400.0; // Sunday 2026-05-10 07:05:09
    const DATE evening = 46125.0 + (19 * 3600 + 45 * 60) / 86400.0;   // Monday 2026-04-13 19:45:00
    // The # flag drops leading zeros for its own code only, so %#H:%M gives 7:05. Hours 0 and 12
    // both show as 12. %w counts from Sunday as 0, unlike GetDayOfWeek. For this Sunday, %U has
    // already begun week 19 while %W, whose weeks start on Monday, is still in 18. Unknown codes
    // and a trailing % are copied unchanged.
    const Case cases[] = {
        {morning, "%H:%M:%S", "07:05:09"},
        {morning, "%#H:%M", "7:05"},
        {evening, "%#H:%M", "19:45"},
        {morning, "%#I:%M AM", "7:05 AM"},
        {evening, "%#I:%M %p", "7:45 PM"},
        {evening, "%I", "07"},
        {46152.0, "%I %p|%#I", "12 AM|12"},
        {46152.5, "%I %p", "12 PM"},
        {morning, "%d.%m.%Y %y", "10.05.2026 26"},
        {morning, "%#d/%#m %#j %j", "10/5 130 130"},
        {evening, "%a %A %b %B %w", "Mon Monday Apr April 1"},
        {morning, "%x|%X|%c", "05/10/26|07:05:09|05/10/26 07:05:09"},
        {morning, "%#x", "Sunday, May 10, 2026"},
        {morning, "%U %W", "19 18"},
        {morning, "100%% %Q %#Q", "100% %Q %#Q"},
        {morning, "end %", "end %"},
        {morning, "end %#", "end %#"},
        {morning, "", ""},
        {36526.0, "%Y-%m-%d", "2000-01-01"},
        {-1.25, "%Y-%m-%d %H", "1899-12-29 06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(COleDateTime(c.date).Format(c.picture), c.text);
    }
}

TEST(COleDateTime, CurrentTimeComesFromThePlatformClock)
{
    // The fixed time lasts until this object leaves scope, so it has to be alive when
    // GetCurrentTime is called.
    platform::sys::ScopedClock clock(46152.0 + 0.5);
    COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_TRUE(now.IsValid());
    EXPECT_DOUBLE_EQ(static_cast<DATE>(now), 46152.5);
}

TEST(COleDateTimeSpan, FieldsAndTotals)
{
    struct Case {
        COleDateTimeSpan span;
        long days, hours, minutes, seconds;
        double totalHours;
    };
    // Fields are rounded to the nearest second and each carries the sign: -90 seconds is -1 minute
    // and -30 seconds. Totals stay unrounded, so a span 0.3 seconds short of a day shows 1 day but
    // totals just under 24 hours.
    const Case cases[] = {
        {COleDateTimeSpan(1, 2, 3, 4), 1, 2, 3, 4, 26.0 + 3.0 / 60 + 4.0 / 3600},
        {COleDateTimeSpan(0, 0, 1, 0), 0, 0, 1, 0, 1.0 / 60},
        {COleDateTimeSpan(0, 25, 0, 0), 1, 1, 0, 0, 25.0},
        {COleDateTimeSpan(1.0 - 0.3 / 86400), 1, 0, 0, 0, 24.0 - 0.3 / 3600},
        {COleDateTimeSpan(-1.25), -1, -6, 0, 0, -30.0},
        {COleDateTimeSpan(0, 0, 0, -90), 0, 0, -1, -30, -90.0 / 3600},
        {COleDateTimeSpan(730, 0, 0, 0), 730, 0, 0, 0, 730.0 * 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span.GetTotalDays());
        EXPECT_EQ(c.span.GetDays(), c.days);
        EXPECT_EQ(c.span.GetHours(), c.hours);
        EXPECT_EQ(c.span.GetMinutes(), c.minutes);
        EXPECT_EQ(c.span.GetSeconds(), c.seconds);
        EXPECT_NEAR(c.span.GetTotalHours(), c.totalHours, 1e-9);
        EXPECT_NEAR(c.span.GetTotalSeconds(), c.totalHours * 3600, 1e-6);
    }
}

TEST(COleDateTimeSpan, ArithmeticComparisonAndFormat)
{
    COleDateTimeSpan day(1, 0, 0, 0);
    COleDateTimeSpan hours(0, 6, 0, 0);
    EXPECT_DOUBLE_EQ((day + hours).GetTotalDays(), 1.25);
    EXPECT_DOUBLE_EQ((day - hours).GetTotalDays(), 0.75);
    COleDateTimeSpan sum = day;
    sum += hours;
    sum -= day;
    // Exact equality is possible here because 1.25 and 0.25 have exact binary forms.
    EXPECT_EQ(sum, hours);
    EXPECT_LT(hours, day);
    EXPECT_GT(day, -day);
    EXPECT_EQ(COleDateTimeSpan(1, 2, 3, 4).Format("%D days %H:%M:%S %% %X"), "1 days 02:03:04 % %X");
    COleDateTimeSpan bad = day;
    bad.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_EQ(bad.Format("%D"), "");
    EXPECT_EQ((bad + day).GetStatus(), COleDateTimeSpan::invalid);
    // bad was copied from day and then only marked, so the status must take part in the
    // comparison.
    EXPECT_NE(bad, day);
}

} // namespace
