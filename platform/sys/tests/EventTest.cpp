/*
 * Polls events with a zero timeout, which reads their state without blocking, then checks waking
 * across threads and counting under contention. A successful wait on an auto-reset event also
 * clears it, so the order of waits matters there.
 */
#include "platform/sys/Event.h"
#include "platform/sys/Threads.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::sys;

TEST(Event, AutoResetReleasesOneWait)
{
    Event e(false, true);
    EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, ManualResetStaysSetUntilReset)
{
    Event e(true, false);
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
    e.Set();
    EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
    e.Reset();
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, WaitForAnyTakesLowestSignalledIndex)
{
    Event stop(true), a(false), b(false);
    a.Set();
    b.Set();
    // Each wait clears only the event it reports: a answers first, b stays set for the next call,
    // then nothing is left.
    EXPECT_EQ(WaitForAny({&stop, &a, &b}, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForAny({&stop, &a, &b}, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForAny({&stop, &a, &b}, 0), WAIT_TIMEOUT);
    stop.Set();
    EXPECT_EQ(WaitForAny({&stop, &a, &b}, 0), WAIT_OBJECT_0);
}

TEST(Event, SetFromAnotherThreadWakesWaiter)
{
    Event go(false), done(false);
    std::thread worker([&] {
        if (go.Wait(INFINITE) == WAIT_OBJECT_0) done.Set();
    });
    // The event stays set until a wait takes it, so the worker may begin waiting before or after
    // this.
    go.Set();
    EXPECT_EQ(done.Wait(INFINITE), WAIT_OBJECT_0);
    worker.join();
}

TEST(Threads, InterlockedCountersAndCriticalSection)
{
    LONG counter = 0;
    CriticalSection cs;
    int guarded = 0;
    std::thread t[4];
    for (auto& th : t)
        th = std::thread([&] {
            for (int i = 0; i < 1000; ++i) {
                InterlockedIncrement(&counter);
                CriticalSectionLock lock(cs);
                ++guarded;
            }
        });
    for (auto& th : t) th.join();
    EXPECT_EQ(counter, 4000);
    EXPECT_EQ(guarded, 4000);
    // The decrement returns the new value, the exchange the one it replaced.
    EXPECT_EQ(InterlockedDecrement(&counter), 3999);
    EXPECT_EQ(InterlockedExchange(&counter, 7), 3999);
    EXPECT_EQ(counter, 7);
}
