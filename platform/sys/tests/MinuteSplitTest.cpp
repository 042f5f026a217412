// The minute and second of a date, on both sides of 1899-12-30, and the
// rounding to the nearest second at any hour.
#include "platform/sys/MinuteSplit.h"

#include <gtest/gtest.h>

using platform::sys::AtSecondOfMinute;
using platform::sys::BoundsOfMinute;
using platform::sys::MakeDate;
using platform::sys::SplitMinute;

namespace {

// A DATE counts in days, so a second is 1/86400 of one.
constexpr double kSecond = 1.0 / 86400.0;

// `date` plus `seconds` of the day's own forward-running time.
DATE Plus(DATE date, double seconds) { return date >= 0 ? date + seconds * kSecond : date - seconds * kSecond; }

// What a date must split into: the start of its minute, itself a DATE, and the second from 0 to 59
// once rounded.
struct SplitCase {
    const char* name;
    DATE date;
    DATE minute;
    int second;
};

TEST(MinuteSplit, EveryDateFallsOnItsMinuteAndSecond)
{
    // Before the epoch the whole part counts days back while the fraction still runs forward in
    // the day. So half a second before midnight on 1899-12-29 is about -1.999994, and the midnight
    // it rounds to is 0.0, not -2.0.
    const SplitCase cases[] = {
        {"morning", MakeDate(2001, 3, 13, 10, 15, 42), MakeDate(2001, 3, 13, 10, 15), 42},
        {"half a second rolls into the next minute", Plus(MakeDate(2024, 3, 14, 10, 0, 59), 0.5),
         MakeDate(2024, 3, 14, 10, 1), 0},
        {"the same at the day's last second", Plus(MakeDate(2024, 3, 14, 23, 59, 59), 0.5),
         MakeDate(2024, 3, 15, 0, 0), 0},
        {"under half a second stays", Plus(MakeDate(2024, 3, 14, 23, 59, 59), 0.4), MakeDate(2024, 3, 14, 23, 59),
         59},
        {"the epoch", 0.0, 0.0, 0},
        {"before the epoch", MakeDate(1899, 12, 29, 8, 0, 17), MakeDate(1899, 12, 29, 8, 0), 17},
        {"long before the epoch", MakeDate(1850, 6, 1, 12, 30, 59), MakeDate(1850, 6, 1, 12, 30), 59},
        {"before the epoch, half a second rolls on", Plus(MakeDate(1850, 6, 1, 12, 30, 59), 0.5),
         MakeDate(1850, 6, 1, 12, 31), 0},
        {"before the epoch, into the next day", Plus(MakeDate(1899, 12, 28, 23, 59, 59), 0.5),
         MakeDate(1899, 12, 29, 0, 0), 0},
        {"the last day before the epoch into the epoch", Plus(MakeDate(1899, 12, 29, 23, 59, 59), 0.5), 0.0, 0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto split = SplitMinute(c.date);
        EXPECT_DOUBLE_EQ(split.minute, c.minute);
        EXPECT_EQ(split.second, c.second);
        // The minute is the one the date rounds to: for 10:00:59.5 and second 0 this gives
        // 10:01:00, not 10:00:00.
        EXPECT_DOUBLE_EQ(AtSecondOfMinute(c.date, c.second), Plus(c.minute, c.second));
    }
}

TEST(MinuteSplit, AMinutesBoundsHoldEachOfItsSecondsOnEitherSideOfTheEpoch)
{
    for (const DATE minute : {MakeDate(2024, 3, 14, 10, 0), MakeDate(1899, 12, 29, 8, 0), MakeDate(1850, 6, 1, 12, 30)}) {
        SCOPED_TRACE(minute);
        // Taken from the middle of the minute, so the bounds must be found from any second in it.
        // Before the epoch a later second is a smaller number, so low belongs to the minute's end
        // there; low < high must hold all the same.
        const auto bounds = BoundsOfMinute(Plus(minute, 30));
        EXPECT_LT(bounds.low, bounds.high);
        for (int second = 0; second < 60; ++second) {
            const DATE at = AtSecondOfMinute(minute, second);
            // Half a second of slack absorbs floating-point error yet stays below the step to the
            // next second.
            EXPECT_GE(at, bounds.low - kSecond / 2) << second;
            EXPECT_LE(at, bounds.high + kSecond / 2) << second;
            EXPECT_EQ(SplitMinute(at).second, second);
        }
        // The seconds next to the minute are outside it.
        EXPECT_FALSE(SplitMinute(Plus(minute, -1)).minute == minute);
        EXPECT_FALSE(SplitMinute(Plus(minute, 60)).minute == minute);
    }
}

} // namespace
