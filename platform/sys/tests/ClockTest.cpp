/*
 * Tests that the clock can be held at a chosen time, by a scope or an environment variable, and
 * released again.
 */
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::sys;

TEST(Clock, ScopedClockFixesAndRestoresNow)
{
    DATE fixed = MakeDate(2002, 3, 7, 0, 9, 5);
    {
        ScopedClock clock(fixed);
        EXPECT_DOUBLE_EQ(Now(), fixed);
        SYSTEMTIME t = GetLocalTime();
        EXPECT_EQ(t.wYear, 2002);
        EXPECT_EQ(t.wSecond, 5);
    }
    EXPECT_GT(Now(), MakeDate(2020, 1, 1));
}

TEST(Clock, EnvironmentFixesTheClockOfAProcess)
{
    ::setenv("BEACON_FIXED_TIME", "2010-06-15 13:45:30", 1);
    SetClock(nullptr); // re-reads the environment, as a starting process does
    EXPECT_DOUBLE_EQ(Now(), MakeDate(2010, 6, 15, 13, 45, 30));
    ::unsetenv("BEACON_FIXED_TIME");
    // Unsetting the variable is not enough; without this second re-read the 2010 time could carry
    // over into later tests.
    SetClock(nullptr);
    EXPECT_GT(Now(), MakeDate(2020, 1, 1));
}
