/*
 * Gives windows, and the thread itself under window 0, repeating timers built on a one-shot
 * TimerClock. Start stores a Timer in the shared table and Arm schedules it; when it falls due,
 * Fire arms it again and calls the handler. A window's timers end by KillTimer or with the window,
 * which Watch sees to. The table has no lock.
 */
#include "platform/ui/Timers.h"

#include "platform/ui/WindowHandles.h"

#include <QObject>
#include <QWidget>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace platform::ui {
namespace {

using Key = std::pair<HWND, TimerId>;

struct Timer {
    unsigned periodMs = 0;
    TimerHandler handler;
    // Each timer keeps the clock that issued its token, so it is cancelled there even after
    // SetTimerClock has put in another.
    std::shared_ptr<TimerClock> clock;
    TimerClock::Token token = 0;
    std::uint64_t serial = 0; // tells a restarted timer from the one it replaced
};

struct TimerTable {
    std::map<Key, Timer> timers;
    std::set<HWND> watched; // windows whose destruction ends their timers
    std::shared_ptr<TimerClock> clock;
    std::uint64_t nextSerial = 1;
    TimerId nextThreadTimer = 1;
};

// Never destroyed: windows may go away during static destruction.
TimerTable& Table()
{
    static TimerTable* table = new TimerTable;
    return *table;
}

std::shared_ptr<TimerClock> CurrentClock()
{
    TimerTable& t = Table();
    if (!t.clock) t.clock = MakeQtTimerClock();
    return t.clock;
}

void KillAll(HWND window)
{
    TimerTable& t = Table();
    t.watched.erase(window);
    // Keys sort by window first, so one window's timers stand side by side.
    for (auto it = t.timers.lower_bound(Key{window, 0}); it != t.timers.end() && it->first.first == window;) {
        it->second.clock->Cancel(it->second.token);
        it = t.timers.erase(it);
    }
}

// Connects once per window, however many timers it starts.
void Watch(HWND window)
{
    if (!Table().watched.insert(window).second) return;
    QObject::connect(WindowFromHandle(window), &QObject::destroyed, [window] { KillAll(window); });
}

void Arm(const Key& key);

void Fire(const Key& key, std::uint64_t serial)
{
    TimerTable& t = Table();
    const auto it = t.timers.find(key);
    // A callback whose timer was killed or replaced meanwhile ends here.
    if (it == t.timers.end() || it->second.serial != serial) return;
    // Armed again first, so the handler may kill or restart its own timer.
    Arm(key);
    // A copy, because the handler may kill its own timer and with it the stored function.
    const TimerHandler handler = it->second.handler;
    handler(key.first, key.second);
}

void Arm(const Key& key)
{
    Timer& timer = Table().timers.at(key);
    timer.token = timer.clock->Schedule(timer.periodMs, [key, serial = timer.serial] { Fire(key, serial); });
}

} // namespace

namespace {

// Replaces a running timer with the same window and id, and raises periods below
// USER_TIMER_MINIMUM to it.
void Start(HWND window, TimerId id, unsigned elapseMs, TimerHandler handler)
{
    KillTimer(window, id);
    TimerTable& t = Table();
    const Key key{window, id};
    const std::uint64_t serial = t.nextSerial++;
    t.timers[key] = Timer{std::max(elapseMs, USER_TIMER_MINIMUM), std::move(handler), CurrentClock(), 0, serial};
    Arm(key);
}

} // namespace

bool SetTimer(HWND window, TimerId id, unsigned elapseMs, TimerHandler handler)
{
    if (!IsWindow(window) || !handler) return false;
    Watch(window);
    Start(window, id, elapseMs, std::move(handler));
    return true;
}

TimerId SetThreadTimer(TimerId id, unsigned elapseMs, TimerHandler handler)
{
    if (!handler) return 0;
    if (id == 0) {
        TimerTable& t = Table();
        // Picks a number not in use, passing over 0, which stands for failure in the return value.
        do id = t.nextThreadTimer++;
        while (id == 0 || t.timers.count(Key{0, id}));
    }
    Start(0, id, elapseMs, std::move(handler));
    return id;
}

bool KillThreadTimer(TimerId id) { return KillTimer(0, id); }

bool KillTimer(HWND window, TimerId id)
{
    TimerTable& t = Table();
    const auto it = t.timers.find(Key{window, id});
    if (it == t.timers.end()) return false;
    it->second.clock->Cancel(it->second.token);
    t.timers.erase(it);
    return true;
}

// Affects timers started from now on. After a null clock, the next use makes a Qt clock.
void SetTimerClock(std::shared_ptr<TimerClock> clock)
{
    Table().clock = std::move(clock);
}

ScopedTimerClock::ScopedTimerClock(std::shared_ptr<TimerClock> clock) : previous_(CurrentClock())
{
    SetTimerClock(std::move(clock));
}

ScopedTimerClock::~ScopedTimerClock()
{
    SetTimerClock(std::move(previous_));
}

} // namespace platform::ui
