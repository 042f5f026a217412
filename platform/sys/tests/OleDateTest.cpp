/*
 * Checks the conversion between calendar fields and a DATE, the count of days from 1899-12-30, in
 * both directions. Known pairs cover both sides of that day, then come rounding over midnight and
 * the refusal of fields or dates out of range.
 */
#include "platform/sys/OleDate.h"

#include <gtest/gtest.h>

using platform::sys::MakeDate;

namespace {
// dayOfWeek counts from Sunday as 0, so 1899-12-30, a Saturday, is 6.
struct DateCase {
    int y, mo, d, h, mi, s;
    DATE date;
    int dayOfWeek;
};
} // namespace

TEST(OleDate, KnownDatesBothWays)
{
    // -1.25 is day -1 plus a quarter of a day forward, 06:00 on 1899-12-29; a plain sum, -0.75,
    // would mean 18:00 on the 30th.
    const DateCase cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 6},       {1900, 1, 1, 0, 0, 0, 2.0, 1},
        {2000, 1, 1, 12, 0, 0, 36526.5, 6},    {2002, 3, 7, 0, 9, 5, 37322.0 + (9 * 60 + 5) / 86400.0, 4},
        {1899, 12, 29, 6, 0, 0, -1.25, 5},     {1800, 1, 1, 18, 0, 0, -36522.75, 3},
        {9999, 12, 31, 0, 0, 0, 2958465.0, 5},
    };
    for (const DateCase& c : cases) {
        // The day of the week, the third field, is left 0 whatever the date: the conversion must
        // not depend on it.
        SYSTEMTIME t{
            static_cast<WORD>(c.y),  static_cast<WORD>(c.mo), 0, static_cast<WORD>(c.d), static_cast<WORD>(c.h),
            static_cast<WORD>(c.mi), static_cast<WORD>(c.s),  0};
        DATE date = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&t, &date)) << c.y;
        EXPECT_DOUBLE_EQ(date, c.date) << c.y << "-" << c.mo << "-" << c.d;
        SYSTEMTIME back{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back));
        EXPECT_EQ(back.wYear, c.y);
        EXPECT_EQ(back.wMonth, c.mo);
        EXPECT_EQ(back.wDay, c.d);
        EXPECT_EQ(back.wHour, c.h);
        EXPECT_EQ(back.wMinute, c.mi);
        EXPECT_EQ(back.wSecond, c.s);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.y << "-" << c.mo << "-" << c.d;
    }
}

TEST(OleDate, RoundsToTheNearestSecondAcrossMidnight)
{
    SYSTEMTIME t{};
    ASSERT_TRUE(VariantTimeToSystemTime(37322.0 - 0.1 / 86400.0, &t));
    EXPECT_EQ(t.wDay, 7);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wSecond, 0);
}

TEST(OleDate, InvalidFieldsAreRefused)
{
    // In order: 29 February outside a leap year, month 13, hour 24, year 99, day 0.
    const SYSTEMTIME bad[] = {
        {2001, 2, 0, 29, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0}, {2000, 1, 0, 1, 24, 0, 0, 0},
        {99, 1, 0, 1, 0, 0, 0, 0},    {2000, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const SYSTEMTIME& t : bad) {
        // A marker value, to show that a refusal leaves the output untouched.
        DATE date = 42;
        EXPECT_FALSE(SystemTimeToVariantTime(&t, &date));
        EXPECT_EQ(date, 42);
    }
    SYSTEMTIME t{};
    // Past 2958465, which is 9999-12-31.
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &t));
    EXPECT_EQ(MakeDate(2000, 2, 30), 0.0);
    EXPECT_EQ(MakeDate(2000, 2, 29), 36585.0);
}
