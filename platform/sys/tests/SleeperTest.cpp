// The sleep seam: a sleeper in place takes every wait, nested ones give the
// previous back, and without one Sleep waits for real.
#include "platform/sys/Threads.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::sys;

TEST(Sleeper, TakesTheWaitsAndGivesThePreviousBack)
{
    std::vector<DWORD> outer, inner;
    {
        ScopedSleeper first([&](DWORD ms) { outer.push_back(ms); });
        Sleep(1000);
        {
            ScopedSleeper second([&](DWORD ms) { inner.push_back(ms); });
            Sleep(5000);
        }
        Sleep(20);
    }
    EXPECT_EQ(outer, (std::vector<DWORD>{1000, 20}));
    EXPECT_EQ(inner, (std::vector<DWORD>{5000}));
    // None left in place: a real wait, however short.
    const ULONGLONG start = GetTickCount64();
    Sleep(15);
    EXPECT_GE(GetTickCount64() - start, 10u);
}
