/*
 * Drives window and thread timers from a virtual clock, so each fire has an exact time and no test
 * waits. The table rows each hold a script that sets timers with the fixture's logging handler and
 * advances the clock; the logged fires must then match the row's list, order included. The
 * separate tests below the table check what such a list cannot show: return values, pending
 * counts, thread timers and a second clock. Handlers write into the fixture's log and read its
 * clock, so timers may fire only while the fixture lives.
 */
#include "platform/ui/Timers.h"

#include "platform/ui/VirtualTimerClock.h"
#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace platform::ui;

namespace {

// One fire: the virtual time, the window (0 for the first, 1 for the second) and the id.
struct Fire {
    std::uint64_t atMs;
    int window;
    TimerId id;
    friend bool operator==(const Fire&, const Fire&) = default;
};

void PrintTo(const Fire& f, std::ostream* os)
{
    *os << "{" << f.atMs << "ms, window " << f.window << ", id " << f.id << "}";
}

// The scripts of the table below use these members directly.
class Timers : public ::testing::Test {
public:
    // Made before the windows below, which need it.
    struct Application {
        // Runs in a member's constructor and not in SetUp(), because the widgets are members too
        // and are already built when SetUp() is called.
        Application() { beacon_testing::EnsureWidgetApplication(); }
    } application;

    // A handler that logs its fires and then runs `then`.
    TimerHandler Log(std::function<void()> then = {})
    {
        // The fire is logged before `then` runs, so a handler that kills its own timer still
        // leaves its last entry. A window other than the first is logged as 1.
        return [this, then](HWND window, TimerId id) {
            fires.push_back({clock->NowMs(), window == windows[0] ? 0 : 1, id});
            if (then) then();
        };
    }

