// The reference date: the clock's local time moved by "TimeDelay" hours.
#include <gtest/gtest.h>

#include <climits>

#include "drivers/common/ReferenceDate.h"
#include "platform/sys/Clock.h"

namespace beacon::framedtext {
namespace {

// The minute is fixed at 30, so a move by whole hours never lands exactly on midnight and the
// expected day is unambiguous. Fields not set here stay 0.
SYSTEMTIME localTime(int year, int month, int day, int hour)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = 30;
    return t;
}

// From 12:30 on 1 March 2024, 12 hours back is 00:30 on the same day and 13 hours back is 23:30 on
// 29 February. 8760 hours are 365 days, which end on 14 March because 29 February 2024 lies
// between. The INT32 limits are some 245,000 years away, and there the clock's own date must come
// back unmoved.
TEST(ReferenceDateTest, ClockMovedByTheDelay)
{
    const struct {
        const char* name;
        SYSTEMTIME clock;
        int32_t hours;
        int year, month, day;
    } cases[] = {
        {"NoDelay", localTime(2024, 3, 1, 12), 0, 2024, 3, 1},
        {"BackToTheLeapDay", localTime(2024, 3, 1, 12), -13, 2024, 2, 29},
        {"BackToMidnight", localTime(2024, 3, 1, 12), -12, 2024, 3, 1},
        {"BackOverTheYearEnd", localTime(2024, 1, 1, 0), -1, 2023, 12, 31},
        {"IntoTheNewYear", localTime(2023, 12, 31, 20), 4, 2024, 1, 1},
        {"NotYetTheNewYear", localTime(2023, 12, 31, 20), 3, 2023, 12, 31},
        {"AWeekAhead", localTime(2023, 3, 15, 9), 168, 2023, 3, 22},
        {"AYearAhead", localTime(2023, 3, 15, 9), 8760, 2024, 3, 14}, // 2024 is a leap year
        {"FarFutureIsNotApplied", localTime(2024, 3, 1, 12), INT32_MAX, 2024, 3, 1},
        {"FarPastIsNotApplied", localTime(2024, 3, 1, 12), INT32_MIN, 2024, 3, 1},
    };
    for (const auto& c : cases) {
        const drivers::ReferenceDate r = drivers::ReferenceDate::at(c.clock, c.hours);
        EXPECT_EQ(r.year, c.year) << c.name;
        EXPECT_EQ(r.month, c.month) << c.name;
        EXPECT_EQ(r.day, c.day) << c.name;
    }
}

TEST(ReferenceDateTest, NowAsksTheInjectableClock)
{
    // Six hours after 20:00 passes midnight, so year, month and day all change together.
    platform::sys::ScopedClock clock(platform::sys::MakeDate(2023, 12, 31, 20));
    const drivers::ReferenceDate r = drivers::ReferenceDate::now(6);
    EXPECT_EQ(r.year, 2024);
    EXPECT_EQ(r.month, 1);
    EXPECT_EQ(r.day, 1);
}

// The day itself still counts as this year; the next day falls back to the last. 31 January shows
// that the month decides before the day: 31 is above 15, yet January precedes March.
TEST(ReferenceDateTest, YearOfMonthAndDayOnOrBeforeTheDate)
{
    const drivers::ReferenceDate reference{2024, 3, 15};
    EXPECT_EQ(reference.yearOf(3, 15), 2024);
    EXPECT_EQ(reference.yearOf(3, 16), 2023);
    EXPECT_EQ(reference.yearOf(4, 1), 2023);
    EXPECT_EQ(reference.yearOf(1, 31), 2024);
}

} // namespace
} // namespace beacon::framedtext