    std::shared_ptr<VirtualTimerClock> clock = std::make_shared<VirtualTimerClock>();
    ScopedTimerClock scoped{clock};
    QWidget a, b;
    // Takes the addresses of `a` and `b`, so it has to stay declared after them.
    HWND windows[2] = {WindowHandle(&a), WindowHandle(&b)};
    std::vector<Fire> fires;
};

struct TimerCase {
    const char* name;
    std::function<void(Timers&)> script; // sets timers, advances the clock
    std::vector<Fire> expected;
};

class TimerScripts : public Timers, public ::testing::WithParamInterface<TimerCase> {};

// Short names for the scripts.
struct Script {
    // Scripts keep this on their stack and handlers capture it by reference. The clock must
    // therefore not be advanced after a script returns while such a timer is still set.
    Timers& t;
    HWND W(int i) const { return t.windows[i]; }
    TimerHandler Log(std::function<void()> then = {}) const { return t.Log(std::move(then)); }
    void Advance(std::uint64_t ms) const { t.clock->Advance(ms); }
};

TEST_P(TimerScripts, FireInOrderOfTheirTimes)
{
    // The whole list is compared, so a missing, an extra or a swapped fire fails the row.
    GetParam().script(*this);
    EXPECT_EQ(fires, GetParam().expected);
}

const TimerCase kCases[] = {
    {"PeriodsInterleave",
     [](Timers& t) {
         Script s{t};
         // The first timer is due at 30 and 60, the second at 20, 40 and 60. The fire at 60 was
         // scheduled at 30 for the first and at 40 for the second, hence their order.
         SetTimer(s.W(0), 1, 30, s.Log());
         SetTimer(s.W(1), 2, 20, s.Log());
         s.Advance(60);
     },
     // At 60 both are due: the one scheduled first fires first.
     {{20, 1, 2}, {30, 0, 1}, {40, 1, 2}, {60, 0, 1}, {60, 1, 2}}},
    {"SameIdOnTwoWindowsAreTwoTimers",
     [](Timers& t) {
         Script s{t};
         SetTimer(s.W(0), 7, 10, s.Log());
         SetTimer(s.W(1), 7, 15, s.Log());
         s.Advance(30);
     },
     // At 30 the second window's timer was scheduled first (at 15, the other at 20).
     {{10, 0, 7}, {15, 1, 7}, {20, 0, 7}, {30, 1, 7}, {30, 0, 7}}},
    {"KilledInsideItsHandler",
     [](Timers& t) {
         Script s{t};
         int count = 0;
         // The second fire, at 20, kills the timer from within its own handler; the 80 ms left
         // bring nothing more.
         SetTimer(s.W(0), 1, 10, s.Log([&s, &count] {
             if (++count == 2) KillTimer(s.W(0), 1);
         }));
         s.Advance(100);
     },
     {{10, 0, 1}, {20, 0, 1}}},
    {"KillingAnotherDueAtTheSameTime",
     [](Timers& t) {
         Script s{t};
         // Both are due at 10, and the first one's handler kills the second before its turn, so it
         // must not fire although its time has come. At 20 and 30 the same call finds no timer and
         // changes nothing.
         SetTimer(s.W(0), 1, 10, s.Log([&s] { KillTimer(s.W(1), 2); }));
         SetTimer(s.W(1), 2, 10, s.Log());
         s.Advance(30);
     },
     {{10, 0, 1}, {20, 0, 1}, {30, 0, 1}}},
    {"SetInsideAHandler",
     [](Timers& t) {
         Script s{t};
         // The new timer counts from the time of the handler, not from the start or the end of the
         // advance: 10 + 12 = 22, then 34; 46 lies past the end at 40.
         SetTimer(s.W(0), 1, 10, s.Log([&s] {
             KillTimer(s.W(0), 1);
             SetTimer(s.W(0), 2, 12, s.Log());
         }));
         s.Advance(40);
     },
     {{10, 0, 1}, {22, 0, 2}, {34, 0, 2}}},
    {"SettingAgainRestartsWithTheNewPeriod",
     [](Timers& t) {
         Script s{t};
         SetTimer(s.W(0), 1, 10, s.Log());
         s.Advance(5);
         // Replaces the timer with the same window and id. The old fire due at 10 is dropped and
         // the period counts from now: 5 + 20 = 25, then 45, within the end at 50.
         SetTimer(s.W(0), 1, 20, s.Log());
         s.Advance(45);
     },
     {{25, 0, 1}, {45, 0, 1}}},
    {"ZeroRunsAtTheMinimum",
     [](Timers& t) {
         Script s{t};
         // A period of 0 runs as 10 ms, giving two fires in 25 ms.
         SetTimer(s.W(0), 1, 0, s.Log());
         s.Advance(25);
     },
     {{10, 0, 1}, {20, 0, 1}}},
    {"AdvancingInStepsMissesNothing",
     [](Timers& t) {
         Script s{t};
         SetTimer(s.W(0), 1, 15, s.Log());
         // Nine steps of 5 make 45 ms. Each step is shorter than the period, so the time has to
         // add up across calls for every third step to fire.
         for (int i = 0; i < 9; ++i) s.Advance(5);
     },
     {{15, 0, 1}, {30, 0, 1}, {45, 0, 1}}},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TimerScripts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timers, ADestroyedWindowsTimersEnd)
{
    auto c = std::make_unique<QWidget>();
    const HWND handle = WindowHandle(c.get());
    int count = 0;
    ASSERT_TRUE(SetTimer(handle, 1, 10, [&count](HWND, TimerId) { ++count; }));
    clock->Advance(10);
    c.reset();
    // The timer goes with its window at once, not at the next time it would be due.
    EXPECT_EQ(clock->Pending(), 0u);
    clock->Advance(50);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(KillTimer(handle, 1));
}

TEST_F(Timers, RefusedAndUnknownTimers)
{
    EXPECT_FALSE(SetTimer(0xFFFFFFF0u, 1, 10, Log()));
    EXPECT_FALSE(SetTimer(windows[0], 1, 10, TimerHandler{}));
    EXPECT_FALSE(KillTimer(windows[0], 1));
    ASSERT_TRUE(SetTimer(windows[0], 1, 10, Log()));
    // A timer is found by window and id together: id 1 exists, but on the first window.
    EXPECT_FALSE(KillTimer(windows[1], 1));
    EXPECT_TRUE(KillTimer(windows[0], 1));
    EXPECT_FALSE(KillTimer(windows[0], 1));
    clock->Advance(100);
    EXPECT_TRUE(fires.empty());
}

TEST_F(Timers, ThreadTimersNeedNoWindowAndGetFreshIds)
{
    std::vector<std::pair<std::uint64_t, HWND>> seen;
    auto log = [&](HWND window, TimerId) { seen.emplace_back(clock->NowMs(), window); };
    const TimerId first = SetThreadTimer(0, 20, log);
    const TimerId second = SetThreadTimer(0, 30, log);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // No time has passed since the timers were set, so the first now fires at 15 and 30 and the
    // second at 30. That makes three entries, each with window 0.
    EXPECT_EQ(SetThreadTimer(first, 15, log), first); // restarts with the new period
    EXPECT_EQ(SetThreadTimer(0, 10, TimerHandler{}), 0u);
    clock->Advance(30);
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, HWND>>{{15, 0}, {30, 0}, {30, 0}}));
    EXPECT_TRUE(KillThreadTimer(first));
    EXPECT_TRUE(KillThreadTimer(second));
    EXPECT_FALSE(KillThreadTimer(second));
    EXPECT_EQ(clock->Pending(), 0u);
}

TEST_F(Timers, TimersStayOnTheClockTheyWereSetOn)
{
    auto other = std::make_shared<VirtualTimerClock>();
    ASSERT_TRUE(SetTimer(windows[0], 1, 10, Log()));
    {
        ScopedTimerClock inner(other);
        // Set while `other` is the current clock, so only advancing `other` fires it. The
        // fixture's clock still reads 0 then, which is why this fire is logged at 0 and not at 10.
        ASSERT_TRUE(SetTimer(windows[1], 2, 10, Log()));
        // Both clocks keep their own time; the log reads the fixture's clock.
        other->Advance(10);
        clock->Advance(10);
    }
    EXPECT_EQ(fires, (std::vector<Fire>{{0, 1, 2}, {10, 0, 1}}));
    KillTimer(windows[0], 1);
    // The inner scope has ended, yet the kill must still reach the timer on `other`; the pending
    // count below proves it.
    KillTimer(windows[1], 2);
    EXPECT_EQ(other->Pending(), 0u);
}

} // namespace
